// SPDX-License-Identifier: MIT
// The diagnostics pages' reading of the ADC and processing blocks: codes and
// their bars, the running minimum and maximum, the hints of the error and
// state words, and the two log lines, without a window.
#include "view/diagnostics_view.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace kve;

namespace {

constexpr int kBarFrame = 401; // the width of the bars' frames on the page

// Sets only A1 and A2; the tests set by hand every other field they read.
AdcCodes codes(uint32_t a1, uint32_t a2 = 0)
{
    AdcCodes c;
    c.A1 = a1;
    c.A2 = a2;
    return c;
}

// Sets the C locale to Russian for its lifetime, where it is installed.
class RussianLocale
{
public:
    // If ru_RU.UTF-8 is not installed, setlocale fails and the log test below runs in the C
    // locale.
    RussianLocale() { std::setlocale(LC_ALL, "ru_RU.UTF-8"); }
    ~RussianLocale() { std::setlocale(LC_ALL, "C"); }
};

} // namespace

TEST(AdcCodesView, CodeShareAndBar)
{
    struct Row
    {
        const char* what;
        uint32_t code;
        const char* text;
        const char* share;
        int bar;
    };
    // A code wider than four hex digits shows its low four zero-padded behind " ' ", and a shorter
    // one is shown bare. The share is the code over 0xFFFFFF with two decimals, with a blank
    // before % when one digit precedes the point, so 0x12345678 gives 1820.44%.
    const Row rows[] = {
        {"half of 2^24", 8388608, "80 ' 0000", "50.00%", 200},
        {"zero", 0, "0", "0.00 %", 0},
        {"four digits stay whole", 0xFFFF, "FFFF", "0.39 %", 1},
        {"full scale", 0xFFFFFF, "FF ' FFFF", "100.00%", 401},
        {"beyond 24 bits fills the frame", 0x12345678, "1234 ' 5678", "1820.44%", 401},
    };
    for (const Row& row : rows) {
        AdcTracking tracking;
        tracking.track(codes(row.code));
        const AdcCodesView view = ViewAdcCodes(codes(row.code), tracking);
        EXPECT_EQ(view.a1.code, row.text) << row.what;
        EXPECT_EQ(view.a1.share, row.share) << row.what;
        // The bar is the frame times the code over 0xFFFFFF, rounded down and held to the frame:
        // 401 × 8388608 / 16777215 is about 200.5, so 200, and 0xFFFF gives about 1.57, so 1.
        EXPECT_EQ(AdcBarWidth(row.code, kBarFrame), row.bar) << row.what;
    }
}

TEST(AdcCodesView, RowsOtherThanTheTrackedChannels)
{
    AdcCodes c = codes(1, 0x1234567);
    c.A3 = 0x333333;
    c.A4 = 0x444444;
    c.fifth = 0x55AA55;
    c.supply = 0xBEEF;
    c.AERR = 0x0021;
    const AdcCodesView view = ViewAdcCodes(c, AdcTracking{});
    EXPECT_EQ(view.a2.code, "123 ' 4567");
    EXPECT_EQ(view.fifth, "55 ' AA55"); // the row the page labels "A4"
    EXPECT_EQ(view.supply, "BEEF");
    EXPECT_EQ(view.error, "33"); // decimal
}

