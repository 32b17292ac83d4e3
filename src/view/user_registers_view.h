// SPDX-License-Identifier: MIT
#pragma once

// The user-register grid's reading of keys and cells: eight 16-bit registers,
// each typed as at most four hex digits.

#include "view/gathered.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace kve {

inline constexpr qsizetype kUserRegisterDigits = 4;

// What becomes of one character typed into a value cell whose text is
// cellLength characters long.
struct UserRegisterKey
{
    // The character to put into the cell, or nothing when it is discarded.
    std::optional<char32_t> character;
    // Whether the key counts as typed into the row (its row turns aqua). A hex
    // digit refused only because the cell is full still counts.
    bool marksRow = false;
};

// The Cyrillic letters on the keys that carry A-F in the Latin layout (ф и с в
// у а, either case) become those letters, and a-f become upper case; then 0-9,
// A-F, Enter and backspace pass and mark the row. A cell of four characters or
// more takes no further digit, only Enter and backspace.
UserRegisterKey TypeIntoUserRegister(char32_t typed, qsizetype cellLength);

// The value as a cell shows it: upper-case hex right-aligned in four
// characters ("  1F").
QString UserRegisterText(uint16_t value);
// A cell's text read as at most FFFF in hexadecimal, blanks around it
// allowed; a blank cell is 0. Nothing for any other text (pasted letters, a
// fifth digit), which the write refuses and the shut-down takes as 0.
std::optional<uint16_t> UserRegisterValue(const QString& text);

inline constexpr size_t kUserRegisterCount = 8;
inline constexpr uint16_t kFirstUserRegister = 0xFFF8;
// The eight cells for the write: their values, or the message naming the
// first register whose cell holds no value.
Gathered<std::array<uint16_t, kUserRegisterCount>>
ParseUserRegisterFields(const std::array<QString, kUserRegisterCount>& cells);

} // namespace kve
