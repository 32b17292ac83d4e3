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

} // namespace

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
