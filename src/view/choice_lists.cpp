// SPDX-License-Identifier: MIT
#include "view/choice_lists.h"

#include "device/register_encoding.h"
#include "view/text_tables.h"

#include <QCoreApplication>
#include <initializer_list>

namespace kve {

namespace {

// "%3u": right-aligned in three characters, blank-filled.
QStringList numbers(int first, int last, bool threeWide = false)
{
    // For example, numbers(0, 2, true) gives "  0", "  1", "  2"; when first is greater than last,
    // the list is empty.
    QStringList entries;
    for (int n = first; n <= last; ++n)
        entries << (threeWide ? QStringLiteral("%1").arg(n, 3, 10, QLatin1Char(' ')) : QString::number(n));
    return entries;
}

QStringList texts(std::initializer_list<const char*> entries)
{
    QStringList list;
    // Read as UTF-8 because some entries hold Cyrillic letters.
    for (const char* entry : entries)
        list << QString::fromUtf8(entry);
    return list;
}

// Entries in the window's language; the device keeps only their index.
QStringList translatedTexts(std::initializer_list<const char*> entries)
{
    QStringList list;
    // The context "kve::ChoiceLists" matches the one the entries were marked with, so each entry
    // is looked up in the window's language.
    for (const char* entry : entries)
        list << QCoreApplication::translate("kve::ChoiceLists", entry);
    return list;
}

// Every address a device can be given on the line; 248..255 are not offered.
constexpr int kLastListedAddress = 247;

} // namespace

QStringList BaudRateChoices()
{
    QStringList list;
    // One entry per speed code in order, so an entry's index is its code minus kFirstSpeedCode.
    for (uint16_t code = kFirstSpeedCode; code <= kLastSpeedCode; ++code)
        list << QString::fromLatin1(BaudRateText(code));
    return list;
}

uint16_t SpeedCodeOfEntry(int entry)
{
    // The inverse of BaudRateChoices: index 0 gives kFirstSpeedCode, and a negative index or one
    // past the last code falls back to kBaudIndex19200.
    return entry >= 0 && entry <= kLastSpeedCode - kFirstSpeedCode ? uint16_t(kFirstSpeedCode + entry)
                                                                   : uint16_t(kBaudIndex19200);
}

QStringList AddressChoices()
{
    // 248 entries, so each entry's index equals its address.
    return numbers(0, kLastListedAddress, true);
}
QStringList DayChoices()
{
    return numbers(1, 31);
}
QStringList MonthChoices()
{
    return numbers(1, 12);
}
QStringList YearChoices()
{
    // 26 entries; an entry's index is the number of years since 2000.
    return numbers(2000, 2025);
}
QStringList DampingChoices()
{
    return numbers(0, 100, true);
}
QStringList DisplayDigitChoices()
{
    return numbers(0, 3);
}

QStringList AdcRateChoices()
{
    // The index is the ADCRATE code, so "?" takes code 0.
    return texts({"?", "4 ms", "8 ms", "16 ms", "32 ms", "40 ms", "48 ms", "60 ms", "101 ms 90dB(60 Hz)",
                  "120 ms 80dB(50 Hz)", "120 ms 65dB(50 Hz)", "160 ms 66dB(50 Hz)", "200 ms 69dB(50 Hz)",
                  "240 ms 70dB(50 Hz)", "320 ms 72dB(50 Hz)", "480 ms 74dB(50 Hz)"});
}

QStringList GainChoices()
{
    return texts({"1", "2", "4", "8", "16", "32", "64", "128"});
}
QStringList AdcAveragingChoices()
{
    return numbers(1, 8);
}

QStringList ByteOrderChoices()
{
    QStringList list;
    // Codes 0 to 3, each shown as the text of its byte order.
    for (unsigned code = 0; code < 4; ++code)
        list << QString::fromLatin1(FloatByteOrderText(FloatByteOrderFromCode(code)));
    return list;
}

QStringList ByteGapChoices()
{
    return texts({"0", "10", "50", "100"});
}
QStringList MetranDestinationChoices()
{
    return translatedTexts(
        {QT_TRANSLATE_NOOP("kve::ChoiceLists", "Обычное"), QT_TRANSLATE_NOOP("kve::ChoiceLists", "Кислородное")});
}

// Cyrillic letters with ASCII digits.
QStringList MetranClimateChoices()
{
    return texts({"У2", "УХЛ 3.1", "Т3", "ТС", "У1"});
}

// "Ex" is Latin; "Bн" is a Latin B and a Cyrillic н; "АС" is Cyrillic.
QStringList MetranExecutionChoices()
{
    // The translated entry sits at index 0 and the three fixed texts at 1 to 3; the escapes keep
    // the letters of mixed script exact.
    return translatedTexts({QT_TRANSLATE_NOOP("kve::ChoiceLists", "Общепромышленное")})
           + texts({"Ex", "B\u043d", "\u0410\u0421"});
}

} // namespace kve
