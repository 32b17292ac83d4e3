// SPDX-License-Identifier: MIT
#include "view/sensor_view.h"

#include "device/register_text.h"
#include "files/cp1251.h"
#include "view/numeric.h"
#include "view/units.h"

#include <QCoreApplication>
#include <cmath>

namespace kve {

namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Sets or clears one bit and leaves the rest of the word as it was: withBit(0x05, 1, true) gives
// 0x07, and withBit(0x07, 0, false) gives 0x06.
uint16_t withBit(uint16_t word, unsigned bit, bool set)
{
    const auto mask = static_cast<uint16_t>(1u << bit);
    return static_cast<uint16_t>(set ? (word | mask) : (word & ~mask));
}

bool bitOf(uint16_t word, unsigned bit)
{
    return (word >> bit) & 1u;
}

// The highest display-digits code. A held code above it shows as no selection, and a chosen index
// above it is cut down to it.
constexpr uint16_t kMaxDigits = 3;
// The last damping index. Any held NS above 1000 (tenths of a second) shows as this entry.
constexpr int kMaxDampingIndex = 100;

// The list fields (1 to 3 of the gathering): the unit, the flag bits, the
// damping and the display digits.
void takeChoices(const SensorSettingsFields& fields, const DeviceParams& held, SensorSettingsInput& input)
{
    // The check boxes go onto a copy of the held registers. The bits that no check box stands for
    // therefore keep their held values in the input.
    DeviceParams flagged = held;
    PutFlags(fields.flags, flagged);
    // A list with nothing selected (-1) keeps the held value; damping and digits below follow the
    // same rule.
    input.unit = fields.unitIndex >= 0 ? static_cast<uint16_t>(fields.unitIndex) : held.unit;
    input.XNUL = flagged.XNUL;
    input.XBND = flagged.XBND;
    input.XFSET = flagged.XFSET;
    input.XSQR = flagged.XSQR;
    // The list counts whole seconds and NS counts tenths, so index 3 gives NS 30. A held NS of 35
    // shows as index 3, so gathering the page back writes 30.
    input.NS = fields.dampingIndex >= 0 ? static_cast<uint16_t>(fields.dampingIndex * 10) : held.NS;
    input.displayDigits = fields.digitsIndex >= 0 ? static_cast<uint16_t>(std::min(fields.digitsIndex, int(kMaxDigits)))
                                                  : held.displayDigits;
}

// One share field and its register, as member pointers, so that a single loop can parse, warn
// about and store all five shares.
struct ShareField
{
    const std::string SensorSettingsFields::*text;
    uint16_t SensorSettingsInput::*share;
    const char* message;
    const char* named; // the share in the genitive, for its warnings
};

// In the order the page reads them.
const ShareField kShareFields[] = {
    {&SensorSettingsFields::nulCutoff, &SensorSettingsInput::NULCUTOFF,
     QT_TRANSLATE_NOOP("kve::SensorView", "Данные отсечки в 0 не удается представить числом. Проверьте поле ввода."),
     QT_TRANSLATE_NOOP("kve::SensorView", "отсечки в 0")},
    {&SensorSettingsFields::maxCutoff, &SensorSettingsInput::MAXCUTOFF,
     QT_TRANSLATE_NOOP("kve::SensorView",
                       "Данные отсечки на краях диапазона не удается представить числом. Проверьте поле ввода."),
     QT_TRANSLATE_NOOP("kve::SensorView", "отсечки на краях диапазона")},
    {&SensorSettingsFields::minOverload, &SensorSettingsInput::MINOVLD,
     QT_TRANSLATE_NOOP("kve::SensorView",
                       "Допустимый выход за диапазон в min не удается представить числом. Проверьте поле ввода."),
     QT_TRANSLATE_NOOP("kve::SensorView", "допустимого выхода за диапазон в min")},
    {&SensorSettingsFields::maxOverload, &SensorSettingsInput::MAXOVLD,
     QT_TRANSLATE_NOOP("kve::SensorView",
                       "Допустимый выход за диапазон в max не удается представить числом. Проверьте поле ввода."),
     QT_TRANSLATE_NOOP("kve::SensorView", "допустимого выхода за диапазон в max")},
    {&SensorSettingsFields::linCutoff, &SensorSettingsInput::LINCUTOFF,
     QT_TRANSLATE_NOOP("kve::SensorView",
                       "Линейнуюю область при корнеизвлечении не удается представить числом. Проверьте поле ввода."),
     QT_TRANSLATE_NOOP("kve::SensorView", "линейной области при корнеизвлечении")},
};

// The linear zone is limited to 10 %, and every other share to 100 %.
float limitOf(const ShareField& field)
{
    return field.share == &SensorSettingsInput::LINCUTOFF ? kLinearZoneLimit : kShareLimit;
}

// A text that is not a number gives 0.
float numberOr0(const std::string& typed)
{
    return ParseFieldFloat(typed).value;
}

// What the write does to a typed share besides converting it, in words.
void warnAboutShare(const ShareField& field, float percent, QStringList& warnings)
{
    const QString named = QCoreApplication::translate("kve::SensorView", field.named);
    // ShareOfPercent takes the absolute value, so -5 is written as 5 %.
    if (percent < 0.0f)
        warnings << QCoreApplication::translate("kve::SensorView", "Отрицательное значение %1 будет взято по модулю.")
                        .arg(named);
    const float limit = limitOf(field);
    // The absolute value is compared with the limit. A cut-off typed as -150 therefore gets both
    // the sign warning and the limit warning, and is written as 65535.
    if (std::fabs(percent) <= limit)
        return;
    // The linear zone's limit warning uses the wording of LinearZoneWarningText.
    if (limit == kLinearZoneLimit)
        warnings << LinearZoneWarningText();
    else
        warnings << QCoreApplication::translate("kve::SensorView", "Значение %1 будет ограничено 100%.").arg(named);
}

} // namespace

