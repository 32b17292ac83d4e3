// SPDX-License-Identifier: MIT
#include "view/setting_names.h"

#include "device/operations.h"
#include "device/register_text.h"
#include "files/cp1251.h"
#include "view/choice_lists.h"
#include "view/exchange_view.h"
#include "view/metran_view.h"
#include "view/numeric.h"
#include "view/sensor_view.h"
#include "view/text_tables.h"
#include "view/trim_view.h"
#include "view/units.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace kve {

namespace {

using K = SettingKind;
using C = SettingCodec;
using PB = RegisterBlock<DeviceParams>;
using EB = RegisterBlock<ExchangeGroup>;

// The highest value of one register; it is the default upper limit for the word codecs.
constexpr double kWordMax = 65535;

// A range of 0..0 is none: the value takes what its registers hold.
double wholeRange(C codec)
{
    // Real and Pair get 0..0, which typedValue takes as no range check. Every other codec is held
    // to 0..65535.
    return codec == C::Real || codec == C::Pair ? 0 : kWordMax;
}

// A max below 0 (the default -1) means the codec's whole range. An explicit max, such as 100 for
// sensor.ns, is used instead.
SettingName param(const char* name, K kind, C codec, const char* unit, const PB& block, const char* field,
                  const char* section, double min = 0, double max = -1)
{
    // Exactly one block pointer is set. rawOf, putRaw and ReadSettings tell from it which record a
    // name lives in.
    SettingName n{name, kind, codec, unit, &block, nullptr, nullptr, field, section};
    n.min = min;
    n.max = max < 0 ? wholeRange(codec) : max;
    return n;
}

SettingName exchange(const char* name, K kind, C codec, const char* unit, const EB& block, const char* field,
                     const char* section, double min = 0, double max = kWordMax)
{
    // Exchange names are checked against 0..65535 unless a narrower range is given, such as 1..247
    // for the address.
    SettingName n{name, kind, codec, unit, nullptr, &block, nullptr, field, section};
    n.min = min;
    n.max = max;
    return n;
}

SettingName measured(const char* name, K kind, C codec, const char* unit, const char* field)
{
    // Measured names get no section, and their min and max stay as SettingName initialises them.
    return {name, kind, codec, unit, nullptr, nullptr, &fields::kMeasurement, field, nullptr};
}

template <class N>
N with(N n, QStringList (*choices)(), uint16_t firstCode = 0)
{
    n.choices = choices;
    // firstCode is the register code of the list's first entry; the later entries count up from
    // it.
    n.firstCode = firstCode;
    return n;
}

SettingName spanning(SettingName n, uint16_t registers)
{
    // Here index counts registers: WindowOf reads Serial and Date names over this many registers.
    n.index = registers;
    return n;
}

SettingName element(SettingName n, uint16_t index)
{
    // Here index picks the word within a word-array field, as rawOf and putRaw read it.
    n.index = index;
    return n;
}

SettingName saying(SettingName n, const char* notNumber)
{
    // notANumber gives this message instead of its generic one.
    n.notNumber = notNumber;
    return n;
}

QStringList parities()
{
    QStringList list;
    // Codes are taken in order from 0 while ParityName has a name for them, so an entry's position
    // is its code.
    for (uint16_t code = 0; *ParityName(code); ++code)
        list << QString::fromLatin1(ParityName(code));
    return list;
}

QStringList sensorUnits()
{
    QStringList list;
    // One entry for each unit code below kUnitCodes, so an entry's position equals its code.
    for (uint16_t code = 0; code < kUnitCodes; ++code)
        list << QString::fromUtf8(SensorUnitText(code));
    return list;
}

QStringList digitChoices()
{
    return DisplayDigitChoices();
}

// These are in table order: zero cut-off, edge cut-off, linear zone, upper overshoot, then lower
// overshoot. They are the settings page's texts, translated in this file's context.
const char* const kShareNotNumber[] = {
    QT_TRANSLATE_NOOP("kve::SettingNames", "Данные отсечки в 0 не удается представить числом. Проверьте поле ввода."),
    QT_TRANSLATE_NOOP("kve::SettingNames",
                      "Данные отсечки на краях диапазона не удается представить числом. Проверьте поле ввода."),
    QT_TRANSLATE_NOOP("kve::SettingNames",
                      "Линейнуюю область при корнеизвлечении не удается представить числом. Проверьте поле ввода."),
    QT_TRANSLATE_NOOP("kve::SettingNames",
                      "Допустимый выход за диапазон в max не удается представить числом. Проверьте поле ввода."),
    QT_TRANSLATE_NOOP("kve::SettingNames",
                      "Допустимый выход за диапазон в min не удается представить числом. Проверьте поле ввода."),
};

const std::vector<SettingName>& table()
{
    using namespace fields;
    // The table is built once, on the first call, and never changed. Pointers from FindSettingName
    // and SettingNames therefore stay valid for the program's life.
    static const std::vector<SettingName> names = [] {
        std::vector<SettingName> n;
        // The sensor settings page: what WriteSensorSettings sends, and what
        // the device tells about its sensor.
        n.push_back(
            with(param("sensor.unit", K::Choice, C::Choice, "", kSensorSettings, "unit", "SENSOR"), &UnitChoices));
        n.push_back(param("sensor.xnul", K::Bits, C::Hex, "", kSensorSettings, "XNUL", "SENSOR"));
        n.push_back(param("sensor.xbnd", K::Bits, C::Hex, "", kSensorSettings, "XBND", "SENSOR"));
        n.push_back(param("sensor.xfset", K::Bits, C::Hex, "", kSensorSettings, "XFSET", "SENSOR"));
        // NS is kept in tenths of a second and typed in seconds, from 0 to 100.
        n.push_back(param("sensor.ns", K::Float, C::Tenths, "с", kSensorSettings, "NS", "SENSOR", 0, 100));
        // Shares are typed in percent and stored as 65535ths. The range check runs before the
        // conversion, so a negative or too high share is refused here, where the page only warns.
        n.push_back(saying(
            param("sensor.nulcutoff", K::Float, C::Share, "%", kSensorSettings, "NULCUTOFF", "SENSOR", 0, kShareLimit),
            kShareNotNumber[0]));
        n.push_back(saying(
            param("sensor.maxcutoff", K::Float, C::Share, "%", kSensorSettings, "MAXCUTOFF", "SENSOR", 0, kShareLimit),
            kShareNotNumber[1]));
        n.push_back(saying(param("sensor.lincutoff", K::Float, C::Share, "%", kSensorSettings, "LINCUTOFF", "SENSOR", 0,
                                 kLinearZoneLimit),
                           kShareNotNumber[2]));
        n.push_back(saying(
            param("sensor.maxovld", K::Float, C::Share, "%", kSensorSettings, "MAXOVLD", "SENSOR", 0, kShareLimit),
            kShareNotNumber[3]));
        n.push_back(saying(
            param("sensor.minovld", K::Float, C::Share, "%", kSensorSettings, "MINOVLD", "SENSOR", 0, kShareLimit),
            kShareNotNumber[4]));
        n.push_back(param("sensor.xsqr", K::Bits, C::Hex, "", kSensorSettings, "XSQR", "SENSOR"));
        // For a Text name, max is the number of characters textRefusal allows.
        n.push_back(
            param("sensor.user_text", K::Text, C::Text, "", kUserText, "usr_txt", "SENSOR", 0, kUserTextLength));
        n.push_back(
            with(param("sensor.point", K::Choice, C::Choice, "", kDisplayDigits, "point", "SENSOR"), &digitChoices));
        n.push_back(param("sensor.diap_min", K::Float, C::Real, "кПа", kSensorSettings, "diap_min", nullptr));
        n.push_back(param("sensor.diap_max", K::Float, C::Real, "кПа", kSensorSettings, "diap_max", nullptr));
        n.push_back(param("sensor.konstr_min", K::Float, C::Real, "кПа", kSensorSettings, "konstr_min", nullptr));
        n.push_back(param("sensor.konstr_max", K::Float, C::Real, "кПа", kSensorSettings, "konstr_max", nullptr));
        n.push_back(param("sensor.konstr_txt", K::Text, C::Text, "", kDesignText, "konstr_txt", nullptr, 0, 32));
        n.push_back(with(param("sensor.sensor_unit", K::Choice, C::Choice, "", kSensorInfo, "sensor_unit", nullptr),
                         &sensorUnits));
        n.push_back(param("sensor.sensor_number", K::Number, C::Pair, "", kSensorInfo, "sensor_number", nullptr));
        // For the accuracy class, max only feeds the range text ("4 characters").
        n.push_back(
            param("sensor.accuracy_class", K::Text, C::Accuracy, "", kSensorInfo, "accuracy_class", nullptr, 0, 4));
        // Trimming: the user zero and factor are the manual trim's; the rest
        // is the calibration the adjustment computes, shown only. Offsets in
        // kPa, as the device keeps them.
        n.push_back(param("trim.shift", K::Float, C::Real, "кПа", kSensorSettings, "SHIFT", nullptr));
        // DIAP is a factor and carries no unit.
        n.push_back(param("trim.diap", K::Float, C::Real, "", kSensorSettings, "DIAP", nullptr));
        // SHIFT_USR and DIAP_USR are checked by trimOf, not typedValue. The user zero's limit
        // depends on the sensor range held.
        n.push_back(param("trim.shift_usr", K::Float, C::Real, "кПа", kUserTrim, "SHIFT_USR", "SHIFT"));
        n.push_back(param("trim.shift_scale", K::Float, C::Real, "кПа", kUserTrim, "SHIFT_SCALE", nullptr));
        // The 0.98..1.02 range shows in the range text. trimOf applies the factor's own check.
        n.push_back(param("trim.diap_usr", K::Float, C::Real, "", kUserTrim, "DIAP_USR", "RANGE", 0.98, 1.02));
        // The ADC settings page.
        n.push_back(param("adc.max", K::Number, C::Pair, "", kAdcSettings, "ADCMAX", "ADC", 0, 4294967295.0));
        n.push_back(param("adc.min", K::Number, C::Pair, "", kAdcSettings, "ADCMIN", "ADC", 0, 4294967295.0));
        n.push_back(with(param("adc.gain", K::Choice, C::Choice, "", kAdcSettings, "ADCGAIN", "ADC"), &GainChoices));
        n.push_back(with(param("adc.rate", K::Choice, C::Choice, "", kAdcSettings, "ADCRATE", "ADC"), &AdcRateChoices));
        n.push_back(
            with(param("adc.ns", K::Choice, C::Choice, "", kAdcSettings, "ADCNS", "ADC"), &AdcAveragingChoices));
        n.push_back(
            saying(param("adc.calib", K::Number, C::Word, "", kAdcSettings, "ADCCALIB", "ADC"),
                   QT_TRANSLATE_NOOP("kve::SettingNames", "Данные числа циклов перед автокалибровкой не удается "
                                                          "представить числом. Проверьте поле ввода.")));
        n.push_back(param("adc.xadc", K::Bits, C::Hex, "", kAdcSettings, "XADC", "ADC"));
        n.push_back(with(param("adc.gain2", K::Choice, C::Choice, "", kAdcSettings, "ADCGAIN2", "ADC"), &GainChoices));
        n.push_back(param("adc.xepwr", K::Bits, C::Hex, "", kXEPWR, "XEPWR", "ADC"));
        // The head check of the polynomial page.
        n.push_back(param("poly.xhchk", K::Bits, C::Hex, "", kXHCHK, "XHCHK", "HEAD_CHECK"));
        // The link: WriteExchangeParams sends the byte order, the reply delay
        // and the address, rate and parity together.
        n.push_back(exchange("link.address", K::Number, C::Word, "", kIdentityArea, "Net_num_new", "EXCHANGE", 1, 247));
        // Speed codes start at kFirstSpeedCode, so both "#N" and the shown code count from there.
        n.push_back(with(exchange("link.baud", K::Choice, C::Choice, "", kIdentityArea, "ser_spd_new", "EXCHANGE"),
                         &BaudRateChoices, kFirstSpeedCode));
        n.push_back(with(exchange("link.parity", K::Choice, C::Choice, "", kIdentityArea, "ser_parity_new", "EXCHANGE"),
                         &parities));
        n.push_back(saying(
            exchange("link.reply_delay", K::Number, C::Word, "мс", kReplyDelay, "DELY", "EXCHANGE", 0, 255),
            QT_TRANSLATE_NOOP("kve::SettingNames", "Вводимое время задержки не получается представить целым числом.")));
        n.push_back(with(param("link.byte_order", K::Choice, C::Choice, "", kSensorSettings, "fltype", "EXCHANGE"),
                         &ByteOrderChoices));
        n.push_back(param("link.wdt", K::Number, C::Word, "", kLinkArea, "wdt", nullptr));
        n.push_back(param("link.init_mode", K::Number, C::Word, "", kInitMode, "INIT", nullptr));
        // Identity data, shown only.
        n.push_back(exchange("identity.model", K::Number, C::Word, "", kIdentityArea, "model_new", nullptr));
        // The serial number spans two registers, hi then lo, which ReadSetting joins with
        // AssemblePair.
        n.push_back(spanning(exchange("identity.serial", K::Number, C::Serial, "", kIdentityArea, "fack_num_new_hi",
                                      nullptr, 0, 4294967295.0),
                             2));
        n.push_back(exchange("identity.hardware", K::Number, C::Word, "", kIdentityArea, "hard_new", nullptr));
        n.push_back(exchange("identity.software", K::Number, C::Word, "", kIdentityArea, "soft_new", nullptr));
        // The date spans three registers: day, month, and the year counted from 2000.
        n.push_back(spanning(exchange("identity.date", K::Text, C::Date, "", kIdentityArea, "day_new", nullptr), 3));
        n.push_back(param("identity.checksum", K::Bits, C::Hex, "", kChecksum, "checksum", nullptr));
        n.push_back(param("identity.pgmcsacnt1", K::Bits, C::Hex, "", kChecksum, "pgmcsacnt1", nullptr));
        // Metran compatibility.
        n.push_back(
            saying(param("metran.msenstype", K::Number, C::Word, "", kMetran, "msenstype", "METRAN"),
                   QT_TRANSLATE_NOOP("kve::SettingNames", "Исполнение по типу сенсора не получается представить целым "
                                                          "числом от 0 до 65535.")));
        n.push_back(
            with(param("metran.mox", K::Choice, C::Choice, "", kMetran, "mox", "METRAN"), &MetranDestinationChoices));
        n.push_back(
            with(param("metran.mcl", K::Choice, C::Choice, "", kMetran, "mcl", "METRAN"), &MetranClimateChoices));
        n.push_back(
            with(param("metran.mdest", K::Choice, C::Choice, "", kMetran, "mdest", "METRAN"), &MetranExecutionChoices));
        // Accuracy is typed in percent and kept in hundredths; the upper limit is kMostAccurate
        // divided by 100.
        n.push_back(saying(
            param("metran.mprecis", K::Float, C::Hundredths, "%", kMetran, "mprecis", "METRAN", 0,
                  kMostAccurate / 100.0),
            QT_TRANSLATE_NOOP("kve::SettingNames", "Точность не удается представить числом. Проверьте поле ввода.")));
        n.push_back(
            saying(param("metran.mmat", K::Number, C::Word, "", kMetran, "mmat", "METRAN", 0, kLastMaterialCode),
                   QT_TRANSLATE_NOOP("kve::SettingNames", "Код материала не получается представить целым числом.")));
        n.push_back(param("metran.mdat", K::Text, C::Text, "", kMetran, "mdat", "METRAN", 0, kMetranTextLength));
        // The user registers 0xFFF8..0xFFFF.
        static const char* const kUserNames[] = {"user.reg0", "user.reg1", "user.reg2", "user.reg3",
                                                 "user.reg4", "user.reg5", "user.reg6", "user.reg7"};
        // Eight names on the one array field USR_REG_HOLD, each tied to its own element by
        // element().
        for (uint16_t i = 0; i < 8; ++i)
            n.push_back(element(
                param(kUserNames[i], K::Bits, C::ListWord, "", kUserRegisters, "USR_REG_HOLD", "USER_REGISTERS"), i));
        // The live measurement.
        n.push_back(measured("measure.value", K::Float, C::Checked, "", "PIZMF"));
        n.push_back(measured("measure.relative", K::Float, C::Relative, "%", "relative"));
        n.push_back(measured("measure.izmerr", K::Bits, C::Hex, "", "IZMERR"));
        n.push_back(measured("measure.statp", K::Bits, C::Hex, "", "STATP"));
        n.push_back(measured("measure.btn", K::Bits, C::Hex, "", "BTN"));
        n.push_back(measured("measure.temperature", K::Float, C::Checked, "°C", "TIZMF"));
        return n;
    }();
    return names;
}

template <class Record>
const RegisterField<Record>* fieldOf(const RegisterBlock<Record>& block, const char* name)
{
    // A linear search by name, giving null for an unknown one. Callers dereference the result, so
    // every table entry's field must name a field of its block.
    for (const RegisterField<Record>& field : block.fields)
        if (std::string_view(field.name) == name)
            return &field;
    return nullptr;
}

// The raw value of a one- or two-register field, whatever its member's type.
template <class Record>
double rawOf(const RegisterField<Record>& field, const Record& record, uint16_t index)
{
    // field.member is a variant of member pointers, and the lambda is instantiated for each type.
    // A checked float gives its value even when marked bad, and a word array gives the element at
    // index, or 0 past its end.
    return std::visit(
        [&](auto m) -> double {
            const auto& value = record.*m;
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, CheckedFloat>)
                return value.value;
            else if constexpr (std::is_arithmetic_v<T>)
                return double(value);
            else
                return index < value.size() ? double(value[index]) : 0.0;
        },
        field.member);
}

