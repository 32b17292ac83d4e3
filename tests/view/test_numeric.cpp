// SPDX-License-Identifier: MIT
#include "view/numeric.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale>
#include <random>
#include <string>

namespace kve {
namespace {

// Each row shows how the lenient 16-bit parser reads a text. Leading blanks and one sign are
// skipped, digits are read up to the first non-digit, and the result keeps only the low 16 bits:
// 70000 - 65536 = 4464, and "-1" wraps to 0xFFFF. It fails only when no digit follows the sign.
TEST(ParseUnsigned16, Cases)
{
    struct Row
    {
        const char* what;
        const char* text;
        uint16_t value;
        bool failed;
    };
    // A blank between the sign and the digits counts as no digits, so "- 5" fails while "  42  "
    // succeeds.
    const Row rows[] = {
        {"plain", "1234", 1234, false},
        {"low 16 bits of 70000", "70000", 4464, false},
        {"blanks around", "  42  ", 42, false},
        {"plus sign", "+7", 7, false},
        {"minus wraps", "-1", 0xFFFF, false},
        {"stops at letter", "12ab", 12, false},
        {"stops at point", "3.9", 3, false},
        {"letters", "abc", 0, true},
        {"empty", "", 0, true},
        {"blank", "   ", 0, true},
        {"lone minus", "-", 0, true},
        {"sign then blank", "- 5", 0, true},
    };
    // Both fields are checked on every row, so a failed parse must also leave the value at 0.
    for (const Row& row : rows) {
        const Parsed<uint16_t> got = ParseUnsigned16(row.text);
        EXPECT_EQ(got.value, row.value) << row.what;
        EXPECT_EQ(got.failed, row.failed) << row.what;
    }
}

// The result is compared straight to a number. The full 32-bit maximum reads without wrapping, and
// texts without a digit give 0.
TEST(ParseUnsigned32, Cases)
{
    EXPECT_EQ(ParseUnsigned32("4294967295"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseUnsigned32(" 70000"), 70000u);
    EXPECT_EQ(ParseUnsigned32("x"), 0u);
    EXPECT_EQ(ParseUnsigned32(""), 0u);
}

// Typed into a field: the whole text is one number or nothing.
TEST(ParseFieldFloat, WholeTextOrNothing)
{
    struct Row
    {
        const char* what;
        const char* text;
        float value;
        bool failed;
    };
    // The whole text must be one number, apart from blanks and tabs around it. Comma and point
    // each work as the decimal point, but not both in one text. An underflow such as 1e-50 is
    // accepted as 0, while a magnitude past the float range (1e39) fails, as do inf, nan and hex.
    const Row rows[] = {
        {"blanks around", " \t12.5  ", 12.5f, false},
        {"comma as the point", "1,5", 1.5f, false},
        {"negative with comma", "-0,25", -0.25f, false},
        {"exponent", "1.5E-3", 0.0015f, false},
        {"comma and exponent", "2,5e2", 250.0f, false},
        {"plus sign", "+3", 3.0f, false},
        {"leading point", ".5", 0.5f, false},
        {"too small for a float is 0", "1e-50", 0.0f, false},
        {"largest float", "3.4028234e38", 3.4028234e38f, false},
        {"letter after", "2.5x", 0.0f, true},
        {"second point", "1.2.3", 0.0f, true},
        {"comma and point", "1.000,5", 0.0f, true},
        {"blank inside", "1 5", 0.0f, true},
        {"exponent without digits", "3e", 0.0f, true},
        {"beyond the float", "1e39", 0.0f, true},
        {"beyond the float, negative", "-1e39", 0.0f, true},
        {"infinity", "inf", 0.0f, true},
        {"not a number", "nan", 0.0f, true},
        {"hex", "0x10", 0.0f, true},
        {"lone minus", "-", 0.0f, true},
        {"empty", "", 0.0f, true},
        {"blank", "   ", 0.0f, true},
    };
    // The value is compared only on success, so these rows do not pin down what a failed parse
    // leaves in it.
    for (const Row& row : rows) {
        const Parsed<float> got = ParseFieldFloat(row.text);
        EXPECT_EQ(got.failed, row.failed) << row.what;
        if (!row.failed) {
            EXPECT_EQ(got.value, row.value) << row.what;
        }
    }
}

// Unlike ParseUnsigned16, a value above the given maximum fails instead of wrapping: 70000 against
// 0xFFFF fails rather than giving 4464. A 23-digit text must also fail and not wrap through 64
// bits. Signs other than a plus, points and commas all fail.
TEST(ParseFieldInteger, WholeTextWithinItsRegister)
{
    struct Row
    {
        const char* what;
        const char* text;
        uint32_t max;
        uint32_t value;
        bool failed;
    };
    const Row rows[] = {
        {"plain", "1234", 0xFFFF, 1234, false},
        {"blanks around", "  42  ", 0xFFFF, 42, false},
        {"plus sign", "+7", 0xFFFF, 7, false},
        {"the largest", "65535", 0xFFFF, 65535, false},
        {"32 bits", "4294967295", 0xFFFFFFFF, 0xFFFFFFFF, false},
        {"70000 does not fit 16 bits", "70000", 0xFFFF, 0, true},
        {"beyond 32 bits", "4294967296", 0xFFFFFFFF, 0, true},
        {"far beyond 64 bits", "99999999999999999999999", 0xFFFFFFFF, 0, true},
        {"letters after", "12abc", 0xFFFF, 0, true},
        {"a point", "3.9", 0xFFFF, 0, true},
        {"a comma", "1,5", 0xFFFF, 0, true},
        {"negative", "-1", 0xFFFF, 0, true},
        {"empty", "", 0xFFFF, 0, true},
        {"blank", "  ", 0xFFFF, 0, true},
    };
    for (const Row& row : rows) {
        const Parsed<uint32_t> got = ParseFieldUnsigned(row.text, row.max);
        EXPECT_EQ(got.failed, row.failed) << row.what;
        if (!row.failed) {
            EXPECT_EQ(got.value, row.value) << row.what;
        }
    }

    // The hex field takes either case, an optional 0x and blanks around. It fails when the value
    // passes the maximum: "12345" is 0x12345, above 0xFFFF. It also fails on the prefix with no
    // digits.
    const Row hexRows[] = {
        {"upper case", "FFFF", 0xFFFF, 0xFFFF, false},
        {"lower case with prefix", " 0x1a2b ", 0xFFFF, 0x1A2B, false},
        {"32 bits", "FFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF, false},
        {"a fifth digit", "12345", 0xFFFF, 0, true},
        {"beyond 32 bits", "100000000", 0xFFFFFFFF, 0, true},
        {"a letter beyond F", "12G4", 0xFFFF, 0, true},
        {"prefix alone", "0x", 0xFFFF, 0, true},
        {"blank", " ", 0xFFFF, 0, true},
    };
    for (const Row& row : hexRows) {
        const Parsed<uint32_t> got = ParseFieldHex(row.text, row.max);
        EXPECT_EQ(got.failed, row.failed) << row.what;
        if (!row.failed) {
            EXPECT_EQ(got.value, row.value) << row.what;
        }
    }
}

// ParseFloat reads the longest leading number and ignores the rest. A comma ends the number, an
// exponent with no digits is left out ("3e" gives 3), and "0x10" gives 0 because the leading 0 is
// a whole number. It fails only when no digit starts the text.
TEST(ParseFloat, Cases)
{
    struct Row
    {
        const char* what;
        const char* text;
        float value;
        bool failed;
    };
    const Row rows[] = {
        {"blanks around", "  12.5  ", 12.5f, false},
        {"exponent", "1.5E-3", 0.0015f, false},
        {"lower-case exponent", "2e2", 200.0f, false},
        {"negative", "-3.25", -3.25f, false},
        {"comma ends the number", "1,5", 1.0f, false},
        {"letter ends the number", "2.5x", 2.5f, false},
        {"leading point", ".5", 0.5f, false},
        {"trailing point", "5.", 5.0f, false},
        {"exponent without digits", "3e", 3.0f, false},
        {"exponent sign without digits", "3e+x", 3.0f, false},
        {"hex prefix is not a number", "0x10", 0.0f, false},
        {"lone minus", "-", 0.0f, true},
        {"lone point", ".", 0.0f, true},
        {"empty", "", 0.0f, true},
        {"blank", "  ", 0.0f, true},
        {"letters", "abc", 0.0f, true},
        {"comma first", ",5", 0.0f, true},
    };
    for (const Row& row : rows) {
        const Parsed<float> got = ParseFloat(row.text);
        // The value is checked on failed rows too, so a failed parse yields 0.
        EXPECT_EQ(got.value, row.value) << row.what;
        EXPECT_EQ(got.failed, row.failed) << row.what;
    }
    // Out of range is not a failure here: too large a magnitude gives a signed infinity, and too
    // small gives 0.
    EXPECT_TRUE(std::isinf(ParseFloat("1e39").value));
    EXPECT_TRUE(std::isinf(ParseFloat("-1e999").value));
    EXPECT_EQ(ParseFloat("1e-999").value, 0.0f);
}

// ParseHex32 reports success as its result and writes the value only on success. "0xg" succeeds
// with 0 because the leading 0 is itself a digit.
TEST(ParseHex32, Cases)
{
    struct Row
    {
        const char* what;
        const char* text;
        bool ok;
        uint32_t value;
    };
    const Row rows[] = {
        {"upper case", "F00000", true, 0xF00000},
        {"lower case, blanks", "  ffffff", true, 0xFFFFFF},
        {"stops at non-digit", "12G4", true, 0x12},
        {"0X in front", "0XF00000", true, 0xF00000},
        {"0x in front, a leading zero", "0x0FFFFFF", true, 0xFFFFFF},
        {"0x without digits is the zero", "0xg", true, 0},
        {"empty keeps value", "", false, 0xDEAD},
        {"blank keeps value", "   ", false, 0xDEAD},
        {"letter keeps value", "xyz", false, 0xDEAD},
    };
    for (const Row& row : rows) {
        // A marker value that must come back unchanged from every failed parse.
        uint32_t value = 0xDEAD;
        EXPECT_EQ(ParseHex32(row.text, value), row.ok) << row.what;
        EXPECT_EQ(value, row.value) << row.what;
    }
}

// Each fixed format left-justifies to a set width and never truncates a wider number. Zero
// decimals round an exact half to even: 0.5 gives 0, 1.5 and 2.5 give 2. FormatExp uses an
// upper-case E with at least two exponent digits, and gives unpadded INF for infinity.
// FormatGeneral shows the float widened to double with 15 significant digits, so 0.1f shows its
// binary error. FormatHexGrouped puts the digits above the low four before " ' " and pads the low
// four with zeros.
TEST(Format, FixedTexts)
{
    struct Row
    {
        const char* what;
        std::string got;
        const char* want;
    };
    const Row rows[] = {
        {"fixed6 pads to 13", FormatFixed6(1.5), "1.500000     "},
        {"fixed6 negative", FormatFixed6(-0.25), "-0.250000    "},
        {"fixed6 wider than width", FormatFixed6(123456789.0), "123456789.000000"},
        {"fixed9", FormatFixed9(0.5), "0.500000000"},
        {"fixed9 short", FormatFixed9(-1e-10), "-0.000000000"},
        {"fixed4", FormatFixed4(3.14159), "3.1416     "},
        {"fixed2", FormatFixed2(1.0), "1.00 "},
        {"fixed2 rounds", FormatFixed2(2.675), "2.67 "}, // 2.675 is below 2.675 in binary
        {"fixed0 half to even", FormatFixed0(2.5), "2    "},
        {"fixed0 half to even low", FormatFixed0(0.5), "0    "},
        {"fixed0 half up to even", FormatFixed0(1.5), "2    "},
        {"fixed0 negative", FormatFixed0(-3.7), "-4   "},
        {"exp", FormatExp(1.0), "1.000000E+00"},
        {"exp negative small", FormatExp(-0.00123456789), "-1.234568E-03"},
        {"exp large", FormatExp(6.02e23), "6.020000E+23"},
        {"exp three digits", FormatExp(1e100), "1.000000E+100"},
        {"exp zero", FormatExp(0.0), "0.000000E+00"},
        {"fixed4 nan", FormatFixed4(std::numeric_limits<double>::quiet_NaN()), "nan        "},
        {"fixed2 infinity", FormatFixed2(-std::numeric_limits<double>::infinity()), "-inf "},
        {"exp infinity", FormatExp(std::numeric_limits<double>::infinity()), "INF"},
        {"hex4", FormatHex4(0xAB), "00AB"},
        {"hex4 full", FormatHex4(0xFFFF), "FFFF"},
        {"unsigned", FormatUnsigned(4294967295u), "4294967295"},
        {"unsigned zero", FormatUnsigned(0), "0"},
        {"grouped five digits", FormatHexGrouped(0x12345), "1 ' 2345"},
        {"grouped keeps zeros", FormatHexGrouped(0x10000), "1 ' 0000"},
        {"grouped four digits", FormatHexGrouped(0xFFFF), "FFFF"},
        {"grouped eight digits", FormatHexGrouped(0xFFFFFFFF), "FFFF ' FFFF"},
        {"grouped zero", FormatHexGrouped(0), "0"},
        {"general whole", FormatGeneral(250.0f), "250"},
        {"general half", FormatGeneral(12.5f), "12.5"},
        {"general single 0.1", FormatGeneral(0.1f), "0.100000001490116"},
        {"general zero", FormatGeneral(0.0f), "0"},
        {"general exponent", FormatGeneral(1e20f), "1.00000002004088e+20"},
        {"general small", FormatGeneral(1e-5f), "9.99999974737875e-06"},
    };
    // Every text was formatted when the array was built, so the loop only compares.
    for (const Row& row : rows)
        EXPECT_EQ(row.got, row.want) << row.what;
}

// glibc's snprintf in the C locale is a sound oracle for the printf formats.
TEST(Format, AgreesWithCPrintfOverRandomValues)
{
    // The C locale makes snprintf write a point, so it can serve as the reference.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    // The fixed seed repeats the same values on every run, so a failure can be reproduced from the
    // value it prints.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<uint32_t> bits;
    std::uniform_real_distribution<double> scale(-12.0, 12.0);
    auto printf = [](const char* format, double value) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format, value);
        return std::string(buffer);
    };
    for (int i = 0; i < 4000; ++i) {
        double value = 0.0;
        // Even steps take random 32-bit patterns as floats, covering subnormals and every
        // exponent. Non-finite values and magnitudes above 1e30 skip the whole step, including the
        // hex and unsigned checks. Odd steps take magnitudes spread evenly in log from 1e-12 to
        // 1e12, with a random sign.
        if (i % 2 == 0) {
            const float asFloat = std::bit_cast<float>(bits(random));
            if (!std::isfinite(asFloat) || std::fabs(asFloat) > 1e30f)
                continue;
            value = asFloat;
        } else {
            value = std::pow(10.0, scale(random)) * ((bits(random) & 1) ? -1 : 1);
        }
        // Exact halves, where rounding direction matters.
        if (i % 7 == 0)
            value = std::floor(value * 2.0) / 2.0;
        // The widths and precisions here define each format: 11.9, 13.6, 11.4, 5.2 and 5.0.
        ASSERT_EQ(FormatFixed9(value), printf("%-11.9f", value)) << value;
        ASSERT_EQ(FormatFixed6(value), printf("%-13.6f", value)) << value;
        ASSERT_EQ(FormatFixed4(value), printf("%-11.4f", value)) << value;
        ASSERT_EQ(FormatFixed2(value), printf("%-5.2f", value)) << value;
        ASSERT_EQ(FormatFixed0(value), printf("%-5.0f", value)) << value;
        ASSERT_EQ(FormatExp(value), printf("%-E", value)) << value;
        // Both sides narrow to float first, so they print the same float value.
        ASSERT_EQ(FormatGeneral(static_cast<float>(value)),
                  printf("%.15g", static_cast<double>(static_cast<float>(value))))
            << value;
        const auto word = static_cast<uint32_t>(bits(random));
        char buffer[32];
        // Only the low 16 bits of the word reach FormatHex4, so the reference prints the low half
        // too.
        std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(word & 0xFFFF));
        ASSERT_EQ(FormatHex4(static_cast<uint16_t>(word)), buffer);
        std::snprintf(buffer, sizeof buffer, "%u", word);
        ASSERT_EQ(FormatUnsigned(word), buffer);
    }
}

// ParseFloat against strtof for texts strtof reads the same way (no hex, no inf).
TEST(ParseFloat, AgreesWithStrtofOverRandomTexts)
{
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 3000; ++i) {
        // Every finite float pattern is printed as %.9E, with enough digits to come back to the
        // same float, or as %.12f, where tiny values print as zeros and large ones print with all
        // their integer digits.
        const float value = std::bit_cast<float>(bits(random));
        if (!std::isfinite(value))
            continue;
        char text[64];
        std::snprintf(text, sizeof text, (i % 2) ? "%.9E" : "%.12f", static_cast<double>(value));
        const Parsed<float> got = ParseFloat(text);
        ASSERT_FALSE(got.failed) << text;
        // Comparing bit patterns also tells -0 from +0, which a float comparison would treat as
        // equal.
        ASSERT_EQ(std::bit_cast<uint32_t>(got.value), std::bit_cast<uint32_t>(std::strtof(text, nullptr))) << text;
    }
}

