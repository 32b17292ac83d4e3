// SPDX-License-Identifier: MIT
#pragma once

// What the sensor settings page shows of the register mirror, and how its
// fields are read back: the output unit, damping, cut-offs and overshoot
// allowances, root extraction, the device-button flags, display digits, the
// user text and what the device tells about its sensor.

#include "device/device_params.h"
#include "view/gathered.h"
#include "view/trim_view.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kve {

// The cut-off and overshoot registers are shares of the range: 65535 = 100 %.
// Shown as raw x 100 / 65535 ("%-5.2f").
QString ShareText(uint16_t share);
// The register for a typed percent: its absolute value, limited, then the whole
// part of 65535 x percent x 0.01 (100 % gives 65535, 1 % gives 655).
uint16_t ShareOfPercent(float percent, float limit);
inline constexpr float kShareLimit = 100.0f;
inline constexpr float kLinearZoneLimit = 10.0f; // root extraction's linear zone

// The eight check boxes and the register bits they stand for; the other bits
// of each register are the device's and stay as they are.
struct SensorFlags
{
    bool reedZero = false;      // CheckBox9: XNUL bit 1, the device's button may set zero
    bool lowerOverload = false; // CheckBox6: XBND bit 0
    bool upperOverload = false; // CheckBox7: XBND bit 1
    bool zeroCutoff = false;    // CheckBox13: XBND bit 2
    bool edgeCutoff = false;    // CheckBox14: XBND bit 3
    bool factoryButton = false; // CheckBox8: XFSET bit 0, the device's button may restore factory settings
    bool root = false;          // CheckBox11: XSQR bit 0
    bool linearZone = false;    // CheckBox12: XSQR bit 1
};
SensorFlags FlagsOf(const DeviceParams& params);
void PutFlags(const SensorFlags& flags, DeviceParams& params);

// ShowSensorSettings, without the design-type choosers (page state).
struct SensorSettingsView
{
    QString sensorMin, sensorMax; // Edit1, Edit2, "%-11.4f"
    TrimView trim;                // Edit12..Edit16
    QString rangeMin, rangeMax;   // Edit3, Edit4
    QString nulCutoff;            // Edit10
    QString maxCutoff;            // Edit11
    QString linCutoff;            // Edit9
    QString minOverload;          // Edit5
    QString maxOverload;          // Edit6
    int unitIndex = -1;           // ComboBox7; -1 selects nothing
    SensorFlags flags;
    int dampingIndex = 0; // ComboBox8: seconds, NS / 10, at most 100
    int digitsIndex = -1; // ComboBox9
};
SensorSettingsView ViewSensorSettings(const DeviceParams& params);

// The page's settings fields as the user left them. A list index of -1 (no
// selection) keeps the value held.
struct SensorSettingsFields
{
    int unitIndex = -1;
    int dampingIndex = -1;
    int digitsIndex = -1;
    SensorFlags flags;
    std::string nulCutoff, maxCutoff, minOverload, maxOverload, linCutoff; // Edit10, Edit11, Edit5, Edit6, Edit9
};

// The registers WriteSensorSettings sends, except the user text.
struct SensorSettingsInput
{
    uint16_t unit = 0;
    uint16_t XNUL = 0, XBND = 0, XFSET = 0, XSQR = 0;
    uint16_t NS = 0;
    uint16_t displayDigits = 0;
    uint16_t NULCUTOFF = 0, MAXCUTOFF = 0, LINCUTOFF = 0, MAXOVLD = 0, MINOVLD = 0;
    // Typed shares that were taken otherwise than typed (a sign dropped, a
    // limit applied): the page says so in one box, and the write goes on.
    QStringList warnings;

    void storeInto(DeviceParams& params) const;
};

// GatherSensorSettings: the fields, or the message of the first share that is
// not a number (Edit10, Edit11, Edit5, Edit6, Edit9 in that order). A negative
// share counts as its absolute value, and a share is limited to 100 % (the
// linear zone to 10 %), each with a warning.
Gathered<SensorSettingsInput> ParseSensorSettingsFields(const SensorSettingsFields& fields, const DeviceParams& held);

inline QString LinearZoneWarningText()
{
    return QCoreApplication::translate("kve::SensorView", "Линейная область при корнеизвлечении будет ограничена 10%.");
}

// What the settings profile keeps of the page, taken at shut-down without a
// word to the user: the ranges and trim values as well, a text that is not a
// number giving 0 (0.01 % for the linear zone). The fields are read as the
// write reads them, so a text the write would refuse counts as no number. Digits and user text are not
// taken: the profile keeps the values last read or gathered.
struct SensorProfileFields
{
    SensorSettingsFields settings;
    std::string sensorMin, sensorMax;        // Edit1, Edit2
    std::string rangeMin, rangeMax;          // Edit3, Edit4
    std::string shift, shiftScale, shiftUsr; // Edit12, Edit14, Edit16, in the unit shown
    std::string diap, diapUsr;               // Edit13, Edit15
};
void ParseSensorProfileFields(const SensorProfileFields& fields, DeviceParams& params);

// Edit8 keeps what the device keeps: at most 16 characters, each one that
// Windows-1251 can carry. Others are dropped, the rest cut off.
inline constexpr int kUserTextLength = 16;
QString FitUserText(const QString& text);
// GatherUserText: the text in Windows-1251, filled with blanks to 16
// characters, two to a register, the first in the high byte.
std::array<uint16_t, 8> PackUserText(const QString& text);

// ShowSensorInfo: Label45 (nothing for an unknown code: the label keeps its
// text), Label48, Label49.
struct SensorInfoView
{
    std::optional<QString> sensorUnit;
    QString accuracyClass;
    QString sensorNumber;
};
SensorInfoView ViewSensorInfo(const DeviceParams& params);

// BitBtn1: the design type composed from the three choosers.
QString ComposeDesignType(const QString& model, const QString& upperLimit, const QString& unit);

} // namespace kve
