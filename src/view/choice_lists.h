// SPDX-License-Identifier: MIT
#pragma once

// The entries of the fixed choice lists. Each page fills its own lists from
// here; the item index of an entry is the value it stands for, as the column
// after each function says.

#include <QStringList>

#include <cstdint>

namespace kve {

QStringList BaudRateChoices();          // speed code - kFirstSpeedCode: "1200" … "115200"
QStringList AddressChoices();           // network address 0..247, "%3u"
QStringList DayChoices();               // day - 1: "1" … "31"
QStringList MonthChoices();             // month - 1: "1" … "12"
QStringList YearChoices();              // years since 2000: "2000" … "2025"
QStringList DampingChoices();           // damping in seconds 0..100, "%3u"
QStringList DisplayDigitChoices();      // digits after the point on the device's display, 0..3
QStringList AdcRateChoices();           // ADCRATE code: "?", "4 ms", … "480 ms 74dB(50 Hz)"
QStringList GainChoices();              // ADCGAIN / ADCGAIN2 code: "1" … "128"
QStringList AdcAveragingChoices();      // ADCNS code: "1" … "8"
QStringList ByteOrderChoices();         // FloatByteOrder code
QStringList ByteGapChoices();           // extra byte gap in ms, as typed or chosen
QStringList MetranDestinationChoices(); // mox
QStringList MetranClimateChoices();     // mcl
QStringList MetranExecutionChoices();   // mdest

// The speed code of an entry of BaudRateChoices; 19200 for no entry (-1) or
// one past the list.
uint16_t SpeedCodeOfEntry(int entry);
// The three design lists of the sensor page as its choosers receive them:
// every entry from index 0 up to and including the list's last index.
struct DesignListsView
{
    QStringList designTypes;
    QStringList pressures;
    QStringList units;
};

} // namespace kve