QString ShareText(uint16_t share)
{
    // Raw x 100 / 65535, to two decimals: 8191 gives 12.4987, shown as 12.50.
    return text(FormatFixed2(share * 100.0 / 65535.0));
}

uint16_t ShareOfPercent(float percent, float limit)
{
    // The absolute value is taken first and the limit second: -12.5 with a limit of 100 gives
    // 12.5, and 250 gives 100.
    const float p = std::min(std::fabs(percent), limit);
    // Only the whole part is kept. 12.5 % gives 8191.875, stored as 8191, which ShareText shows
    // back as 12.50.
    return static_cast<uint16_t>(65535.0L * p * 0.01);
}

SensorFlags FlagsOf(const DeviceParams& params)
{
    SensorFlags flags;
    flags.reedZero = bitOf(params.XNUL, 1);
    flags.lowerOverload = bitOf(params.XBND, 0);
    flags.upperOverload = bitOf(params.XBND, 1);
    flags.zeroCutoff = bitOf(params.XBND, 2);
    flags.edgeCutoff = bitOf(params.XBND, 3);
    flags.factoryButton = bitOf(params.XFSET, 0);
    flags.root = bitOf(params.XSQR, 0);
    flags.linearZone = bitOf(params.XSQR, 1);
    return flags;
}

void PutFlags(const SensorFlags& flags, DeviceParams& params)
{
    // Only the eight flag bits change. Every other bit of each register stays as params held it.
    params.XNUL = withBit(params.XNUL, 1, flags.reedZero);
    params.XBND = withBit(params.XBND, 0, flags.lowerOverload);
    params.XBND = withBit(params.XBND, 1, flags.upperOverload);
    params.XBND = withBit(params.XBND, 2, flags.zeroCutoff);
    params.XBND = withBit(params.XBND, 3, flags.edgeCutoff);
    params.XFSET = withBit(params.XFSET, 0, flags.factoryButton);
    params.XSQR = withBit(params.XSQR, 0, flags.root);
    params.XSQR = withBit(params.XSQR, 1, flags.linearZone);
}

SensorSettingsView ViewSensorSettings(const DeviceParams& params)
{
    SensorSettingsView view;
    view.sensorMin = text(FormatFixed4(params.diap_min));
    view.sensorMax = text(FormatFixed4(params.diap_max));
    view.trim = ViewTrim(params);
    view.rangeMin = text(FormatFixed4(params.konstrMin));
    view.rangeMax = text(FormatFixed4(params.konstrMax));
    view.nulCutoff = ShareText(params.NULCUTOFF);
    view.maxCutoff = ShareText(params.MAXCUTOFF);
    view.linCutoff = ShareText(params.LINCUTOFF);
    view.minOverload = ShareText(params.MINOVLD);
    view.maxOverload = ShareText(params.MAXOVLD);
    // A unit code past the known units selects nothing rather than a wrong entry.
    view.unitIndex = params.unit < kUnitCodes ? int(params.unit) : -1;
    view.flags = FlagsOf(params);
    // NS in tenths becomes whole seconds, so NS 35 gives 3. Anything above 1000 sits on the last
    // entry.
    view.dampingIndex = params.NS <= 1000 ? params.NS / 10 : kMaxDampingIndex;
    view.digitsIndex = params.displayDigits <= kMaxDigits ? int(params.displayDigits) : -1;
    return view;
}