template <class Record>
void putRaw(const RegisterField<Record>& field, Record& record, uint16_t index, double raw)
{
    // Floats take the value as float. Integer members go through int64_t, so 12.7 becomes 12. A
    // word array changes only an element within its bounds.
    std::visit(
        [&](auto m) {
            auto& value = record.*m;
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, CheckedFloat>)
                value.value = float(raw);
            else if constexpr (std::is_same_v<T, float>)
                value = float(raw);
            else if constexpr (std::is_arithmetic_v<T>)
                value = static_cast<T>(static_cast<int64_t>(raw));
            else if (index < value.size())
                value[index] = static_cast<uint16_t>(raw);
        },
        field.member);
}

// The word-array sizes this file reads as raw words: 2, 8 and 16.
template <class T>
constexpr bool kWordArray = (std::is_same_v<T, std::array<uint16_t, 2>>) || (std::is_same_v<T, std::array<uint16_t, 8>>)
                            || (std::is_same_v<T, std::array<uint16_t, 16>>);

// The words of a word-array field, writable when record is; empty for any other field.
template <class Record, class Held>
auto wordsOf(const RegisterField<Record>& field, Held& record)
{
    using Span = std::span<std::conditional_t<std::is_const_v<Held>, const uint16_t, uint16_t>>;
    // A span over the array when the member is one of those word arrays, otherwise an empty span.
    // It is writable only through a non-const record.
    return std::visit(
        [&](auto m) -> Span {
            auto& value = record.*m;
            if constexpr (kWordArray<std::remove_cvref_t<decltype(value)>>)
                return value;
            else
                return {};
        },
        field.member);
}

