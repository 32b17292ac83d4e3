// SPDX-License-Identifier: MIT
// What the polynomial page shows and how it reads its 67 fields, and the ADC
// settings page's conversions, bits and fall-backs.
#include "view/adc_view.h"
#include "view/numeric.h"
#include "view/polynomial_view.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kve {
namespace {

CoefficientTexts allFields(const std::string& text)
{
    CoefficientTexts fields;
    fields.fill(text);
    return fields;
}

TEST(PolynomialView, FieldOrderAndNames)
{
    // Field i is Edit19 + i: the rows, then "X" (WS), M1, M2, S0..S3.
    struct Row
    {
        size_t index;
        const char* name;
    };
    // Index 42 is row 4, column 2, hence E2: each lettered row holds ten coefficients, A at 0 to 9
    // up to F at 50 to 59, and after them come the six single ones, WS at 60 up to S3 at 66.
    const Row rows[] = {{0, "A0"},  {9, "A9"},  {10, "B0"}, {42, "E2"}, {59, "F9"},
                        {60, "WS"}, {61, "M1"}, {62, "M2"}, {63, "S0"}, {66, "S3"}};
    PolynomialSet set;
    set.rows[4][2] = 42.0f;
    set.WS = 60.0f;
    set.M1 = 61.0f;
    set.M2 = 62.0f;
    set.S[0] = 63.0f;
    set.S[3] = 66.0f;
    for (const Row& row : rows) {
        EXPECT_EQ(CoefficientName(row.index), row.name);
        // Only these indexes were given values, each equal to its own index, so a CoefficientAt
        // that reached the wrong member shows a wrong number; the rows in between are checked by
        // name only.
        if (row.index >= 60 || row.index == 42) {
            EXPECT_EQ(CoefficientAt(set, row.index), float(row.index)) << row.name;
        }
    }
}

TEST(PolynomialView, ShowsEveryCoefficientInExponentForm)
{
    PolynomialSet set;
    set.rows[0][0] = 1.0f;
    set.rows[5][9] = -0.00123f;
    set.WS = 250.0f;
    // rows[5][9] is F9, field 59. Each field shows one digit before the point, six after it and a
    // signed two-digit exponent, zero included. The second argument decides headCheck: 0x0006,
    // with bit 0 clear, leaves it off, and 0x0001 turns it on.
    const PolynomialView view = ViewPolynomials(set, 0x0006);
    EXPECT_EQ(view.fields[0], "1.000000E+00");
    EXPECT_EQ(view.fields[59], "-1.230000E-03");
    EXPECT_EQ(view.fields[60], "2.500000E+02");
    EXPECT_EQ(view.fields[61], "0.000000E+00");
    EXPECT_FALSE(view.headCheck);
    EXPECT_TRUE(ViewPolynomials(set, 0x0001).headCheck);
}

// Read and written back without edits, a coefficient goes back bit for bit,
// though its field shows only seven significant digits; a field whose text
// no longer matches the value held is taken as typed.
TEST(PolynomialView, UneditedFieldsGiveBackTheValuesHeld)
{
    PolynomialSet set;
    // Six values, cycled over the 67 fields by index modulo 6. They include the largest finite
    // float, the smallest normal float and numbers whose shown seven digits read back as a
    // different float.
    const float values[] = {340.55f, -1.2345678e-7f, 3.4028235e38f, 1.17549435e-38f, 0.1f, -12.499987655f};
    for (size_t i = 0; i < kCoefficientCount; ++i)
        CoefficientAt(set, i) = values[i % std::size(values)];
    CoefficientTexts fields = ViewPolynomials(set, 0).fields;
    // Field 5 holds -12.499987655f (5 modulo 6); seven significant digits round it to
    // -1.249999E+01.
    EXPECT_EQ(fields[5], "-1.249999E+01");
    // Field 6, A6, is edited so that its text no longer matches the value held. It must come back
    // as the typed 2, not as the held value.
    fields[6] = "2";
    // The held set is passed along with the texts. A field whose text is what the view shows for
    // the held value gives back that value bit for bit.
    const Gathered<PolynomialSet> back = ParsePolynomialFields(fields, set);
    ASSERT_TRUE(back.ok());
    for (size_t i = 0; i < kCoefficientCount; ++i) {
        if (i != 6) {
            EXPECT_EQ(CoefficientAt(back.value, i), CoefficientAt(set, i)) << CoefficientName(i);
        }
    }
    EXPECT_EQ(back.value.rows[0][6], 2.0f);
    EXPECT_EQ(ParsePolynomialFieldsQuietly(fields, set).rows[0][5], -12.499987655f);

    // The same texts over other values held: what they show, to seven digits.
    const Gathered<PolynomialSet> shown = ParsePolynomialFields(fields, PolynomialSet{});
    ASSERT_TRUE(shown.ok());
    EXPECT_EQ(shown.value.rows[0][5], -12.49999f);
    for (size_t i = 0; i < kCoefficientCount; ++i) {
        const float sent = CoefficientAt(set, i);
        if (i != 6) {
            // At seven significant digits a shown value stays within about one millionth of the
            // sent one, relative to its size. Field 6 is skipped because it holds the typed 2.
            EXPECT_LE(std::fabs(CoefficientAt(shown.value, i) - sent), std::fabs(sent) * 1e-6f) << CoefficientName(i);
        }
    }
}

TEST(PolynomialView, FirstFieldThatIsNotANumberIsNamed)
{
    struct Bad
    {
        size_t index;
        const char* text;
    };
    struct Row
    {
        const char* what;
        std::vector<Bad> bad;
        const char* named;
    };
    // Rows with several bad fields show the order of the check: it follows the field indexes, not
    // the order in which the texts were set. So F9 at 59 is named before WS at 60, and WS before
    // M1 at 61 and S0 at 63.
    const Row rows[] = {
        {"empty S2", {{65, ""}}, "S2"},
        {"letters in A0", {{0, "abc"}}, "A0"},
        {"blank X is WS", {{60, "   "}}, "WS"},
        {"lone minus in M1", {{61, "-"}}, "M1"},
        {"F9 comes before WS", {{60, "x"}, {59, "x"}}, "F9"},
        {"WS comes before M1 and S0", {{63, "x"}, {61, "x"}, {60, "x"}}, "WS"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CoefficientTexts fields = allFields("1.0");
        for (const Bad& bad : row.bad)
            fields[bad.index] = bad.text;
        // Empty text, blanks only and a lone minus are each refused, and the message starts with
        // the coefficient's name.
        const Gathered<PolynomialSet> gathered = ParsePolynomialFields(fields, PolynomialSet{});
        EXPECT_EQ(gathered.error.toStdString(),
                  std::string(row.named) + " не удается представить числом. Проверьте поле ввода.");
    }
}

TEST(PolynomialView, TypedFieldsTakenWholeOrRefused)
{
    struct Row
    {
        const char* text;
        float value;
        bool refused;
    };
    // Accepted: a comma as the point, blanks around the number, an exponent in either letter case.
    // Refused: anything after the number, 1e39 beyond the largest float, INF, and an exponent with
    // no digits.
    const Row rows[] = {
        {"1,5", 1.5f, false},  {" 1.5E-3 ", 0.0015f, false}, {"-7", -7.0f, false}, {"-2,5E+01", -25.0f, false},
        {" 2.5x", 0.0f, true}, {"1e39", 0.0f, true},         {"INF", 0.0f, true},  {"1.5E", 0.0f, true},
    };
    for (const Row& row : rows) {
        CoefficientTexts fields = allFields("0");
        fields[42] = row.text; // E2
        const Gathered<PolynomialSet> gathered = ParsePolynomialFields(fields, PolynomialSet{});
        EXPECT_EQ(gathered.error,
                  row.refused ? QStringLiteral("E2 не удается представить числом. Проверьте поле ввода.") : QString())
            << row.text;
        if (!row.refused) {
            EXPECT_EQ(gathered.value.rows[4][2], row.value) << row.text;
        }
    }
}

TEST(PolynomialView, QuietReadGivesZeroForWhatIsNotANumber)
{
    // Where the write would name an error, the quiet read puts 0 and goes on. A comma still counts
    // as the point, and fields left alone keep their 2.5.
    CoefficientTexts fields = allFields("2.5");
    fields[65] = "";
    fields[0] = "2.5x"; // refused by the write, so no number here either
    fields[1] = "2,5";
    const PolynomialSet set = ParsePolynomialFieldsQuietly(fields, PolynomialSet{});
    EXPECT_EQ(set.S[2], 0.0f);
    EXPECT_EQ(set.rows[0][0], 0.0f);
    EXPECT_EQ(set.rows[0][1], 2.5f);
    EXPECT_EQ(set.rows[0][2], 2.5f);
    EXPECT_EQ(set.WS, 2.5f);
}

TEST(PolynomialView, LoadErrorPanelShowsTheFifthWord)
{
    // The panel shows words[4] as four upper-case hex digits, padded with zeros. words[3] holds
    // 0xFFFF so that reading the wrong word would show FFFF.
    std::array<uint16_t, 16> words{};
    words[4] = 0x00AB;
    words[3] = 0xFFFF;
    EXPECT_EQ(LoadErrorText(words), "00AB");
}

// --- ADC settings ----------------------------------------------------------

AdcSettingsFields goodFields()
{
    // Texts and indexes that ParseAdcFields accepts; the refusal rows change only the three text
    // fields. The code fields are hex, so lower "10" is 0x10.
    AdcSettingsFields f;
    f.cycles = "1200";
    f.lower = "10";
    f.upper = "FFFFFF";
    f.rate = 15;
    f.gain1 = 7;
    f.gain2 = 2;
    f.averaging = 3;
    return f;
}

TEST(AdcView, ShowsCodesInHexAndSwitchesFromTheirBits)
{
    // ADCMAX 16777215 is 0xFFFFFF. XADC 0xFFFE has bit 0 clear and bit 1 set, which gives
    // lowerUsed false and upperUsed true. Bit 0 of XEPWR gives supplyCheck, and a zero code is
    // shown as a single 0.
    AdcSettings s;
    s.ADCMAX = 16777215;
    s.ADCMIN = 0x1A;
    s.ADCCALIB = 2400;
    s.ADCRATE = 15;
    s.ADCGAIN = 7;
    s.ADCGAIN2 = 1;
    s.ADCNS = 65535;
    s.XADC = 0xFFFE;
    s.XEPWR = 0x0003;
    const AdcSettingsFields f = ViewAdcSettings(s);
    EXPECT_EQ(f.upper, "FFFFFF");
    EXPECT_EQ(f.lower, "1A");
    EXPECT_EQ(f.cycles, "2400");
    EXPECT_EQ(f.rate, 15);
    EXPECT_EQ(f.gain1, 7);
    EXPECT_EQ(f.gain2, 1);
    EXPECT_EQ(f.averaging, 65535);
    EXPECT_FALSE(f.lowerUsed);
    EXPECT_TRUE(f.upperUsed);
    EXPECT_TRUE(f.supplyCheck);
    EXPECT_EQ(ViewAdcSettings(AdcSettings{}).upper, "0");
}

TEST(AdcView, ReadsFieldsKeepingTheOtherBits)
{
    AdcSettings current;
    // High bits are set in both words so the test shows that the parse changes only the check
    // bits: XADC bit 0 for the lower code, bit 1 for the upper, and XEPWR bit 0 for the supply.
    current.XADC = 0xA5F0;
    current.XEPWR = 0x8000;
    AdcSettingsFields f = goodFields();
    f.lower = " 0x1 ";
    f.lowerUsed = true;
    f.upperUsed = true;
    f.supplyCheck = true;
    const Gathered<AdcSettings> g = ParseAdcFields(f, current);
    ASSERT_TRUE(g.ok()) << g.error.toStdString();
    EXPECT_EQ(g.value.ADCMIN, 0x1u);
    EXPECT_EQ(g.value.ADCMAX, 0xFFFFFFu);
    EXPECT_EQ(g.value.ADCCALIB, 1200);
    EXPECT_EQ(g.value.ADCRATE, 15); // "480 ms 74dB(50 Hz)"
    EXPECT_EQ(g.value.ADCGAIN, 7);  // "128"
    EXPECT_EQ(g.value.ADCGAIN2, 2);
    EXPECT_EQ(g.value.ADCNS, 3);
    EXPECT_EQ(g.value.XADC, 0xA5F3);
    EXPECT_EQ(g.value.XEPWR, 0x8001);

    f.lowerUsed = f.upperUsed = f.supplyCheck = false;
    f.rate = -1; // no selection
    // Unticking the three boxes clears just those bits, back to 0xA5F0 and 0x8000. The rate index
    // -1 is stored as its 16-bit pattern, 65535.
    const Gathered<AdcSettings> cleared = ParseAdcFields(f, g.value);
    EXPECT_EQ(cleared.value.XADC, 0xA5F0);
    EXPECT_EQ(cleared.value.XEPWR, 0x8000);
    EXPECT_EQ(cleared.value.ADCRATE, 65535);
}

TEST(AdcView, FirstBadFieldStopsWithItsMessage)
{
    struct Row
    {
        const char* what;
        std::string cycles;
        std::string lower;
        std::string upper;
        const char* message;
    };
    // Fields are checked as cycles, lower, upper, and the first bad one ends the parse, so the
    // first row, with all three bad, names cycles. 70000 is refused rather than kept as its low 16
    // bits, 4464. Hex 100000000 is 2^32, one past 32 bits.
    const Row rows[] = {
        {"cycles not a number", "abc", "zz", "zz",
         "Данные числа циклов перед автокалибровкой не удается представить числом. Проверьте поле ввода."},
        {"lower code only blanks", "10", "   ", "zz",
         "Данные нижнего граничного значения кодов АЦП не удается представить числом. Проверьте поле ввода."},
        {"upper code empty", "10", "0", "",
         "Данные верхнего граничного значения кодов АЦП не удается представить числом. Проверьте поле ввода."},
        {"70000 cycles are not cut to 4464", "70000", "0", "0",
         "Данные числа циклов перед автокалибровкой не удается представить числом. Проверьте поле ввода."},
        {"cycles with a letter after", "12abc", "0", "0",
         "Данные числа циклов перед автокалибровкой не удается представить числом. Проверьте поле ввода."},
        {"negative cycles", "-1", "0", "0",
         "Данные числа циклов перед автокалибровкой не удается представить числом. Проверьте поле ввода."},
        {"lower code with a stray letter", "10", "12G4", "0",
         "Данные нижнего граничного значения кодов АЦП не удается представить числом. Проверьте поле ввода."},
        {"upper code beyond 32 bits", "10", "0", "100000000",
         "Данные верхнего граничного значения кодов АЦП не удается представить числом. Проверьте поле ввода."},
    };
    for (const Row& row : rows) {
        AdcSettingsFields f = goodFields();
        f.cycles = row.cycles;
        f.lower = row.lower;
        f.upper = row.upper;
        EXPECT_EQ(ParseAdcFields(f, AdcSettings{}).error.toStdString(), row.message) << row.what;
    }
}

TEST(AdcView, QuietReadFallsBack)
{
    // A nonzero ADCMAX and both XADC check bits are held, so the test shows that a field with no
    // number gives 0, not the held value, and clears its own check bit.
    AdcSettings current;
    current.XADC = 0x00F3;
    current.ADCMAX = 0x1234;
    AdcSettingsFields f = goodFields();
    f.cycles = "";
    f.upper = "zz";
    f.lowerUsed = true;
    f.upperUsed = true;
    AdcSettings s = ParseAdcFieldsQuietly(f, current);
    EXPECT_EQ(s.ADCCALIB, 2400);
    EXPECT_EQ(s.ADCMAX, 0u);
    EXPECT_EQ(s.XADC, 0x00F1); // bit 1 cleared, the others as they were
    EXPECT_EQ(s.ADCMIN, 0x10u);

    f.lower = " ";
    f.upper = " 0xabc ";
    s = ParseAdcFieldsQuietly(f, current);
    // Now the lower field is blank, so bit 0 goes and bit 1 stays; the upper text is read as hex
    // with lower-case digits and a 0x prefix.
    EXPECT_EQ(s.XADC, 0x00F2);
    EXPECT_EQ(s.ADCMIN, 0u);
    EXPECT_EQ(s.ADCMAX, 0xABCu);

    // What the write refuses counts as no number.
    f.cycles = "70000";
    f.lower = "12G4";
    s = ParseAdcFieldsQuietly(f, current);
    EXPECT_EQ(s.ADCCALIB, 2400);
    EXPECT_EQ(s.ADCMIN, 0u);
}

} // namespace
} // namespace kve