// A locale with a decimal comma must change nothing: neither the C locale of
// the process nor the global C++ locale.
TEST(Numeric, IgnoresProcessLocale)
{
    // Only the decimal point changes, so any dependence on the global C++ locale shows up as a
    // comma.
    struct CommaPoint : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // std::locale::global returns the locale it replaces, which is put back at the end.
    const std::locale previousGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    // If the system lacks this C locale, only the C++ locale is tested, and the test is reported
    // as skipped at the end.
    const bool haveRussian = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
    if (haveRussian) {
        // Proves the test really runs under a comma locale.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        EXPECT_STREQ(buffer, "1,5");
    }
    EXPECT_EQ(FormatFixed6(1.5), "1.500000     ");
    EXPECT_EQ(FormatExp(1.5), "1.500000E+00");
    EXPECT_EQ(FormatGeneral(12.5f), "12.5");
    // With a comma locale active, ParseFloat still stops at the comma, while the field parser and
    // the key filter still take it as the point.
    EXPECT_EQ(ParseFloat("12.5").value, 12.5f);
    EXPECT_EQ(ParseFloat("1,5").value, 1.0f);
    EXPECT_EQ(ParseFieldFloat("1,5").value, 1.5f);
    EXPECT_EQ(ParseFieldFloat("1.5").value, 1.5f);
    EXPECT_EQ(FilterDecimalKey(U','), std::optional<char32_t>(U'.'));
    // The restore comes before GTEST_SKIP, which leaves the test. EXPECT failures do not leave, so
    // both locales are restored on every path before later tests run.
    std::setlocale(LC_ALL, "C");
    std::locale::global(previousGlobal);
    if (!haveRussian)
        GTEST_SKIP() << "ru_RU.UTF-8 is not installed; checked under a comma C++ locale only";
}

