// SPDX-License-Identifier: MIT
#pragma once

// Zero and span trimming: the manual trim fields of the sensor settings page,
// the fields of the adjustment panel, and the calculations of the
// semi-automatic adjustment. The device keeps offsets in kPa; the page shows
// them in the output unit.

#include "device/device_params.h"
#include "view/gathered.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace kve {

// The trim fields (ShowTrim): offsets in the unit held, factors as they are,
// all "%-13.6f".
struct TrimView
{
    QString shift;      // Edit12, SHIFT
    QString diap;       // Edit13, DIAP
    QString shiftScale; // Edit14, SHIFT_SCALE
    QString diapUsr;    // Edit15, DIAP_USR
    QString shiftUsr;   // Edit16, SHIFT_USR
};
TrimView ViewTrim(const DeviceParams& params);
// An offset in kPa as the page shows it in the unit held.
QString OffsetText(const DeviceParams& params, float kpa);

// The manual trim fields as the user left them.
struct TrimFields
{
    int unitIndex = -1;   // ComboBox7; -1 keeps the unit held
    std::string shiftUsr; // Edit16, in that unit
    std::string diapUsr;  // Edit15
};
struct TrimInput
{
    uint16_t unit = 0;
    float SHIFT_USR = 0.0f; // kPa
    float DIAP_USR = 1.0f;
};
// GatherTrim. The user zero may take at most 30 % of the sensor range (with a
// margin of 0.1 %): its share is |zero in kPa| / (diap_max - diap_min), so
// the limit means the same in every unit and for ranges not starting at 0.
// The user factor must lie within 2 % of 1 (again with 0.1 % margin),
// compared as the 32-bit value the device will hold: 0.979 and 1.021 typed
// exactly are refused.
Gathered<TrimInput> ParseTrimFields(const TrimFields& fields, const DeviceParams& held);

// The adjustment panel's settings, kept in the settings profile.
struct AdjustSettings
{
    float zeroTarget = 0.0f;   // SET_0_VAL, in the unit held
    float spanTarget = 250.0f; // SET_DIAP_VAL
    uint16_t zeroCount = 32;   // SET_0_N, averaging steps of the zero adjustment
    uint16_t spanCount = 32;   // SET_DIAP_N
};

// ShowAdjustFields: Edit96..Edit99 ("%-13.6f") and the unit label.
struct AdjustFieldsView
{
    QString shiftUsr;   // Edit96, SHIFT_USR in the unit held
    QString zeroTarget; // Edit97
    QString diapUsr;    // Edit98
    QString spanTarget; // Edit99
    QString diap;       // DIAP, shown beside Edit98: the span adjustment's result
    QString unitLabel;  // Label209, Label221, Label222
};
AdjustFieldsView ViewAdjustFields(const DeviceParams& params, const AdjustSettings& settings);

struct AdjustFields
{
    std::string shiftUsr;   // Edit96
    std::string diapUsr;    // Edit98
    std::string zeroTarget; // Edit97
    std::string spanTarget; // Edit99
};
struct AdjustInput
{
    float SHIFT_USR = 0.0f; // kPa
    float DIAP_USR = 1.0f;
    float zeroTarget = 0.0f;
    float spanTarget = 0.0f;
};
// GatherAdjustFields: the four fields, or the message of the first that is
// not a number (Edit96, Edit98, Edit97, Edit99 in that order).
Gathered<AdjustInput> ParseAdjustFields(const AdjustFields& fields, const DeviceParams& held);

// ShowAdjustValue: the value "%-11.4f", yellow when the error word has a bit
// under 0x0FFF, and the unit of STATP bits 13-8 as the panel names it.
struct AdjustValueView
{
    QString value;
    bool error = false;
    QString unit;
};
AdjustValueView ViewAdjustValue(float value, uint16_t errorWord, uint16_t statp);

// One step of the averaging: exponential smoothing with the weight 1/count
// (formed in extended precision, kept as a 32-bit value); a count of 0 or 1
// takes the reading alone.
float SmoothedAverage(float average, float reading, uint16_t count);

// The "Критическое значение" questions about the factors held, in their
// order: DIAP_USR below 0.8, above 1.2, then DIAP below 0.8, above 1.2
// (32-bit values against 64-bit limits). ask gives Yes or No; false at the
// first No. With limit set (the span adjustment) a Yes also brings the copy
// to the limit, and the next question sees the limited value.
bool ConfirmPlausibleFactors(float& diap, float& diapUsr, bool limit, const std::function<bool(const QString&)>& ask);
// Whether text is one of those questions, in the language shown.
bool IsFactorQuestion(const QString& text);

// The zero adjustment: SHIFT_USR + (target - average), the difference taken
// in kPa as 32-bit values. Target and average are in the unit held.
float AdjustedUserShift(const DeviceParams& params, float target, float average);

// The span adjustment works on copies of the trim values, taken after the
// settings were read again and the factors were checked.
struct SpanBasis
{
    float shift = 0.0f;      // SHIFT
    float shiftUsr = 0.0f;   // SHIFT_USR
    float shiftScale = 0.0f; // SHIFT_SCALE
    float diap = 1.0f;       // DIAP
    float diapUsr = 1.0f;    // DIAP_USR
};
// The denominator of the new DIAP, |average in kPa - the three shifts|, is so
// small that the result would mean nothing.
bool SpanDenominatorNearZero(const DeviceParams& params, const SpanBasis& basis, float average);
// (T - shifts) / (A - shifts) x DIAP x DIAP_USR with target T and average A in
// kPa, in extended precision, kept as a 32-bit value. The user factor is
// folded in: DIAP_USR becomes 1.
float AdjustedDiap(const DeviceParams& params, const SpanBasis& basis, float target, float average);

// Values the device must never be given: a shift or factor that is not a
// finite number (a division by almost nothing, a typed 1e39), or a DIAP that
// is not above zero, which would turn or flatten every reading.
enum class TrimGroup
{
    Shift,         // SHIFT, SHIFT_USR, SHIFT_SCALE
    Range,         // DIAP, DIAP_USR
    ShiftAndRange, // all five
};
// The message refusing a write of the group, naming its first such value;
// empty when the group may be written.
QString TrimWriteRefusal(const DeviceParams& params, TrimGroup group);
// The message refusing a calculated result the device could not use; empty
// for a usable one.
QString AdjustedShiftRefusal(float shiftUsr);
QString AdjustedDiapRefusal(float diap);

} // namespace kve
