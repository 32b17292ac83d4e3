// SPDX-License-Identifier: MIT
#pragma once

// The Metran-compatibility page's fields: how the registers are shown, and how
// the fields' texts become register values again. The gathering itself never
// fails: every field that is not a value falls back to a fixed one, because
// these parameters are only descriptive. Before a write the fields are
// checked all the same, so that the device gets what the page shows.

#include "device/device_params.h"
#include "view/gathered.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kve {

// The page's controls: texts of the edits, item indexes of the lists (-1 when
// nothing is selected).
struct MetranFields
{
    QString sensorType;  // Edit92, msenstype in decimal
    int oxygen = 0;      // ComboBox24, mox
    int climate = 0;     // ComboBox25, mcl
    int destination = 0; // ComboBox26, mdest
    QString accuracy;    // Edit93, mprecis in percent: 25 shows as "0.25"
    QString material;    // Edit94, mmat in decimal
    QString text;        // Edit95, the 32 characters of mdat up to the first zero
};

inline constexpr int kMetranTextLength = 32;
inline constexpr uint16_t kMostAccurate = 255;     // mprecis, hundredths of a percent
inline constexpr uint16_t kLastMaterialCode = 127; // mmat

// A list value beyond the list's last item shows its first item.
MetranFields ViewMetranParams(const DeviceParams& params);

// Into msenstype, mox, mcl, mdest, mprecis, mmat and mdat:
// - msenstype: a decimal integer from 0 to 65535, 0 when the text is not one;
// - the lists: their item indexes, 65535 when nothing is selected;
// - mprecis: the text read as a number (a "," for the point), times 100 and
//   rounded to the nearest, so what is shown is what is stored: 0.29 gives
//   29; 0 without a number; 255 for anything beyond 0..255 (negative or
//   larger);
// - mmat: a decimal integer, 0 when the text is not one, 127 beyond 0..127;
// - mdat: the text filled up with blanks to 32 characters (or cut to them),
//   Windows-1251, two a register, the first in the high byte.
// A text the checking reader below refuses counts as no number.
void ParseMetranFields(const MetranFields& fields, DeviceParams& params);

// Before the write: the message of the first field that is not a value its
// register can take (Edit92, Edit93, Edit94 in that order), or else the
// warnings about the values ParseMetranFields will limit.
Gathered<QStringList> CheckMetranFields(const MetranFields& fields);

// The accuracy as stored, from the text of Edit93.
uint16_t MetranAccuracyFromText(const QString& text);

} // namespace kve