double rawOf(const SettingName& n, const DeviceImage& image)
{
    // The block pointer that is set chooses the record: params first, then the exchange group as
    // read, else the live measurement.
    if (n.params)
        return rawOf(*fieldOf(*n.params, n.field), image.params, n.index);
    if (n.exchange)
        return rawOf(*fieldOf(*n.exchange, n.field), image.params.exchange, n.index);
    return rawOf(*fieldOf(*n.measurement, n.field), image.params.measurement, n.index);
}

// The exchange group is kept as read and as to be written; the write sends
// the second, DELY through the image's reply delay.
void putRaw(const SettingName& n, DeviceImage& image, double raw)
{
    // Measured names match neither branch, so they take nothing.
    if (n.params) {
        putRaw(*fieldOf(*n.params, n.field), image.params, n.index, raw);
    } else if (n.exchange) {
        const RegisterField<ExchangeGroup>& field = *fieldOf(*n.exchange, n.field);
        putRaw(field, image.params.exchange, n.index, raw);
        putRaw(field, image.params.exchangeToWrite, n.index, raw);
        if (n.exchange == &fields::kReplyDelay)
            image.replyDelay = static_cast<uint16_t>(raw);
    }
}

std::string shortest(double value)
{
    // std::to_chars without a precision gives the shortest text that reads back to the same
    // double: 0.1 gives "0.1", and 12 gives "12".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string shortestFloat(float value)
{
    // The float overload finds the shortest text for the float itself: 1.1f gives "1.1", not
    // 1.100000023841858.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string twoDigits(unsigned value)
{
    // 5 gives "05", and 12 gives "12".
    return (value < 10 ? "0" : "") + FormatUnsigned(value);
}

QString trimmedRight(QString text)
{
    // Only trailing blanks go; leading blanks in a text stay.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

std::string_view strip(std::string_view text)
{
    // Only spaces and tabs are stripped, at both ends.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

QString named(const SettingName& n, const QString& detail)
{
    // A refusal starts with the setting's name, as "sensor.ns: ...".
    return QString::fromLatin1(n.name) + QStringLiteral(": ") + detail;
}

QString notANumber(const SettingName& n, std::string_view text, bool integer)
{
    // A name with its own message uses it, translated in this file's context.
    if (*n.notNumber)
        return named(n, QCoreApplication::translate("kve::SettingNames", n.notNumber));
    const QString typed = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Otherwise the typed text is quoted, and integer codecs get the "not an integer" wording.
    return named(n, integer ? QCoreApplication::translate("kve::SettingNames", "«%1» не целое число.").arg(typed)
                            : QCoreApplication::translate("kve::SettingNames", "«%1» не число.").arg(typed));
}

QString outOfRange(const SettingName& n, const std::string& min, const std::string& max)
{
    QString unit = QString::fromUtf8(n.unit);
    // When the name has a unit, it follows the upper limit after a blank.
    return named(n, QCoreApplication::translate("kve::SettingNames", "допустимо от %1 до %2%3.")
                        .arg(QString::fromStdString(min), QString::fromStdString(max),
                             unit.isEmpty() ? QString() : QStringLiteral(" ") + unit));
}

// The number typed, without the name's unit after it.
std::string_view withoutUnit(const SettingName& n, std::string_view text)
{
    text = strip(text);
    const std::string_view unit(n.unit);
    // "12.5 кПа" and "12.5кПа" both give "12.5". A text that is only the unit is left as it is, so
    // it then fails as not a number.
    if (!unit.empty() && text.size() > unit.size() && text.substr(text.size() - unit.size()) == unit)
        text = strip(text.substr(0, text.size() - unit.size()));
    return text;
}

// An integer in decimal or, after 0x, in hexadecimal.
std::optional<double> integerOf(std::string_view text)
{
    // "0x1F" reads as 31, while a bare "0x" goes to the decimal reading. Both readings take up to
    // 0xFFFFFFFF; the name's own range is checked later.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const Parsed<uint32_t> hex = ParseFieldHex(text, 0xFFFFFFFFu);
        return hex.failed ? std::nullopt : std::optional<double>(hex.value);
    }
    const Parsed<uint32_t> number = ParseFieldUnsigned(text, 0xFFFFFFFFu);
    return number.failed ? std::nullopt : std::optional<double>(number.value);
}

// A choice: its entry's text, or "#CODE". A bare number is an entry's text
// only: the gains' entries are numbers too ("4" is the gain 4, code 2).
std::optional<uint16_t> choiceOf(const SettingName& n, std::string_view typed)
{
    const QStringList entries = n.choices();
    const QString text = QString::fromUtf8(typed.data(), qsizetype(typed.size()));
    // Entries are compared trimmed and the first match wins. The code is firstCode plus the
    // entry's position.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].trimmed() == text)
            return uint16_t(n.firstCode + i);
    // Otherwise only "#N" is taken, with N within firstCode..firstCode+entries-1. With three
    // entries from 0, "#2" is taken and "#3" refused.
    if (typed.size() < 2 || typed.front() != '#')
        return std::nullopt;
    const std::string_view code = typed.substr(1);
    const Parsed<uint32_t> number = ParseFieldUnsigned(code, kWordMax);
    if (number.failed || number.value < n.firstCode || number.value >= n.firstCode + unsigned(entries.size()))
        return std::nullopt;
    return uint16_t(number.value);
}

// The characters that Windows-1251 cannot carry, or the text is too long.
QString textRefusal(const SettingName& n, const QString& text)
{
    const QList<uint> characters = text.toUcs4();
    // Code points, not UTF-16 units, are counted against max.
    if (characters.size() > qsizetype(n.max))
        return named(n, QCoreApplication::translate("kve::SettingNames", "не более %1 символов, а введено %2.")
                            .arg(int(n.max))
                            .arg(characters.size()));
    for (const uint c : characters) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        // A typed '?' is let through by its value, because its own encoding is "?" too.
        if (c != U'?' && toCp1251(one) == "?")
            return named(n, QCoreApplication::translate("kve::SettingNames",
                                                        "символ «%1» нельзя записать в кодировке Windows-1251.")
                                .arg(one));
    }
    return {};
}

bool isUserZero(const SettingName& n)
{
    // Trim names are told apart by their register field, not by their setting name.
    return std::string_view(n.field) == "SHIFT_USR";
}

bool isTrim(const SettingName& n)
{
    return isUserZero(n) || std::string_view(n.field) == "DIAP_USR";
}

// The window's own reading of the manual trim fields, typed in kPa: the user
// zero within 30 % of the sensor range of held, the factor within 2 % of 1.
Gathered<TrimInput> trimOf(const SettingName& n, const std::string& typed, const DeviceParams& held)
{
    constexpr int kKpa = 2;
    const bool zero = isUserZero(n);
    // The field not being set gets a neutral value (a user zero of 0, a factor of 1), so only the
    // typed one can be refused.
    return ParseTrimFields(TrimFields{kKpa, zero ? typed : std::string("0"), zero ? std::string("1") : typed}, held);
}

// The raw register value of a typed number; the reason when there is none.
struct Typed
{
    double raw = 0;
    // Empty when the text is taken.
    QString reason;
};

Typed typedValue(const SettingName& n, std::string_view input)
{
    const std::string_view text = withoutUnit(n, input);
    switch (n.codec) {
    case C::Word:
    case C::Pair:
    case C::Hex:
    case C::ListWord: {
        // Bits names state their range in hexadecimal in a refusal.
        const bool hex = n.kind == K::Bits;
        const std::optional<double> value = integerOf(text);
        if (!value)
            return {0, notANumber(n, text, true)};
        // Only a real range (max above min) is checked, so Pair names made by param, with 0..0,
        // take any 32-bit value.
        if (n.max > n.min && (*value < n.min || *value > n.max))
            return {0, hex ? outOfRange(n, "0x" + FormatHex(uint32_t(n.min)), "0x" + FormatHex(uint32_t(n.max)))
                           : outOfRange(n, shortest(n.min), shortest(n.max))};
        return {*value, {}};
    }
    case C::Real:
    case C::Share:
    case C::Tenths:
    case C::Hundredths: {
        const Parsed<float> value = ParseFieldFloat(text);
        if (value.failed)
            return {0, notANumber(n, text, false)};
        // The same rule applies as for integers: a name with a 0..0 range, such as a Real one,
        // takes any number.
        if (n.max > n.min && (value.value < n.min || value.value > n.max))
            return {0, outOfRange(n, shortest(n.min), shortest(n.max))};
        // The range check has already kept a share within 0..max, so ShareOfPercent only converts
        // it: 12.5 gives 8191.
        if (n.codec == C::Share)
            return {double(ShareOfPercent(value.value, float(n.max))), {}};
        // Seconds become tenths, rounded: 2.5 gives 25.
        if (n.codec == C::Tenths)
            return {std::round(double(value.value) * 10.0), {}};
        // The accuracy is converted from the text itself, not from the parsed float.
        if (n.codec == C::Hundredths)
            return {double(MetranAccuracyFromText(QString::fromUtf8(text.data(), qsizetype(text.size())))), {}};
        return {double(value.value), {}};
    }
    case C::Choice: {
        const std::optional<uint16_t> code = choiceOf(n, text);
        // The refusal lists every entry with its code, as SettingRangeText gives them.
        if (!code)
            return {0,
                    named(n, QCoreApplication::translate("kve::SettingNames", "«%1» нет в списке (или код как #N): %2.")
                                 .arg(QString::fromUtf8(text.data(), qsizetype(text.size())),
                                      QString::fromStdString(SettingRangeText(n))))};
        return {double(*code), {}};
    }
    // Codecs not handled above give 0 and no reason.
    default:
        return {0, {}};
    }
}

} // namespace

const char* SettingKindName(SettingKind kind)
{
    switch (kind) {
    case K::Number:
        return "number";
    case K::Float:
        return "float";
    case K::Text:
        return "text";
    case K::Choice:
        return "choice";
    case K::Bits:
        return "bits";
    }
    // Reached only for a value outside the enum.
    return "";
}

std::span<const SettingName> SettingNames()
{
    return table();
}

const SettingName* FindSettingName(std::string_view name)
{
    // An exact, case-sensitive match; null for an unknown name.
    for (const SettingName& n : table())
        if (name == n.name)
            return &n;
    return nullptr;
}

std::string SettingRangeText(const SettingName& n)
{
    switch (n.codec) {
    case C::Choice: {
        std::string text;
        const QStringList entries = n.choices();
        for (qsizetype i = 0; i < entries.size(); ++i)
            text += (i ? ", " : "") + FormatUnsigned(unsigned(n.firstCode + i)) + '='
                    + entries[i].trimmed().toStdString();
        return text;
    }
    case C::Text:
    case C::Accuracy:
        // Text names state their character limit.
        return FormatUnsigned(unsigned(n.max)) + " characters";
    case C::Hex:
    case C::ListWord:
        return "0x0000..0xFFFF";
    case C::Real:
        // The user zero's limit depends on the device's range, so it is stated in words. Other
        // Real names fall through and, with 0..0, give no range.
        if (isUserZero(n))
            return "within 30 % of the sensor range";
        [[fallthrough]];
    case C::Word:
    case C::Pair:
    case C::Serial:
    case C::Share:
    case C::Tenths:
    case C::Hundredths:
        // Empty when there is no range.
        return n.max > n.min ? shortest(n.min) + ".." + shortest(n.max) : std::string();
    default:
        return {};
    }
}

SettingValue ReadSetting(const SettingName& n, const DeviceImage& image)
{
    SettingValue v;
    v.kind = n.kind;
    v.unit = QString::fromUtf8(n.unit);
    const ExchangeGroup& g = image.params.exchange;
    switch (n.codec) {
    case C::Word:
    case C::Pair:
        v.number = rawOf(n, image);
        v.shown = shortest(v.number);
        break;
    case C::Hex:
    case C::ListWord:
        v.number = rawOf(n, image);
        v.shown = "0x" + FormatHex4(uint16_t(v.number));
        break;
    case C::Real:
        v.number = rawOf(n, image);
        v.shown = shortestFloat(float(v.number));
        break;
    case C::Share:
        // The number is rounded to two decimals: raw 8191 gives 12.4987, so 12.5, shown as
        // "12.50".
        v.number = std::round(rawOf(n, image) * 100.0 / 65535.0 * 100.0) / 100.0;
        v.shown = QString::fromStdString(FormatFixed2(rawOf(n, image) * 100.0 / 65535.0)).trimmed().toStdString();
        break;
    case C::Tenths:
        // 25 gives 2.5 s.
        v.number = rawOf(n, image) / 10.0;
        v.shown = shortest(v.number);
        break;
    case C::Hundredths:
        v.number = rawOf(n, image) / 100.0;
        v.shown = QString::fromStdString(FormatFixed2(v.number)).trimmed().toStdString();
        break;
    case C::Relative:
        // Relative counts in 65536ths: 32768 gives 50 %.
        v.number = rawOf(n, image) * 100.0 / 65536.0;
        v.shown = QString::fromStdString(FormatFixed2(v.number)).trimmed().toStdString();
        break;
    case C::Checked: {
        const MeasurementRecord& m = image.params.measurement;
        // PIZMF reads the measured value, and any other Checked name reads TIZMF.
        const CheckedFloat value = std::string_view(n.field) == "PIZMF" ? m.PIZMF : m.TIZMF;
        // A bad value keeps its number but is marked invalid and shown as the error text.
        v.valid = !value.bad;
        v.number = value.value;
        v.shown = v.valid ? shortestFloat(value.value)
                          : QCoreApplication::translate("kve::SettingNames", "<ошибка>").toStdString();
        if (std::string_view(n.field) == "PIZMF")
            v.unit = QString::fromUtf8(MeasurementUnitText(UnitCodeOfStatp(m.STATP)));
        break;
    }
    case C::Text: {
        const RegisterField<DeviceParams>& field = *fieldOf(*n.params, n.field);
        // Decoded from the field's words, with trailing blanks dropped.
        v.text = trimmedRight(DecodeRegisterText(wordsOf(field, image.params)));
        v.shown = v.text.toStdString();
        break;
    }
    case C::Accuracy:
        v.text = DecodeAccuracyClass(image.params.accuracyClass);
        v.shown = v.text.toStdString();
        break;
    case C::Choice: {
        v.number = rawOf(n, image);
        const QStringList entries = n.choices();
        // A code below firstCode or past the list has no text and is shown as "#code".
        const double at = v.number - n.firstCode;
        if (at >= 0 && at < double(entries.size()))
            v.text = entries[qsizetype(at)].trimmed();
        v.shown = v.text.isEmpty() ? "#" + shortest(v.number) : v.text.toStdString();
        break;
    }
    case C::Serial:
        v.number = AssemblePair(g.fack_num_new_hi, g.fack_num_new_lo);
        v.shown = shortest(v.number);
        break;
    case C::Date:
        // The device counts years from 2000.
        v.text = QString::fromStdString(twoDigits(g.day_new) + "." + twoDigits(g.month_new) + "."
                                        + FormatUnsigned(2000u + g.year_new));
        v.shown = v.text.toStdString();
        break;
    }
    return v;
}

std::string SettingValueLine(const SettingValue& value)
{
    // Choices and invalid values are shown without the unit.
    if (value.unit.isEmpty() || !value.valid || value.kind == K::Choice)
        return value.shown;
    return value.shown + ' ' + value.unit.toStdString();
}

RegisterWindow WindowOf(const SettingName& n)
{
    auto window = [&](const auto& block) {
        const auto& field = *fieldOf(block, n.field);
        // Serial and Date span more registers than their first field, and their count comes from
        // spanning().
        const uint16_t count = (n.codec == C::Serial || n.codec == C::Date) ? n.index : field.registers();
        // The absolute register is the block's start plus the field's offset.
        return RegisterWindow{uint16_t(block.start + field.offset), count};
    };
    if (n.params)
        return window(*n.params);
    if (n.exchange)
        return window(*n.exchange);
    return window(*n.measurement);
}

ExchangeStatus ReadSettings(DeviceContext& device, DeviceImage& image, std::span<const SettingName* const> names,
                            uint16_t& exception)
{
    exception = 0;
    // Per block, in the order the names came: the registers from the first to
    // the last wanted.
    struct Read
    {
        const void* block;
        unsigned first;
        unsigned end; // the user registers end at 65536
        const SettingName* name;
    };
    std::vector<Read> reads;
    for (const SettingName* n : names) {
        // Blocks are told apart by address, so all names of one block share one read.
        const void* block = n->params     ? static_cast<const void*>(n->params)
                            : n->exchange ? static_cast<const void*>(n->exchange)
                                          : static_cast<const void*>(n->measurement);
        const RegisterWindow w = WindowOf(*n);
        auto same = std::find_if(reads.begin(), reads.end(), [&](const Read& r) { return r.block == block; });
        if (same == reads.end()) {
            // The first name seen for a block decides how that block is read and decoded.
            reads.push_back({block, w.first, unsigned(w.first) + w.count, n});
        } else {
            // The window widens to cover every name: fields at 10 (one register) and 14 (two) give
            // one read of 10..15, six registers, with 11..13 read as well.
            same->first = std::min<unsigned>(same->first, w.first);
            same->end = std::max(same->end, unsigned(w.first) + w.count);
        }
    }
    DeviceParams& params = device.params;
    for (const Read& r : reads) {
        // The measurement is read whole by ReadMeasurement into device.params, then copied into
        // the image.
        if (r.name->measurement) {
            const ExchangeStatus status = ReadMeasurement(device, MeasurementBlock::Live, exception);
            // A failure with status 0 but a device exception gives kDeviceException.
            if (!readSucceeded(status, exception))
                return status != 0 ? status : kDeviceException;
            image.params.measurement = params.measurement;
            continue;
        }
        std::vector<uint16_t> words(r.end - r.first);
        const auto first = static_cast<uint16_t>(r.first);
        const ExchangeStatus status = device.transport.ReadRegisters(first, uint8_t(words.size()), words.data(),
                                                                     exception);
        // The first failure returns at once; blocks read before it are already decoded into the
        // image.
        if (!readSucceeded(status, exception))
            return status != 0 ? status : kDeviceException;
        const std::span<const uint16_t> got(words);
        if (r.name->params)
            DecodeRegisters(*r.name->params, first, got, image.params);
        else
            DecodeRegisters(*r.name->exchange, first, got, image.params.exchange);
    }
    // 0 when every read succeeded.
    return 0;
}

QString CheckSettingText(const SettingName& n, std::string_view text)
{
    // Read-only names are refused before their text is looked at.
    if (!n.writable())
        return named(n, QCoreApplication::translate("kve::SettingNames", "только для чтения."));
    if (n.codec == C::Text)
        return textRefusal(n, QString::fromUtf8(text.data(), qsizetype(text.size())));
    if (isTrim(n)) {
        // The factor does not depend on the device's values; the user zero's
        // limit does, and waits for PutSetting.
        DeviceParams anyRange;
        // With diap_max at the float maximum, the user zero's 30 % limit cannot refuse anything
        // here. The factor's check does not use the range.
        anyRange.diap_max = isUserZero(n) ? std::numeric_limits<float>::max() : 1.0f;
        const Gathered<TrimInput> trim = trimOf(n, std::string(withoutUnit(n, text)), anyRange);
        return trim.ok() ? QString() : named(n, trim.error);
    }
    Typed typed = typedValue(n, text);
    // A typed address that passes the range check is still checked by NewAddressError.
    if (typed.reason.isEmpty() && n.exchange == &fields::kIdentityArea && std::string_view(n.field) == "Net_num_new")
        if (const QString error = NewAddressError(uint16_t(typed.raw)); !error.isEmpty())
            typed.reason = named(n, error);
    return typed.reason;
}

QString PutSetting(const SettingName& n, std::string_view text, DeviceImage& image)
{
    if (QString reason = CheckSettingText(n, text); !reason.isEmpty())
        return reason;
    // The text is encoded straight into the field's words. CheckSettingText has already refused
    // text that is too long or that Windows-1251 cannot carry.
    if (n.codec == C::Text) {
        EncodeRegisterText(QString::fromUtf8(text.data(), qsizetype(text.size())),
                           wordsOf(*fieldOf(*n.params, n.field), image.params));
        return {};
    }
    if (isTrim(n)) {
        // The user zero is now checked against the image's own sensor range, so a value
        // CheckSettingText passed can still be refused here.
        const Gathered<TrimInput> trim = trimOf(n, std::string(withoutUnit(n, text)), image.params);
        if (!trim.ok())
            return named(n, trim.error);
        // The value stored is the one the trim parser gives, not the typed text.
        putRaw(n, image, isUserZero(n) ? trim.value.SHIFT_USR : trim.value.DIAP_USR);
        return {};
    }
    // typedValue runs a second time. Its reason is empty because CheckSettingText passed the same
    // text.
    putRaw(n, image, typedValue(n, text).raw);
    return {};
}

std::vector<std::string> SectionsToRead(const std::vector<std::string>& written)
{
    auto has = [&](const char* section) { return std::find(written.begin(), written.end(), section) != written.end(); };
    std::vector<std::string> sections;
    // Sections come out in DumpGroups order, not in the order they were written.
    for (const DumpGroup& group : DumpGroups()) {
        const std::string name = group.section;
        // The user zero is checked against the sensor range; the link write
        // sends the byte order along, and the device's INIT mode decides
        // where it answers afterwards.
        const bool needed = has(group.section) || (name == "SENSOR" && has("SHIFT"))
                            || ((name == "FLOAT_TYPE" || name == "INIT_MODE") && has("EXCHANGE"));
        if (needed)
            sections.push_back(name);
    }
    return sections;
}

QString SectionWriteRefusal(const std::string& section, const DeviceImage& image)
{
    // SHIFT and RANGE refuse values the device must not hold; any other section gives no refusal
    // here.
    if (section == "SHIFT")
        return TrimWriteRefusal(image.params, TrimGroup::Shift);
    if (section == "RANGE")
        return TrimWriteRefusal(image.params, TrimGroup::Range);
    return {};
}

} // namespace kve
