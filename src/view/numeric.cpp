// SPDX-License-Identifier: MIT
#include "view/numeric.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kve {

namespace {

// The blanks that scanf skips in the C locale.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Both cases count, so 'b' and 'B' give 11; any other character gives -1, which each caller takes
// as the end of the digits or as a failure.
int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

size_t skipBlanks(std::string_view text, size_t pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

// "%u": the number read, or nothing when no digit follows the optional sign.
std::optional<uint32_t> scanUnsigned(std::string_view text)
{
    size_t pos = skipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // A sign with no digit after it, such as a lone "+" or "-x", is no number, and so is an empty
    // or all-blank text.
    if (pos >= text.size() || !isDigit(text[pos]))
        return std::nullopt;
    uint32_t value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        // The arithmetic is 32-bit unsigned, so a number above 4294967295 wraps rather than
        // saturating: "4294967296" gives 0 and "4294967297" gives 1.
        value = value * 10u + static_cast<uint32_t>(text[pos] - '0');
        ++pos;
    }
    // A negative number wraps modulo 2^32, as the C conversion does.
    return negative ? 0u - value : value;
}

// The text without the blanks around it.
std::string_view trimmed(std::string_view text)
{
    const size_t first = skipBlanks(text, 0);
    size_t last = text.size();
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The digits from pos to the end in the given base, or nothing when there is
// none, another character, or more than max.
std::optional<uint32_t> wholeNumber(std::string_view text, size_t pos, unsigned base, uint32_t max)
{
    // An empty digit run fails, so "" and a lone "+" passed on by ParseFieldUnsigned are never
    // read as 0.
    if (pos >= text.size())
        return std::nullopt;
    uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = hexDigitValue(text[pos]);
        if (digit < 0 || unsigned(digit) >= base)
            return std::nullopt;
        value = value * base + unsigned(digit);
        // The running value is held in 64 bits and checked after each digit, so it cannot
        // overflow. With max 255, "300" fails at its third digit because 300 > 255.
        if (value > max)
            return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

struct ScannedFloat
{
    Parsed<float> number;
    size_t end = 0;
};

// "%E": the number read and where it ended.
ScannedFloat scanFloat(std::string_view text)
{
    size_t pos = skipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // numberStart lies past the sign. from_chars takes no leading "+", so the sign is read here
    // and applied to the result at the end.
    const size_t numberStart = pos;
    size_t mantissaDigits = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
        ++mantissaDigits;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && isDigit(text[pos])) {
            ++pos;
            ++mantissaDigits;
        }
    }
    // With no digit on either side of the point ("." or "-e5"), the scan fails with value 0, and
    // end marks how far the blanks, sign and point reached.
    if (mantissaDigits == 0)
        return {{0.0f, true}, pos};
    // An exponent counts only when at least one digit follows "E" and its sign;
    // otherwise the number ends before the "E".
    bool exponentNegative = false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t exponentPos = pos + 1;
        if (exponentPos < text.size() && (text[exponentPos] == '+' || text[exponentPos] == '-')) {
            exponentNegative = text[exponentPos] == '-';
            ++exponentPos;
        }
        // For example, "2.5e" and "2.5e+" both read 2.5 and end before the "e", while "2.5e3"
        // takes the exponent and reads 2500.
        if (exponentPos < text.size() && isDigit(text[exponentPos])) {
            while (exponentPos < text.size() && isDigit(text[exponentPos]))
                ++exponentPos;
            pos = exponentPos;
        }
    }
    const char* first = text.data() + numberStart;
    const char* last = text.data() + pos;
    float value = 0.0f;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // A text that from_chars finds out of float range, such as "1e39", is read again as double and
    // narrowed. Only a text no double holds, such as "1e400", falls to the exponent's sign, which
    // chooses between zero and HUGE_VALF.
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the float's range the C conversion gives infinity or zero.
        double wide = 0.0;
        const auto wideResult = std::from_chars(first, last, wide, std::chars_format::general);
        if (wideResult.ec == std::errc())
            value = static_cast<float>(wide);
        else
            value = exponentNegative ? 0.0f : HUGE_VALF;
    }
    return {{negative ? -value : value, false}, pos};
}

