// SPDX-License-Identifier: MIT
#include "view/adc_view.h"

#include "view/numeric.h"

#include <QCoreApplication>

namespace kve {
namespace {

constexpr uint16_t kLowerUsedBit = 0x0001;   // XADC
constexpr uint16_t kUpperUsedBit = 0x0002;   // XADC
constexpr uint16_t kSupplyCheckBit = 0x0001; // XEPWR

// Only the bits in bit change; for example, word 0x0006 with bit 0x0002 cleared gives 0x0004.
uint16_t withBit(uint16_t word, uint16_t bit, bool set)
{
    return static_cast<uint16_t>(set ? (word | bit) : (word & ~bit));
}

// The switches and lists, which always convert.
AdcSettings switchesAndLists(const AdcSettingsFields& fields, AdcSettings settings)
{
    // The result starts from the settings passed in, so every bit of XEPWR and XADC outside the
    // switch bits keeps its value. ADCMIN, ADCMAX and ADCCALIB also stay as passed in, and both
    // callers overwrite them afterwards.
    settings.XEPWR = withBit(settings.XEPWR, kSupplyCheckBit, fields.supplyCheck);
    settings.XADC = withBit(settings.XADC, kUpperUsedBit, fields.upperUsed);
    settings.XADC = withBit(settings.XADC, kLowerUsedBit, fields.lowerUsed);
    // No selection (-1) goes to the device as 65535.
    settings.ADCRATE = static_cast<uint16_t>(fields.rate);
    settings.ADCGAIN = static_cast<uint16_t>(fields.gain1);
    settings.ADCNS = static_cast<uint16_t>(fields.averaging);
    settings.ADCGAIN2 = static_cast<uint16_t>(fields.gain2);
    return settings;
}

constexpr uint32_t kMaxCycles = 0xFFFF;
// The limit codes are uint32_t registers, so the hex reader may accept the full 32-bit range.
constexpr uint32_t kMaxCode = 0xFFFFFFFF;

// The cycles register holds 16 bits: more cycles than that are refused, not
// cut down to what the low bits happen to say.
Parsed<uint32_t> cyclesOf(const AdcSettingsFields& fields)
{
    // The bound matches the uint16_t ADCCALIB, so the casts the callers make after a successful
    // parse keep the whole value.
    return ParseFieldUnsigned(fields.cycles, kMaxCycles);
}

// A limit code into its register; false leaves it as it was.
bool takeCode(const std::string& text, uint32_t& code)
{
    const Parsed<uint32_t> parsed = ParseFieldHex(text, kMaxCode);
    // On failure the code keeps the value it already had, which is the one from current.
    // ParseAdcFieldsQuietly relies on this and then overwrites it with 0.
    if (!parsed.failed)
        code = parsed.value;
    return !parsed.failed;
}

} // namespace

AdcSettings AdcSettingsOf(const DeviceParams& p)
{
    // The braces fill AdcSettings in member declaration order, so reordering the struct's fields
    // would silently move values into the wrong registers.
    return {p.ADCMAX, p.ADCMIN, p.ADCGAIN, p.ADCRATE, p.ADCNS, p.ADCCALIB, p.XADC, p.ADCGAIN2, p.XEPWR};
}

void ApplyAdcSettings(const AdcSettings& s, DeviceParams& p)
{
    // ApplyAdcSettings is the inverse of AdcSettingsOf: it writes only these nine registers and
    // leaves the rest of DeviceParams as it was.
    p.ADCMAX = s.ADCMAX;
    p.ADCMIN = s.ADCMIN;
    p.ADCGAIN = s.ADCGAIN;
    p.ADCRATE = s.ADCRATE;
    p.ADCNS = s.ADCNS;
    p.ADCCALIB = s.ADCCALIB;
    p.XADC = s.XADC;
    p.ADCGAIN2 = s.ADCGAIN2;
    p.XEPWR = s.XEPWR;
}

AdcSettingsFields ViewAdcSettings(const AdcSettings& s)
{
    AdcSettingsFields fields;
    // Cycles are written in decimal and the limits in hex, matching the readers that
    // ParseAdcFields uses, so shown text reads back to the same register values.
    fields.cycles = FormatUnsigned(s.ADCCALIB);
    fields.lower = FormatHex(s.ADCMIN);
    fields.upper = FormatHex(s.ADCMAX);
    fields.rate = s.ADCRATE;
    fields.gain1 = s.ADCGAIN;
    fields.gain2 = s.ADCGAIN2;
    fields.averaging = s.ADCNS;
    fields.lowerUsed = (s.XADC & kLowerUsedBit) != 0;
    fields.upperUsed = (s.XADC & kUpperUsedBit) != 0;
    fields.supplyCheck = (s.XEPWR & kSupplyCheckBit) != 0;
    return fields;
}

Gathered<AdcSettings> ParseAdcFields(const AdcSettingsFields& fields, const AdcSettings& current)
{
    // Fields are checked in page order: cycles, then the lower code, then the upper code. Only the
    // first failure's message is returned, and the fields after it are not examined.
    const Parsed<uint32_t> cycles = cyclesOf(fields);
    if (cycles.failed)
        return Gathered<AdcSettings>::failure(QCoreApplication::translate(
            "kve::AdcView",
            "Данные числа циклов перед автокалибровкой не удается представить числом. Проверьте поле ввода."));
    AdcSettings settings = switchesAndLists(fields, current);
    settings.ADCCALIB = static_cast<uint16_t>(cycles.value);
    if (!takeCode(fields.lower, settings.ADCMIN))
        return Gathered<AdcSettings>::failure(QCoreApplication::translate(
            "kve::AdcView",
            "Данные нижнего граничного значения кодов АЦП не удается представить числом. Проверьте поле ввода."));
    if (!takeCode(fields.upper, settings.ADCMAX))
        return Gathered<AdcSettings>::failure(QCoreApplication::translate(
            "kve::AdcView",
            "Данные верхнего граничного значения кодов АЦП не удается представить числом. Проверьте поле ввода."));
    return {settings, {}};
}

AdcSettings ParseAdcFieldsQuietly(const AdcSettingsFields& fields, const AdcSettings& current)
{
    const Parsed<uint32_t> cycles = cyclesOf(fields);
    AdcSettings settings = switchesAndLists(fields, current);
    // An unreadable cycles field falls back to kDefaultAdcCalibrationCycles instead of failing.
    settings.ADCCALIB = cycles.failed ? kDefaultAdcCalibrationCycles : static_cast<uint16_t>(cycles.value);
    // A code that cannot be read must not be used by the device.
    if (!takeCode(fields.lower, settings.ADCMIN)) {
        // The switch bit must be cleared here as well, because switchesAndLists may already have
        // set it from the field's tick.
        settings.XADC = withBit(settings.XADC, kLowerUsedBit, false);
        settings.ADCMIN = 0;
    }
    if (!takeCode(fields.upper, settings.ADCMAX)) {
        // The upper code is handled the same way, with bit 1 of XADC.
        settings.XADC = withBit(settings.XADC, kUpperUsedBit, false);
        settings.ADCMAX = 0;
    }
    return settings;
}

} // namespace kve
