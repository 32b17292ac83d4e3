// SPDX-License-Identifier: MIT
// The user-register grid's keys and cells: Cyrillic keys to hex letters, four
// digits at most, and the texts read back as register values.
#include "view/user_registers_view.h"

#include <gtest/gtest.h>

using namespace kve;

// Checks how the user-register grid handles keys and cell texts. TypeIntoUserRegister takes a
// typed character and the cell's current length, and returns the character to enter (or none) plus
// whether the row is marked as edited. UserRegisterValue reads one cell's text as a 16-bit value.
// ParseUserRegisterFields reads all kUserRegisterCount cells at once and returns either the values
// or one error text. UserRegisterText writes a value back as a cell text, so a value read from a
// cell and shown again keeps the same four-character form.
TEST(UserRegisterKeys, WhatATypedCharacterBecomes)
{
    struct Row
    {
        const char* what;
        char32_t typed;
        qsizetype length;
        std::optional<char32_t> entered;
        bool marks;
    };
    const Row rows[] = {
        {"digit", U'7', 0, U'7', true},
        {"upper-case letter", U'C', 2, U'C', true},
        {"lower-case letter", U'f', 3, U'F', true},
        {"Ф", U'Ф', 0, U'A', true},
        {"ф", U'ф', 0, U'A', true},
        {"и", U'и', 0, U'B', true},
        {"С", U'С', 0, U'C', true},
        {"в", U'в', 0, U'D', true},
        {"У", U'У', 0, U'E', true},
        {"а", U'а', 0, U'F', true},
        {"Cyrillic key of no hex letter", U'ж', 0, std::nullopt, false},
        {"Latin letter beyond F", U'G', 0, std::nullopt, false},
        {"blank", U' ', 0, std::nullopt, false},
        {"minus", U'-', 0, std::nullopt, false},
        {"fifth digit: refused but the row is marked", U'5', 4, std::nullopt, true},
        {"fifth letter by a Cyrillic key", U'ф', 4, std::nullopt, true},
        {"backspace in a full cell", U'\b', 4, U'\b', true},
        {"Enter in a full cell", U'\r', 4, U'\r', true},
        {"longer than four", U'1', 6, std::nullopt, true},
    };
    // Length 4 is the limit. Digits and hex letters are refused there but still mark the row;
    // backspace and Enter pass at any length. Keys that give no hex character, such as ж, G, blank
    // or minus, neither enter anything nor mark the row.
    for (const Row& row : rows) {
        const UserRegisterKey key = TypeIntoUserRegister(row.typed, row.length);
        EXPECT_EQ(key.character, row.entered) << row.what;
        EXPECT_EQ(key.marksRow, row.marks) << row.what;
    }
}

TEST(UserRegisterCells, TextsAndValues)
{
    struct Row
    {
        const char* text;
        std::optional<uint16_t> value;
    };
    // Blanks and empty text read as 0, and leading blanks are allowed. An inner blank, a stray
    // character or a fifth digit makes the whole text unreadable.
    const Row rows[] = {
        {"1234", 0x1234},        {"    ", 0x0000},       {"", 0x0000}, {"  1F", 0x001F},
        {"abcd", 0xABCD},        {"12G4", std::nullopt}, // pasted: not cut at the first stray character
        {"12345", std::nullopt},                         // nor cut to its low 16 bits
        {"1 2", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UserRegisterValue(QString::fromUtf8(row.text)), row.value) << row.text;

    std::array<QString, kUserRegisterCount> cells;
    cells.fill(QStringLiteral("   0"));
    cells[1] = QStringLiteral("12G4");
    cells[7] = QStringLiteral("x");
    // Cells 1 and 7 are both bad, but the call gives a single error text, which is compared in
    // full.
    EXPECT_EQ(ParseUserRegisterFields(cells).error,
              QStringLiteral("Значение регистра 0xFFF9 не удается представить шестнадцатеричным числом от 0 до FFFF. "
                             "Проверьте поле ввода."));
    cells[1] = QStringLiteral("FFFF");
    // An empty cell reads as 0 and FFFF is accepted, so once every cell is readable the call
    // succeeds.
    cells[7] = QString();
    const auto read = ParseUserRegisterFields(cells);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value[1], 0xFFFF);
    EXPECT_EQ(read.value[7], 0);
    // Texts are right-aligned to four characters with leading blanks, and hex letters are written
    // in upper case.
    EXPECT_EQ(UserRegisterText(0x1F), QStringLiteral("  1F"));
    EXPECT_EQ(UserRegisterText(0), QStringLiteral("   0"));
    EXPECT_EQ(UserRegisterText(0xABCD), QStringLiteral("ABCD"));
}
