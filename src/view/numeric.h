// SPDX-License-Identifier: MIT
#pragma once

// Text <-> number conversions shared by every page and settings file. Nothing
// here looks at the process locale: the decimal point is always ".", whatever
// the operating system says, so files written on one machine read the same on
// another. Texts are UTF-8 std::string.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kve {

template <typename T>
struct Parsed
{
    T value{};
    bool failed = false;
};

// scanf "%u": leading blanks skipped, optional sign, digits up to the first
// character that cannot continue the number (the rest is ignored). The 32-bit
// result wraps like the C conversion; the low 16 bits are kept. No number (an
// empty or blank text included): failed, value 0.
Parsed<uint16_t> ParseUnsigned16(std::string_view text);
// The same conversion into 32 bits, without a flag: no number gives 0.
uint32_t ParseUnsigned32(std::string_view text);
// scanf "%E" into a float: blanks, optional sign, digits with an optional "."
// and an optional exponent; reading stops at the first character that cannot
// continue the number, so "1,5" reads 1 and "2.5x" reads 2.5. No number:
// failed, value 0.0.
Parsed<float> ParseFloat(std::string_view text);
// scanf "%X": blanks skipped, an optional "0x" or "0X", then hex digits of
// either case up to the first other character. Without a digit it gives false
// and leaves value unchanged.
bool ParseHex32(std::string_view text, uint32_t& value);

// The readers of what a user typed or pasted into a field. Unlike the lenient
// readers above, which keep files from elsewhere loading, these take the
// whole text or nothing: blanks around the number are allowed, any other
// character left over fails, so "2.5x" is never written as 2.5.
//
// A decimal number; "," counts as the decimal point ("1,5" is 1.5, as a
// pasted number from a Russian spreadsheet means). A value that is not finite
// or does not fit a 32-bit float ("1e39") fails.
Parsed<float> ParseFieldFloat(std::string_view text);
// An unsigned decimal integer, an optional "+" in front; a minus sign, or a
// value above max, fails rather than wrapping into the register.
Parsed<uint32_t> ParseFieldUnsigned(std::string_view text, uint32_t max);
// Hexadecimal digits of either case after an optional "0x" or "0X"; a value
// above max fails.
Parsed<uint32_t> ParseFieldHex(std::string_view text, uint32_t max);

// printf-style formats; float values are widened to double first. The
// left-justified formats keep their trailing blanks.
std::string FormatFixed9(double value);     // "%-11.9f"
std::string FormatFixed6(double value);     // "%-13.6f"
std::string FormatFixed4(double value);     // "%-11.4f"
std::string FormatExp(double value);        // "%-E", e.g. "1.000000E+00"
std::string FormatFixed2(double value);     // "%-5.2f"
std::string FormatFixed0(double value);     // "%-5.0f"
std::string FormatHex4(uint16_t value);     // "%04X"
std::string FormatUnsigned(uint32_t value); // "%u"
std::string FormatHex(uint32_t value);      // "%X": upper case, no leading zeros
// "%X", and from five digits on the last four set apart: 0x12345 -> "1 ' 2345".
std::string FormatHexGrouped(uint32_t value);
// Right-justified and blank-filled, as "%11.4f" or "%4x" print: fixed point
// with the given precision, and lower-case hexadecimal.
std::string FixedRight(double value, int precision, size_t width);
std::string HexRight(uint16_t value, size_t width);
// Shortest text with at most 15 significant digits ("%.15g" of the value
// widened to double): 250 -> "250", 0.1f -> "0.100000001490116".
std::string FormatGeneral(float value);

// Key filters of the numeric fields: the character to put into the field, or
// nothing when the key is discarded. Code 8 (backspace) and code 12 pass;
// Enter (13) does not.
std::optional<char32_t> FilterDecimalKey(char32_t typed);
std::optional<char32_t> FilterHexKey(char32_t typed);

} // namespace kve