std::string leftJustified(std::string text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string fixed(double value, int precision, size_t width)
{
    // 400 characters hold any finite double in fixed notation at these precisions, since the
    // largest has 309 digits before the point. A failed conversion gives an empty text.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return {};
    // For example, FormatFixed2(3.14159) makes "3.14" and pads it with one blank to "3.14 ", and
    // FormatFixed0(250) gives "250  ". A longer text is kept whole.
    return leftJustified(std::string(buffer, result.ptr), width);
}

std::string padLeft(std::string text, size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

std::string upperCased(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

} // namespace

Parsed<uint16_t> ParseUnsigned16(std::string_view text)
{
    const std::optional<uint32_t> value = scanUnsigned(text);
    if (!value)
        return {0, true};
    // Only the low 16 bits survive, so "70000" gives 4464 and "-1" gives 65535.
    return {static_cast<uint16_t>(*value & 0xFFFFu), false};
}

uint32_t ParseUnsigned32(std::string_view text)
{
    return scanUnsigned(text).value_or(0);
}

Parsed<float> ParseFloat(std::string_view text)
{
    return scanFloat(text).number;
}

bool ParseHex32(std::string_view text, uint32_t& value)
{
    size_t pos = skipBlanks(text, 0);
    // "%X" takes a "0x" or "0X" in front of the digits, as the settings
    // profile writes its created hexadecimal values.
    if (pos + 2 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')
        && hexDigitValue(text[pos + 2]) >= 0)
        pos += 2;
    // The prefix is skipped only before a hex digit, so "0x" alone or "0xg" reads its "0" and
    // gives 0 with true. Only a text that starts with no hex digit gives false.
    if (pos >= text.size() || hexDigitValue(text[pos]) < 0)
        return false;
    uint32_t result = 0;
    while (pos < text.size() && hexDigitValue(text[pos]) >= 0) {
        result = (result << 4) | static_cast<uint32_t>(hexDigitValue(text[pos]));
        ++pos;
    }
    value = result;
    return true;
}

Parsed<float> ParseFieldFloat(std::string_view text)
{
    // Blanks are cut first so the end check below sees only the number. Every "," becomes ".", so
    // "1,5" reads 1.5, while "1,000.5" becomes "1.000.5" and fails at its second point.
    std::string number(trimmed(text));
    for (char& c : number) {
        if (c == ',')
            c = '.';
    }
    const ScannedFloat scanned = scanFloat(number);
    // A failed scan, any text left after the number, or a value that is not finite each gives
    // failure with value 0.
    if (scanned.number.failed || scanned.end != number.size() || !std::isfinite(scanned.number.value))
        return {0.0f, true};
    return scanned.number;
}

Parsed<uint32_t> ParseFieldUnsigned(std::string_view text, uint32_t max)
{
    const std::string_view number = trimmed(text);
    // Only "+" is skipped. "-5" reaches wholeNumber with its "-", which is no digit, and fails.
    const size_t start = !number.empty() && number[0] == '+' ? 1 : 0;
    const std::optional<uint32_t> value = wholeNumber(number, start, 10, max);
    if (!value)
        return {0, true};
    return {*value, false};
}

Parsed<uint32_t> ParseFieldHex(std::string_view text, uint32_t max)
{
    const std::string_view number = trimmed(text);
    const size_t start = number.size() > 2 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X') ? 2 : 0;
    const std::optional<uint32_t> value = wholeNumber(number, start, 16, max);
    if (!value)
        return {0, true};
    return {*value, false};
}

std::string FormatFixed9(double value)
{
    return fixed(value, 9, 11);
}

std::string FormatFixed6(double value)
{
    return fixed(value, 6, 13);
}

std::string FormatFixed4(double value)
{
    return fixed(value, 4, 11);
}

std::string FormatFixed2(double value)
{
    return fixed(value, 2, 5);
}

std::string FormatFixed0(double value)
{
    return fixed(value, 0, 5);
}

std::string FormatExp(double value)
{
    char buffer[64];
    // Scientific notation with six digits after the point, then upper-cased: 0.00125 gives
    // "1.250000e-03" and then "1.250000E-03". A failed conversion gives an empty text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    if (result.ec != std::errc())
        return {};
    return upperCased(std::string(buffer, result.ptr));
}

std::string FormatHex4(uint16_t value)
{
    char buffer[8];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string text = upperCased(std::string(buffer, result.ptr));
    // A uint16_t has at most four hex digits, so the zero fill is never negative: 0x1A gives "1a",
    // then "1A", then "001A".
    return std::string(4 - text.size(), '0') + text;
}

std::string FormatUnsigned(uint32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatHex(uint32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return upperCased(std::string(buffer, result.ptr));
}

std::string FormatHexGrouped(uint32_t value)
{
    const std::string text = FormatHex(value);
    // Fewer than five digits are returned as they are. 0xF00000 gives "F00000", which is split
    // after two digits into "F0 ' 0000".
    if (text.size() < 5)
        return text;
    const size_t split = text.size() - 4;
    return text.substr(0, split) + " ' " + text.substr(split);
}

std::string FormatGeneral(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::general, 15);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

std::string FixedRight(double value, int precision, size_t width)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    // A failed conversion gives width blanks in place of a number.
    if (result.ec != std::errc())
        return std::string(width, ' ');
    return padLeft(std::string(buffer, result.ptr), width);
}

std::string HexRight(uint16_t value, size_t width)
{
    char buffer[8];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    // The digits stay lower-case: HexRight(0x1A, 4) gives "  1a". A text longer than width is not
    // cut.
    return padLeft(std::string(buffer, result.ptr), width);
}

std::optional<char32_t> FilterDecimalKey(char32_t typed)
{
    // The decimal separator is "." for the whole run.
    if (typed == U'.' || typed == U',')
        typed = U'.';
    // A typed "," has already become ".", so the field only ever receives ".". A "-" passes
    // wherever it is typed, since each key is judged alone.
    if ((typed >= U'0' && typed <= U'9') || typed == U'-' || typed == U'.' || typed == U',' || typed == 8
        || typed == 12)
        return typed;
    return std::nullopt;
}

std::optional<char32_t> FilterHexKey(char32_t typed)
{
    if (typed >= U'a' && typed <= U'f')
        typed = typed - U'a' + U'A';
    if ((typed >= U'0' && typed <= U'9') || (typed >= U'A' && typed <= U'F') || typed == 8 || typed == 12)
        return typed;
    return std::nullopt;
}

} // namespace kve
