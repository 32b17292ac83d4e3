// SPDX-License-Identifier: MIT
// Texts from a device or a file as kvectl prints them: control characters
// written out, so a device cannot drive the user's terminal.
#include "cli/printable.h"

#include <gtest/gtest.h>

using kve::cli::Printable;
using kve::cli::PrintableLines;

TEST(Printable, ControlCharactersAreWrittenOut)
{
    struct Row
    {
        const char* what;
        std::string text;
        std::string shown;
    };
    const Row rows[] = {
        {"plain text and Cyrillic stay", "kvesim КВЕ 20 MB", "kvesim КВЕ 20 MB"},
        {"a backslash stays", "a\\b", "a\\b"},
        {"clear screen", "\x1b[2J", "\\x1b[2J"},
        {"title change ended by BEL", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"a line break cannot forge a line", "x\nformat=2", "x\\x0aformat=2"},
        {"carriage return, tab, backspace", "\r\t\b", "\\x0d\\x09\\x08"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"C1 CSI as UTF-8",
         "\xc2\x9b"
         "2J",
         "\\u009b2J"},
        {"no-break space is no control", "\xc2\xa0", "\xc2\xa0"},
        {"a byte that is no UTF-8", "\xff\xc3", "\\xff\\xc3"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Printable(row.text), row.shown) << row.what;
}

// PrintableLines keeps a line feed, including a trailing one, but still writes out ESC and a
// carriage return.
TEST(Printable, MessageLinesKeepTheirOwnBreaks)
{
    EXPECT_EQ(PrintableLines("Невозможно открыть\ntcp:\x1b[31mhost:1\r"),
              "Невозможно открыть\ntcp:\\x1b[31mhost:1\\x0d");
    EXPECT_EQ(PrintableLines("one\n"), "one\n");
}
