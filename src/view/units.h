// SPDX-License-Identifier: MIT
#pragma once

// The output unit codes 0..11 of the transmitter and the texts that name them.
// Each place of the window names a unit its own way; every text lives here.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kve {

inline constexpr uint16_t kUnitCodes = 12;

// The unit the measurement block's STATP names (bits 13-8), as the measured
// value page shows it: "%", "МПа", … "Атм физ", "мм вод столба", …; empty for
// codes above 11.
const char* MeasurementUnitText(unsigned unitCode);
inline unsigned UnitCodeOfStatp(uint16_t statp)
{
    return (statp >> 8) & 0x3Fu;
}

// The same as the adjustment panel shows it: "кг/см2" and "кг/м2" for 4 and 5.
const char* AdjustUnitText(unsigned unitCode);

// The label beside a value in the output unit (UnitLabel): "кгс/см2 атм техн",
// "мм вод.ст.", …; " " for an unknown code.
const char* UnitLabelText(unsigned unitCode);

// The sensor's own unit (the sensor information of the settings page):
// "кг/см2", "мм вод столба", …; empty for an unknown code.
const char* SensorUnitText(unsigned unitCode);

// The entries of the unit choice list, item index = unit code.
QStringList UnitChoices();

// UnitLabelText as a QString.
QString UnitLabel(unsigned unitCode);

// The device keeps pressures in kPa; the window shows them in the output unit.
// Both directions multiply by a constant of the unit (the inverse is never a
// division at run time) and form the product in extended precision, so a value
// converts the same way every time. Percent (code 0) is the share of the sensor
// range diapMin..diapMax, and back; a range of no width gives 0 %. An unknown
// code leaves the value as it is.
long double KpaToUnit(long double kpa, unsigned unitCode, float diapMin, float diapMax);
long double UnitToKpa(long double value, unsigned unitCode, float diapMin, float diapMax);

} // namespace kve
