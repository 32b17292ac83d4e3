// SPDX-License-Identifier: MIT
#pragma once

// What the ADC settings page shows and how its fields are read: the limit
// codes in hexadecimal, the list indexes, the cycles before an automatic
// calibration, and the three switches that live in bits of XADC and XEPWR.

#include "device/device_params.h"
#include "view/gathered.h"

#include <cstdint>
#include <string>

namespace kve {

// The page's controls as texts, indexes and ticks; shown and read back alike.
struct AdcSettingsFields
{
    std::string cycles;       // EditAdcCalib: ADCCALIB in decimal
    std::string lower;        // Edit17: ADCMIN, "%X"
    std::string upper;        // Edit18: ADCMAX, "%X"
    int rate = -1;            // ComboBox10: ADCRATE
    int gain1 = -1;           // ComboBox11: ADCGAIN
    int gain2 = -1;           // ComboBox12: ADCGAIN2
    int averaging = -1;       // ComboBox13: ADCNS
    bool lowerUsed = false;   // CheckBox15: bit 0 of XADC
    bool upperUsed = false;   // CheckBox16: bit 1 of XADC
    bool supplyCheck = false; // CheckBox17: bit 0 of XEPWR
};

// The registers the page moves, as the write sends them.
struct AdcSettings
{
    uint32_t ADCMAX = 0;
    uint32_t ADCMIN = 0;
    uint16_t ADCGAIN = 0;
    uint16_t ADCRATE = 0;
    uint16_t ADCNS = 0;
    uint16_t ADCCALIB = 0;
    uint16_t XADC = 0;
    uint16_t ADCGAIN2 = 0;
    uint16_t XEPWR = 0;
};

AdcSettings AdcSettingsOf(const DeviceParams& params);
void ApplyAdcSettings(const AdcSettings& settings, DeviceParams& params);

AdcSettingsFields ViewAdcSettings(const AdcSettings& settings);

// Every field converted, or the message of the first that is not a value. The
// switches change only their own bits: the other bits of XADC and XEPWR stay
// as in current. A list without a selection gives 65535.
Gathered<AdcSettings> ParseAdcFields(const AdcSettingsFields& fields, const AdcSettings& current);
// For shut-down, without messages: cycles that are not a number give 2400; a
// limit code that is not a number gives 0 and clears its switch. A text the
// checking reader refuses counts as no number here too.
AdcSettings ParseAdcFieldsQuietly(const AdcSettingsFields& fields, const AdcSettings& current);

// The cycles count a profile gets when the field holds no number.
inline constexpr uint16_t kDefaultAdcCalibrationCycles = 2400;

} // namespace kve
