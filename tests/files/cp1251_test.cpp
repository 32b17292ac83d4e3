// SPDX-License-Identifier: MIT
#include "files/cp1251.h"

#include <gtest/gtest.h>

namespace kve {
namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the blanks between byte pairs
// in the rows are only there for reading.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QString str(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Each row is checked in both directions, so for these characters encoding and decoding must be
// exact inverses.
TEST(Cp1251, CharactersAndTheirBytes)
{
    struct Row
    {
        const char* what;
        QString text;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"ascii", str("Az09 =[]"), "Az09 =[]"},
        {"portov net", str("портов нет"), hex("EF EE F0 F2 EE E2 20 ED E5 F2")},
        {"first and last letter", str("АЯая"), hex("C0 DF E0 FF")},
        {"yo", str("Ёё"), hex("A8 B8")},
        {"signs", str("№€«»°\xC2\xA0"), hex("B9 88 AB BB B0 A0")},
        {"ukrainian, serbian", str("ЇїІіЄєҐґЂђЉљ"), hex("AF BF B2 B3 AA BA A5 B4 80 90 8A 9A")},
        {"dashes and quotes", str("–—‘’“”„…"), hex("96 97 91 92 93 94 84 85")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(toCp1251(row.text), row.bytes);
        EXPECT_EQ(fromCp1251(row.bytes), row.text);
    }
}

// Every character the code page lacks becomes one '?'. This holds even for a character outside the
// basic plane, which a QString stores as two surrogates; a lone surrogate and U+FFFD get the same
// treatment.
TEST(Cp1251, WhatTheCodePageCannotHold)
{
    struct Row
    {
        const char* what;
        QString text;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"cjk", str("a漢b"), "a?b"},
        {"outside the basic plane is one mark", QString::fromUtf8("x\xF0\x9F\x98\x80y"), "x?y"},
        {"lone surrogate", QString(QChar(0xD800)) + QChar(u'z'), "?z"},
        {"latin with accent", str("é"), "?"},
        {"replacement character", QString(QChar(0xFFFD)), "?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(toCp1251(row.text), row.bytes);
    }
    // Decoding has a matching rule for the one byte with no character: 0x98 turns into U+FFFD.
    EXPECT_EQ(fromCp1251(hex("98")), QString(QChar(0xFFFD)));
}

// Because 0x98 decodes to U+FFFD and U+FFFD encodes as '?', the round trip of all 256 bytes
// changes exactly that one byte. The size check confirms that each byte decodes to a single QChar.
TEST(Cp1251, EveryByteButTheUnassignedOneSurvivesTheRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QByteArray expected = all;
    expected[0x98] = '?';
    const QString text = fromCp1251(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1251(text), expected);
}

} // namespace
} // namespace kve