// FilterDecimalKey gives the character to insert or nothing. Digits and minus pass, a comma
// becomes a point, and codes 8 and 12 pass through, while enter, tab, blank, plus and letters are
// dropped. FilterHexKey turns a–f into upper case and drops g, non-Latin letters, point and minus.
TEST(KeyFilters, DecimalAndHex)
{
    struct Row
    {
        const char* what;
        char32_t typed;
        std::optional<char32_t> decimal;
        std::optional<char32_t> hex;
    };
    // An empty optional, meaning the key is dropped.
    const std::optional<char32_t> none;
    const Row rows[] = {
        {"digit", U'7', U'7', U'7'},   {"comma", U',', U'.', none},   {"point", U'.', U'.', none},
        {"minus", U'-', U'-', none},   {"backspace", 8, 8, 8},        {"code 12", 12, 12, 12},
        {"enter", 13, none, none},     {"lower a", U'a', none, U'A'}, {"lower f", U'f', none, U'F'},
        {"upper F", U'F', none, U'F'}, {"G", U'G', none, none},       {"g", U'g', none, none},
        {"blank", U' ', none, none},   {"plus", U'+', none, none},    {"cyrillic a", U'\u0430', none, none},
        {"tab", 9, none, none},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FilterDecimalKey(row.typed), row.decimal) << row.what;
        EXPECT_EQ(FilterHexKey(row.typed), row.hex) << row.what;
    }
}

} // namespace
} // namespace kve
