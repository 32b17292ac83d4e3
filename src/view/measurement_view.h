// SPDX-License-Identifier: MIT
#pragma once

// What the measured value page makes of a measurement block: the texts of its
// panels, which of them carry an error, the contacts, the link-health counters
// and the log line. Plain C++ over the register mirror, so the page, kvectl and
// the tests share one reading of the bits.

#include "device/device_params.h"
#include "link/exchange_log.h"
#include "link/transport.h"
#include "view/units.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <string>

namespace kve {

// IZMERR bits that mean a measurement error the page shows. Bits 12-15 are
// not shown but still counted by the poll.
inline constexpr uint16_t kShownMeasurementErrors = 0x0FFF;
// IZMERR bits the poll counts: everything but below (bit 1) and above (bit 2)
// the range, which is the process's state rather than the device's fault.
inline constexpr uint16_t kCountedMeasurementErrors = 0xFFF9;

// The words of the set IZMERR bits in the page's order, each followed by a
// blank ("АЦП Сенс. НПИ ..."); bits without a word add nothing.
std::string MeasurementErrorWords(uint16_t izmerr);

// One contact indicator: the BTN bit that lights it and its caption. The page
// shows them in this order.
struct ContactIndicator
{
    uint16_t mask;
    const char* caption;
};
inline constexpr std::array<ContactIndicator, 5> kContactIndicators = {{
    {0x0010, QT_TRANSLATE_NOOP("kve::MeasurementView", "Смена стр. индикации")},
    {0x0040, "INIT"},
    {0x0080, QT_TRANSLATE_NOOP("kve::MeasurementView", "Установка нуля")},
    {0x0100, QT_TRANSLATE_NOOP("kve::MeasurementView", "Установки по умолчанию")},
    {0x0200, QT_TRANSLATE_NOOP("kve::MeasurementView", "Заводские установки")},
}};

// The page's panels for one refresh, before any colour is applied.
struct MeasurementView
{
    // False when the texts are those of an earlier reading (or blank, before
    // the first): the panels are greyed, the contacts unlit.
    bool current = true;
    std::string byteOrder;                                  // Label10
    std::string unit;                                       // Label11
    std::string value;                                      // Panel1, "%-11.4f"
    std::string relative;                                   // Panel2, unsigned decimal
    std::string percent;                                    // Panel3, "%-5.2f" of relative x 100 / 65536, then " %"
    std::string temperature;                                // Panel4, "%-5.2f"
    bool measurementError = false;                          // Panel1-Panel5 yellow; otherwise Panel1-4 white
    std::string state;                                      // Panel5
    bool exchangeError = false;                             // Panel6 yellow
    std::string exchange;                                   // Panel6
    std::array<bool, kContactIndicators.size()> contacts{}; // lime when set
};

// The value, relative value, temperature and contacts come from the record;
// izmerr, statp and status are given, because a failed read shows the record
// under a STATP of 0.
MeasurementView ViewMeasurement(const MeasurementRecord& record, uint16_t izmerr, uint16_t statp,
                                ExchangeStatus status);

// What the panels show after a measurement read. A block that came is shown
// as it came, under its own STATP, even when it needed a second attempt. A
// read that brought none repeats nothing as new: every text stays as shown
// (blank before a first reading, the unit as it was), the panels are greyed
// and the state says no measurement came.
MeasurementView ViewMeasurementRead(const MeasurementView& shown, const MeasurementRecord& record,
                                    ExchangeStatus status, uint16_t exception);
inline constexpr const char* kNoNewMeasurement = QT_TRANSLATE_NOOP("kve::MeasurementView", "Измерение не получено");

// The four counters of the cyclic poll; each wraps at 65536.
struct PollCounters
{
    uint16_t cycles = 0;
    uint16_t exchangeErrors = 0;
    uint16_t retries = 0;
    uint16_t measurementErrors = 0;

    // One tick: the exception code plays no part, and izmerr is the record's,
    // so a failed read counts the previous reading again.
    void count(ExchangeStatus status, uint16_t izmerr);
    void reset() { *this = PollCounters{}; }
};

// One line of the measurement log:
// "DD MM YYYY hh mm ss  PIZMF=%11.4f IZMERR=%4x TIZMF=%11.2f STATP=%4x BTN=%4x    "
// followed by CR LF; the milliseconds of time are not used. Independent of the
// process locale.
std::string MeasurementLogLine(const MeasurementRecord& record, const LogTime& time);

} // namespace kve