TEST(AdcTracking, MinimumMaximumAndSpreadPerChannel)
{
    AdcTracking tracking;
    // A2 gets 0x800000 minus A1, so 5, 9, 7 give 0x7FFFFB, 0x7FFFF7, 0x7FFFF9: minimum and maximum
    // swap channels while the spread stays 4.
    for (uint32_t a1 : {5u, 9u, 7u})
        tracking.track(codes(a1, 0x800000 - a1));
    const AdcCodesView view = ViewAdcCodes(codes(7), tracking);
    EXPECT_EQ(view.a1.minimum, "5");
    EXPECT_EQ(view.a1.maximum, "9");
    EXPECT_EQ(view.a1.spread, "4");
    EXPECT_EQ(view.a2.minimum, "7F ' FFF7");
    EXPECT_EQ(view.a2.maximum, "7F ' FFFB");
    EXPECT_EQ(view.a2.spread, "4");

    // Compared unsigned: a code with the top bit set is the largest, not negative.
    tracking.track(codes(0x80000000u));
    EXPECT_EQ(tracking.a1.maximum, 0x80000000u);
    EXPECT_EQ(tracking.a1.spread, 0x80000000u - 5u);

    // After reset the maximum is 0 and the minimum 0xFFFFFFFF, so the next code tracked becomes
    // both.
    tracking.reset();
    EXPECT_EQ(tracking.a1.maximum, 0u);
    EXPECT_EQ(tracking.a1.minimum, 0xFFFFFFFFu);
    EXPECT_EQ(tracking.a1.spread, 0u);
    tracking.track(codes(42));
    EXPECT_EQ(tracking.a1.minimum, 42u);
    EXPECT_EQ(tracking.a1.maximum, 42u);
    EXPECT_EQ(tracking.a1.spread, 0u);
}

TEST(AdcCodesView, ErrorHint)
{
    struct Row
    {
        uint16_t aerr;
        const char* hint;
    };
    // Bits 0, 1 and 4 each append the phrase once, so 0x0003 gives it twice; zero gives the label
    // alone.
    const Row rows[] = {
        {0x0000, "Код ошибки АЦП"},
        {0x0001, "Код ошибки АЦП АЦП не ответил"},
        {0x0003, "Код ошибки АЦП АЦП не ответил АЦП не ответил"},
        {0x0010, "Код ошибки АЦП АЦП не ответил"},
        {0xFFE0, "Код ошибки АЦП"}, // bits beyond 4 say nothing
    };
    for (const Row& row : rows)
        EXPECT_EQ(AdcErrorHint(row.aerr), row.hint) << row.aerr;
}

TEST(ProcessingView, ErrorHint)
{
    struct Row
    {
        uint16_t exerr;
        const char* hint;
    };
    // Zero gives the label; any other word gives a leading blank, then each set bit's phrase and a
    // blank, so 0xFE00 gives one blank.
    const Row rows[] = {
        {0x0000, "Код ошибки в измерении"},
        {0x0006, " Ниже диапазона Выше диапазона "},
        {0x0011, " АЦП не ответил АЦП  Err "},
        {0x01E8, " EEPROM Err Питание вне допуска Ошибка в вычислениях "
                 "Не прочитался параметр из памяти сенсора Контр. сумма программной памяти "},
        {0xFE00, " "}, // bits 9-15 add no text
    };
    for (const Row& row : rows)
        EXPECT_EQ(ProcessingErrorHint(row.exerr), row.hint) << row.exerr;
}

TEST(ProcessingView, StateHintAndUnit)
{
    struct Row
    {
        uint16_t statp;
        const char* hint;
        const char* unit;
    };
    // Bits 15-14 pick the byte order shown (00: 0 1 2 3, 01: 2 3 0 1, 10: 1 0 3 2, 11: 3 2 1 0)
    // and bits 11-8 the unit. Bits 7-6 add damping and root extraction and bit 5 correction; with
    // none of bits 7-5 the hint ends in "Обработки нет".
    const Row rows[] = {
        {0x02C0, " Плав. число: 0 1 2 3 Единицы: кПа Демпфирование Корнеизвлечение ", "кПа"},
        {0x0B00, " Плав. число: 0 1 2 3 Обработки нет", "миллибар"}, // unit 11: no unit in the hint
        {0x4A20, " Плав. число: 2 3 0 1 Единицы: psi Коррекция ", "psi"},
        {0x8000, " Плав. число: 1 0 3 2 Единицы: % Обработки нет", "%"},
        {0xC7E0, " Плав. число: 3 2 1 0 Единицы: Атм физ Демпфирование Корнеизвлечение Коррекция ", "Атм физ"},
        {0x0C1F, " Плав. число: 0 1 2 3 Обработки нет", ""}, // unit 12; bits 4-0 say nothing
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ProcessingStateHint(row.statp), row.hint) << row.statp;
        ProcessingValues values;
        values.STATP = row.statp;
        EXPECT_EQ(ViewProcessingValues(values).unit, row.unit) << row.statp;
    }
}

