// SPDX-License-Identifier: MIT
#pragma once

// The calibration record: one line in "calib.csv" for every zero or span
// adjustment written to a transmitter, so the commissioning leaves a trace of
// what was brought to which reference and what the device was given.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace kve {

inline constexpr const char* kCalibrationRecordFile = "calib.csv";

enum class Adjustment
{
    Zero,
    Span,
};

struct CalibrationRecord
{
    QDateTime at;                         // local time of the write
    uint16_t portNumber = 1;              // PortName
    uint16_t address = 1;                 // network address
    std::optional<uint32_t> serialNumber; // only when read from the device this run
    Adjustment adjustment = Adjustment::Zero;
    float target = 0.0f;                // the reference value, in the unit below
    std::optional<float> averageBefore; // the averaged reading the result came from
    // The values sent: SHIFT_USR (kPa) for the zero, DIAP and DIAP_USR for the span.
    float shiftUsr = 0.0f;
    float diap = 0.0f;
    float diapUsr = 0.0f;
    QString unit; // the unit of target and reading
};

// Comma-separated, numbers with "." whatever the locale, a field quoted when
// it holds a comma or a quote. Without the line end.
QString CalibrationRecordHeader();
QString CalibrationRecordLine(const CalibrationRecord& record);

// Appends the record to the file (UTF-8, CR LF), opening and closing it for
// the one line, with the header first when the file is new or empty. False
// when the line could not be written whole.
bool AppendCalibrationRecord(const QString& path, const CalibrationRecord& record);

} // namespace kve
