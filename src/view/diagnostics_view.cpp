// SPDX-License-Identifier: MIT
#include "view/diagnostics_view.h"

#include "view/numeric.h"
#include "view/text_tables.h"
#include "view/units.h"

#include <QCoreApplication>
#include <cmath>

namespace kve {
namespace {

// Multiplies by the reciprocal of 2^24 - 1, so code 0 gives 0 and 0xFFFFFF gives 1.0. 0x800000
// gives about 0.50000003. A code wider than 24 bits gives more than 1.
double shareOfFullScale(uint32_t code)
{
    return code * (1.0 / kAdcFullScale);
}

// The percent text multiplies the share by 100 before formatting. For example, 0x800000 becomes
// 50.000003 and is shown as "50.00%". Minimum, maximum and spread come from the tracking as it was
// passed in, not from this code.
AdcChannelView channelView(uint32_t code, const CodeTracking& tracking)
{
    return {FormatHexGrouped(code), FormatFixed2(shareOfFullScale(code) * 100.0) + "%",
            FormatHexGrouped(tracking.minimum), FormatHexGrouped(tracking.maximum), FormatHexGrouped(tracking.spread)};
}

// One mask of a status word paired with its untranslated text. translated() looks the text up
// under the same context that QT_TRANSLATE_NOOP marked.
struct BitText
{
    uint16_t mask;
    const char* text;
};

// Bits 9-15 of the error word have no text.
constexpr BitText kProcessingErrors[] = {
    {0x0001, QT_TRANSLATE_NOOP("kve::DiagnosticsView", "АЦП не ответил ")},
    {0x0002, QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Ниже диапазона ")},
    {0x0004, QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Выше диапазона ")},
    {0x0008, "EEPROM Err "},
    {0x0010, QT_TRANSLATE_NOOP("kve::DiagnosticsView", "АЦП  Err ")},
    {0x0020, QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Питание вне допуска ")},
    {0x0040, QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Ошибка в вычислениях ")},
    {0x0080, QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Не прочитался параметр из памяти сенсора ")},
    {0x0100, QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Контр. сумма программной памяти ")},
};

// When none of these three bits is set, the state hint adds its "no processing" text in place of
// any stage text.
constexpr uint16_t kProcessingStages = 0x00E0; // bits 7-5
constexpr BitText kProcessingStageTexts[] = {
    {0x0080, QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Демпфирование ")},
    {0x0040, QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Корнеизвлечение ")},
    {0x0020, QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Коррекция ")},
};

// The state hint names units 0-10 only; 11 (millibar) adds nothing.
constexpr unsigned kLastUnitInStateHint = 10;

// Adds a leading zero to a one-character text: 7 gives "07", while 12 and 123 stay as they are.
std::string twoDigits(unsigned value)
{
    std::string text = FormatUnsigned(value);
    return text.size() < 2 ? "0" + text : text;
}

// The stamp that starts every log line: 9, 5 and 3 give "09:05:03".
std::string clock(const LogTime& time)
{
    return twoDigits(time.hour) + ':' + twoDigits(time.minute) + ':' + twoDigits(time.second);
}

// The hints in the window's language; the tables hold the Russian texts.
std::string translated(const char* text)
{
    // When no translation for the window's language is loaded, Qt returns the Russian source text
    // unchanged.
    return QCoreApplication::translate("kve::DiagnosticsView", text).toStdString();
}

// Reads the 32 bits as two's complement, so 0xFFFFFFFF logs as -1 and 0x80000000 logs as
// -2147483648.
std::string signedDecimal(uint32_t code)
{
    return std::to_string(static_cast<int32_t>(code));
}

} // namespace

// Because minimum starts at 0xFFFFFFFF and maximum at 0, the first code sets both and spread is 0.
// Codes 0x100 and then 0x180 leave minimum 0x100, maximum 0x180 and spread 0x80.
void CodeTracking::track(uint32_t code)
{
    if (code > maximum)
        maximum = code;
    if (code < minimum)
        minimum = code;
    spread = maximum - minimum;
}

// Only A1 and A2 are tracked; the fifth code and the supply word are not.
void AdcTracking::track(const AdcCodes& codes)
{
    a1.track(codes.A1);
    a2.track(codes.A2);
}

int AdcBarWidth(uint32_t code, int frameWidth)
{
    // A frame of 200 pixels and code 0x800000 give floor(100.000006) = 100. A share above 1 would
    // exceed the frame, so the next line caps it.
    const double width = std::floor(shareOfFullScale(code) * frameWidth);
    return width >= frameWidth ? frameWidth : static_cast<int>(width);
}

// Bits 5-15 add nothing to the hint.
std::string AdcErrorHint(uint16_t aerr)
{
    std::string hint = translated(QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Код ошибки АЦП"));
    if (aerr & 0x0001)
        hint += translated(QT_TRANSLATE_NOOP("kve::DiagnosticsView", " АЦП не ответил"));
    if (aerr & 0x001E)
        hint += translated(QT_TRANSLATE_NOOP("kve::DiagnosticsView", " АЦП не ответил"));
    return hint;
}

// The caller tracks the codes before calling if the current reading should appear in the minimum
// and maximum.
AdcCodesView ViewAdcCodes(const AdcCodes& codes, const AdcTracking& tracking)
{
    AdcCodesView view;
    view.a1 = channelView(codes.A1, tracking.a1);
    view.a2 = channelView(codes.A2, tracking.a2);
    view.fifth = FormatHexGrouped(codes.fifth);
    view.supply = FormatHexGrouped(codes.supply);
    view.error = FormatUnsigned(codes.AERR);
    view.errorHint = AdcErrorHint(codes.AERR);
    return view;
}

// For example, 0x0005 gives a blank followed by the texts of bits 0 and 2, each of which ends in
// its own blank. A word with only bits 9-15 set gives just the blank.
std::string ProcessingErrorHint(uint16_t exerr)
{
    if (exerr == 0)
        return translated(QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Код ошибки в измерении"));
    std::string hint = " ";
    for (const BitText& bit : kProcessingErrors)
        if (exerr & bit.mask)
            hint += translated(bit.text);
    return hint;
}

std::string ProcessingStateHint(uint16_t statp)
{
    std::string hint = translated(QT_TRANSLATE_NOOP("kve::DiagnosticsView", " Плав. число: "));
    // The top two bits, 0-3, are the byte-order code. For example, statp 0x4000 gives code 1.
    hint += FloatByteOrderText(FloatByteOrderFromCode(statp >> 14));
    hint += ' ';
    const unsigned unit = UnitCodeOfStatp(statp);
    if (unit <= kLastUnitInStateHint) {
        hint += translated(QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Единицы: "));
        hint += MeasurementUnitText(unit);
        hint += ' ';
    }
    if ((statp & kProcessingStages) == 0)
        hint += translated(QT_TRANSLATE_NOOP("kve::DiagnosticsView", "Обработки нет"));
    // Stages are appended in table order, bit 7 first. For example, 0x00A0 lists the texts for
    // bits 7 and 5.
    for (const BitText& stage : kProcessingStageTexts)
        if (statp & stage.mask)
            hint += translated(stage.text);
    return hint;
}

// Each float is shown with four decimals, CPUTF with none, and EXERR and STATP as four hex digits.
// The unit text is taken from the STATP word.
ProcessingView ViewProcessingValues(const ProcessingValues& values)
{
    ProcessingView view;
    view.IZMPsenskpa = FormatFixed4(values.IZMPsenskpa.value);
    view.IZMPsensun = FormatFixed4(values.IZMPsensun.value);
    view.IZMPavr = FormatFixed4(values.IZMPavr.value);
    view.IZMPsd = FormatFixed4(values.IZMPsd.value);
    view.IZMPcutoff = FormatFixed4(values.IZMPcutoff.value);
    view.IZMPsqr = FormatFixed4(values.IZMPsqr.value);
    view.IZMTF = FormatFixed4(values.IZMTF.value);
    view.CPUTF = FormatFixed0(values.CPUTF.value);
    view.EXERR = FormatHex4(values.EXERR);
    view.STATP = FormatHex4(values.STATP);
    view.unit = MeasurementUnitText(UnitCodeOfStatp(values.STATP));
    view.errorHint = ProcessingErrorHint(values.EXERR);
    view.stateHint = ProcessingStateHint(values.STATP);
    return view;
}

// Ends in CR LF so each call appends one complete line to the log.
std::string AdcLogLine(const AdcCodes& codes, const LogTime& time)
{
    std::string line = clock(time);
    line += "  A1=" + signedDecimal(codes.A1);
    line += "  A2=" + signedDecimal(codes.A2);
    line += "  A3=" + signedDecimal(codes.A3);
    line += " A4=" + signedDecimal(codes.A4);
    line += " AERR=" + HexRight(codes.AERR, 4);
    line += "    \r\n";
    return line;
}

std::string ProcessingLogLine(const ProcessingValues& values, const LogTime& time)
{
    struct Logged
    {
        const char* name;
        float value;
    };
    // CPUTF has never been logged; its place holds a zero.
    const Logged logged[] = {
        {"IZMPsenskpa", values.IZMPsenskpa.value},
        {"IZMPsensun", values.IZMPsensun.value},
        {"IZMPavr", values.IZMPavr.value},
        {"IZMPsd", values.IZMPsd.value},
        {"IZMPcutoff", values.IZMPcutoff.value},
        {"IZMPsqr", values.IZMPsqr.value},
        {"IZMTF", values.IZMTF.value},
        {"dumm", 0.0f},
    };
    // The array's order fixes the column order; each value is right-aligned in 11 characters with
    // 4 decimals.
    std::string line = clock(time);
    for (const Logged& value : logged)
        line += std::string("  ") + value.name + '=' + FixedRight(value.value, 4, 11);
    line += "  EXERR=" + HexRight(values.EXERR, 4);
    line += "  STATP=" + HexRight(values.STATP, 4);
    line += "  \r\n";
    return line;
}

} // namespace kve