TEST(ProcessingView, PanelTexts)
{
    ProcessingValues v;
    v.IZMPsenskpa.value = 187.5f;
    v.IZMPsensun.value = 75.0f;
    v.IZMPavr.value = -0.25f;
    v.IZMPsd.value = 1234567.0f;
    v.IZMPcutoff.value = 0.0f;
    v.IZMPsqr.value = 8.75f;
    v.IZMTF.value = 21.25f;
    v.CPUTF.value = 36.6f;
    v.EXERR = 0x0006;
    v.STATP = 0x02C0;
    // Floats get four decimals, padded with blanks to 11 characters and never cut (1234567.0 takes
    // 12). CPUTF is rounded, 36.6 to 37, in five characters; the two words are four upper-case hex
    // digits.
    const ProcessingView view = ViewProcessingValues(v);
    EXPECT_EQ(view.IZMPsenskpa, "187.5000   ");
    EXPECT_EQ(view.IZMPsensun, "75.0000    ");
    EXPECT_EQ(view.IZMPavr, "-0.2500    ");
    EXPECT_EQ(view.IZMPsd, "1234567.0000");
    EXPECT_EQ(view.IZMPcutoff, "0.0000     ");
    EXPECT_EQ(view.IZMPsqr, "8.7500     ");
    EXPECT_EQ(view.IZMTF, "21.2500    ");
    EXPECT_EQ(view.CPUTF, "37   ");
    EXPECT_EQ(view.EXERR, "0006");
    EXPECT_EQ(view.STATP, "02C0");
    EXPECT_EQ(view.errorHint, " Ниже диапазона Выше диапазона ");
}

TEST(DiagnosticsLogLines, ExactLinesWhateverTheLocale)
{
    // The expected lines below use decimal points even under a locale whose separator is a comma,
    // so the log text must not follow the C locale.
    RussianLocale russian;
    AdcCodes c = codes(8388608, 0xFFFFFFFF); // A2 = -1 as a signed decimal
    c.A3 = 7;
    c.A4 = 0x80000000;
    c.fifth = 99;
    c.supply = 77;
    c.AERR = 0x1A;
    // Only the hour, minute and second of the LogTime appear. A1 to A4 are signed 32-bit decimals,
    // so 0xFFFFFFFF is -1; the fifth code and supply are left out; AERR is lower-case hex
    // right-aligned in four places.
    EXPECT_EQ(AdcLogLine(c, LogTime{1, 2, 2024, 9, 5, 7, 123}),
              "09:05:07  A1=8388608  A2=-1  A3=7 A4=-2147483648 AERR=  1a    \r\n");

    ProcessingValues v;
    v.IZMPsenskpa.value = 187.5f;
    v.IZMPsensun.value = -75.25f;
    v.IZMPavr.value = 1.0f;
    v.IZMPsd.value = 2.0f;
    v.IZMPcutoff.value = 3.0f;
    v.IZMPsqr.value = 4.0f;
    v.IZMTF.value = 21.25f;
    v.CPUTF.value = 36.0f; // not logged
    v.EXERR = 0x0106;
    v.STATP = 0xC2E0;
    // Floats are right-aligned in 11 places with four decimals, EXERR and STATP are lower-case hex
    // in four, and each line ends in CR LF.
    EXPECT_EQ(ProcessingLogLine(v, LogTime{1, 1, 2024, 23, 59, 0, 0}),
              "23:59:00  IZMPsenskpa=   187.5000  IZMPsensun=   -75.2500  IZMPavr=     1.0000  "
              "IZMPsd=     2.0000  IZMPcutoff=     3.0000  IZMPsqr=     4.0000  IZMTF=    21.2500  "
              "dumm=     0.0000  EXERR= 106  STATP=c2e0  \r\n");
}
