// SPDX-License-Identifier: MIT
#include "view/units.h"

#include <array>

namespace kve {

namespace {

struct UnitTexts
{
    const char* choice;      // the choice list
    const char* label;       // beside values in the output unit
    const char* sensor;      // the sensor's own unit
    const char* measurement; // the measured value page
    const char* adjust;      // the adjustment panel
};

constexpr std::array<UnitTexts, kUnitCodes> kUnits = {{
    {"%", "%", "%", "%", "%"},
    {"МПа", "МПа", "МПа", "МПа", "МПа"},
    {"кПа", "кПа", "кПа", "кПа", "кПа"},
    {"Па", "Па", "Па", "Па", "Па"},
    {"кгс/см2 (атм тех)", "кгс/см2 атм техн", "кг/см2", "кгс/см2", "кг/см2"},
    {"кгс/м2", "кгс/м2", "кг/м2", "кгс/м2", "кг/м2"},
    {"бар", "бар", "бар", "бар", "бар"},
    {"атм физ", "атм физ", "атм физ", "Атм физ", "Атм физ"},
    {"мм вод ст", "мм вод.ст.", "мм вод столба", "мм вод столба", "мм вод столба"},
    {"мм ртутн ст", "мм рт.ст.", "мм ртутн столба", "мм ртутн столба", "мм ртутн столба"},
    {"psi", "psi", "psi", "psi", "psi"},
    {"миллибар", "миллибар", "миллибар", "миллибар", "миллибар"},
}};

// value in the unit = value in kPa x toUnit, and back with toKpa. The factors
// are the device maker's: 64-bit constants, except Pa and millibar, whose
// constants are 32-bit (so 1000 Pa is 1.0000000475 kPa, as on the device's
// own display). mm of water uses 101.9716213 while kgf/m2 uses 101.97162.
struct UnitFactor
{
    long double toUnit;
    long double toKpa;
};

constexpr std::array<UnitFactor, kUnitCodes> kFactors = {{
    {0.0L, 0.0L}, // percent: against the sensor range
    {0.001, 1000.0L},
    {1.0L, 1.0L},
    {1000.0f, 0.001f},
    {0.010197162, 98.0665012480924L},
    {101.97162, 0.00980665012480924L},
    {0.01, 100.0L},
    {0.0098692326, 101.325000689517L},
    {101.9716213, 0.00980664999978774L},
    {7.50063, 0.133322134274054L},
    {0.145037, 6.89479236332798L},
    {10.0f, 0.1f},
}};

constexpr unsigned kPercent = 0;
constexpr unsigned kKpa = 2;

} // namespace

long double KpaToUnit(long double kpa, unsigned unitCode, float diapMin, float diapMax)
{
    if (unitCode == kPercent) {
        const long double width = static_cast<long double>(diapMax) - diapMin;
        return width != 0 ? (kpa - diapMin) / width * 100.0L : 0.0L;
    }
    if (unitCode >= kUnitCodes || unitCode == kKpa)
        return kpa;
    return kpa * kFactors[unitCode].toUnit;
}

// Percent converts back to the kPa it came from, so a value shown in percent
// and taken back unchanged keeps its value.
long double UnitToKpa(long double value, unsigned unitCode, float diapMin, float diapMax)
{
    if (unitCode == kPercent)
        return value * (static_cast<long double>(diapMax) - diapMin) / 100.0L + diapMin;
    if (unitCode >= kUnitCodes || unitCode == kKpa)
        return value;
    return value * kFactors[unitCode].toKpa;
}

QString UnitLabel(unsigned unitCode)
{
    return QString::fromUtf8(UnitLabelText(unitCode));
}

const char* MeasurementUnitText(unsigned unitCode)
{
    return unitCode < kUnitCodes ? kUnits[unitCode].measurement : "";
}

const char* AdjustUnitText(unsigned unitCode)
{
    return unitCode < kUnitCodes ? kUnits[unitCode].adjust : "";
}

const char* UnitLabelText(unsigned unitCode)
{
    return unitCode < kUnitCodes ? kUnits[unitCode].label : " ";
}

const char* SensorUnitText(unsigned unitCode)
{
    return unitCode < kUnitCodes ? kUnits[unitCode].sensor : "";
}

QStringList UnitChoices()
{
    QStringList list;
    for (const UnitTexts& unit : kUnits)
        list << QString::fromUtf8(unit.choice);
    return list;
}

} // namespace kve