void SensorSettingsInput::storeInto(DeviceParams& params) const
{
    // Only the registers of the settings write are stored. The ranges, the trim values and the
    // user text in params are left alone.
    params.unit = unit;
    params.XNUL = XNUL;
    params.XBND = XBND;
    params.XFSET = XFSET;
    params.XSQR = XSQR;
    params.NS = NS;
    params.displayDigits = displayDigits;
    params.NULCUTOFF = NULCUTOFF;
    params.MAXCUTOFF = MAXCUTOFF;
    params.LINCUTOFF = LINCUTOFF;
    params.MAXOVLD = MAXOVLD;
    params.MINOVLD = MINOVLD;
}

Gathered<SensorSettingsInput> ParseSensorSettingsFields(const SensorSettingsFields& fields, const DeviceParams& held)
{
    SensorSettingsInput input;
    // The list fields cannot fail, so they are taken before any share is parsed.
    takeChoices(fields, held, input);
    for (const ShareField& field : kShareFields) {
        const Parsed<float> percent = ParseFieldFloat(fields.*field.text);
        // The first share that is not a number ends the gathering with its own message. Shares
        // after it are not read, and the warnings collected so far are dropped.
        if (percent.failed)
            return Gathered<SensorSettingsInput>::failure(
                QCoreApplication::translate("kve::SensorView", field.message));
        // The warnings are worded from the typed percent, before ShareOfPercent drops the sign and
        // applies the limit.
        warnAboutShare(field, percent.value, input.warnings);
        input.*field.share = ShareOfPercent(percent.value, limitOf(field));
    }
    return {input, {}};
}

void ParseSensorProfileFields(const SensorProfileFields& fields, DeviceParams& params)
{
    SensorSettingsInput input;
    takeChoices(fields.settings, params, input);
    input.displayDigits = params.displayDigits; // the profile keeps the digits last read or written
    for (const ShareField& field : kShareFields) {
        const Parsed<float> percent = ParseFieldFloat(fields.settings.*field.text);
        // A text that is not a number stores 0, or 0.01 % for the linear zone. ShareOfPercent
        // turns that 0.01 % into 6 (65535 x 0.0001 = 6.55).
        const float fallback = limitOf(field) == kLinearZoneLimit ? 0.01f : 0.0f;
        input.*field.share = ShareOfPercent(percent.failed ? fallback : percent.value, limitOf(field));
    }
    input.storeInto(params);

    // The sensor range is stored first, because the kPa conversions below read params.unit and the
    // new diap_min and diap_max.
    params.diap_min = numberOr0(fields.sensorMin);
    params.diap_max = numberOr0(fields.sensorMax);
    params.konstrMin = numberOr0(fields.rangeMin);
    params.konstrMax = numberOr0(fields.rangeMax);
    const auto toKpa = [&params](const std::string& typed) {
        return static_cast<float>(UnitToKpa(numberOr0(typed), params.unit, params.diap_min, params.diap_max));
    };
    // The offsets are typed in the unit shown and kept in kPa.
    params.SHIFT = toKpa(fields.shift);
    params.SHIFT_SCALE = toKpa(fields.shiftScale);
    params.SHIFT_USR = toKpa(fields.shiftUsr);
    // The factors have no unit and are stored as typed.
    params.DIAP = numberOr0(fields.diap);
    params.DIAP_USR = numberOr0(fields.diapUsr);
}

QString FitUserText(const QString& typed)
{
    QString fitted;
    for (const char32_t c : typed.toUcs4()) {
        // Only kept characters count toward the 16, so dropped characters use up no room.
        if (fitted.size() >= kUserTextLength)
            break;
        // Each code point is tried on its own. A typed '?' is checked by its value, because its
        // own encoding is "?" as well.
        const QString one = QString::fromUcs4(&c, 1);
        // The code page writes "?" for what it cannot carry.
        if (c == U'?' || toCp1251(one) != "?")
            fitted += one;
    }
    return fitted;
}

std::array<uint16_t, 8> PackUserText(const QString& typed)
{
    std::array<uint16_t, 8> words{};
    // The array starts zeroed, and EncodeRegisterText fills its eight words.
    EncodeRegisterText(typed, words);
    return words;
}

SensorInfoView ViewSensorInfo(const DeviceParams& params)
{
    SensorInfoView view;
    // Codes from kUnitCodes up have no text, and the optional stays empty.
    if (params.sensorUnit < kUnitCodes)
        view.sensorUnit = QString::fromUtf8(SensorUnitText(params.sensorUnit));
    view.accuracyClass = DecodeAccuracyClass(params.accuracyClass);
    view.sensorNumber = QString::number(params.sensorNumber);
    return view;
}

QString ComposeDesignType(const QString& model, const QString& upperLimit, const QString& unit)
{
    // The three parts are joined with two blanks: "A", "16" and "kPa" give "A  16  kPa".
    return model + QStringLiteral("  ") + upperLimit + QStringLiteral("  ") + unit;
}

} // namespace kve
