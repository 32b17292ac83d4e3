// SPDX-License-Identifier: MIT
#pragma once

// The semi-automatic zero and span adjustment as the device sees it: the
// unlock and the reads that open it, the averaging of the processed reading,
// the plausibility questions, the new SHIFT_USR or DIAP, its write, and the
// lock that ends it. The sensor page's overlay and kvectl adjust run this one
// sequence; they differ in how they show its progress, how its questions are
// answered and what stops it.

#include "device/device_context.h"
#include "link/transport.h"
#include "view/calibration_record.h"
#include "view/dialogs.h"
#include "view/trim_view.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kve {

// What the adjustment shows as it runs, and whether it is still wanted.
class AdjustmentHost
{
public:
    virtual ~AdjustmentHost() = default;
    // The status line (Panel43).
    virtual void showStatus(const QString& text) = 0;
    // The fields from the register mirror as read (ShowAdjustFields).
    virtual void showFields() = 0;
    // A reading of the processed value (ShowAdjustValue).
    virtual void showValue(float value, uint16_t errorWord, uint16_t statp) = 0;
    // After each averaged reading: the window lets its events run and repaints.
    virtual void readingTaken() {}
    // Whether the adjustment is still wanted (AdjustPanelOpen): the window's
    // overlay may be left during a wait, kvectl stopped by a signal.
    virtual bool wanted() const = 0;
    // The span reads the sensor settings again first (unit and range); a
    // failure is the host's to report, and the calculation goes on.
    virtual void readSettings() = 0;
};

// One reading taken into an average.
struct AdjustReading
{
    float value = 0.0f;     // IZMPsensun, in the output unit
    uint16_t errorWord = 0; // the processing block's EXERR
};

// Checks for a run nobody watches (kvectl adjust), where the window's user
// would see the panel's value and its yellow. Each gives the refusal, or
// nothing when the adjustment may go on.
//
// The target, in the unit held, must lie within the sensor's range (with a
// margin of 0.1 % of it).
QString AdjustTargetRefusal(const DeviceParams& params, float target);
// Readings averaged for a result: none may carry a measurement error (EXERR
// under 0x0FFF) and together they may spread (max - min) by at most limit,
// in the unit held.
QString AdjustReadingsRefusal(const std::vector<AdjustReading>& readings, double limit);
// The spread allowed unless told otherwise: 0.5 % of the sensor's range, far
// above a steady transmitter's noise and far below a pressure still settling.
double DefaultAdjustSpread(const DeviceParams& params);
// The spread of the readings (max - min); 0 for none.
double ReadingsSpread(const std::vector<AdjustReading>& readings);

class SensorAdjustment
{
public:
    // The box of a failed transaction (ReportExchange), with the port named.
    using Report = std::function<void(ExchangeStatus status, uint16_t exception)>;

    SensorAdjustment(DeviceContext& device, Dialogs& dialogs, Report report, AdjustmentHost& host);

    // The opening after the identity check: UnlockWrites, then the unit, the
    // shift and range groups and the live measurement. The first failure is
    // reported; false then. Earlier averages are forgotten.
    bool unlockAndRead();

    // Whether unlock words went out that no lock has followed yet.
    bool unlockSent() const { return m_unlockSent; }
    struct LockOutcome
    {
        bool sent = false;
        ExchangeStatus status = 0;
        uint16_t exception = 0;
    };
    // LockWrites, when an unlock went out since the last lock; a silent
    // device that was never unlocked is not made to time out once more.
    LockOutcome lock();

    enum class Calculated
    {
        Ready,     // the new value is in the register mirror, not yet written
        NotReady,  // a read failed (reported), a question was answered No, or
                   // the result was one the device must not hold (said)
        Abandoned, // no longer wanted: nothing computed
    };
    // CalculateZero (the new SHIFT_USR) or CalculateSpan (the new DIAP, with
    // DIAP_USR folded in) with the targets and counts of settings.
    Calculated calculate(Adjustment kind, const AdjustSettings& settings);
    // The averaged reading of the last calculation of the kind that gave a result.
    std::optional<float> average(Adjustment kind) const;
    // The readings of the last averaging, the starting one first.
    const std::vector<AdjustReading>& readings() const { return m_readings; }

    enum class WriteEnd
    {
        Written,
        Declined, // a value the device must not hold (said), or a No
        Failed,   // the exchange failed; the caller reports it
    };
    struct Written
    {
        WriteEnd end = WriteEnd::Declined;
        ExchangeStatus status = 0;
        uint16_t exception = 0;
    };
    // The group of the kind as the register mirror holds it (WriteShiftGroup
    // or WriteRangeGroup), after the refusal of an unwritable value and the
    // confirmation; the status line tells the outcome.
    Written write(Adjustment kind);

    // What the device measures now; false when the read failed (not reported).
    bool readValue();

private:
    std::optional<float> averageFor(bool span, const AdjustSettings& settings, SpanBasis& basis);
    std::optional<float> averageReadings(uint16_t count, uint16_t pauseMs);
    bool fail(ExchangeStatus status, uint16_t exception);

    DeviceContext& m_device;
    Dialogs& m_dialogs;
    Report m_report;
    AdjustmentHost& m_host;
    bool m_unlockSent = false;
    std::optional<float> m_zeroAverage;
    std::optional<float> m_spanAverage;
    std::vector<AdjustReading> m_readings;
};

} // namespace kve
