#pragma once

// The Metran-compatibility page's fields: how the registers are shown, and how
// the fields' texts become register values again. Reading the fields never
// fails: every field that is not a value falls back to a fixed one, because
// these parameters are only descriptive.

#include "device/device_params.h"

#include <QString>

#include <cstdint>

namespace kve {

// The page's controls: texts of the edits, item indexes of the lists (-1 when
// nothing is selected).
struct MetranFields
{
    QString sensorType;   // Edit92, msenstype in decimal
    int oxygen = 0;       // ComboBox24, mox
    int climate = 0;      // ComboBox25, mcl
    int destination = 0;  // ComboBox26, mdest
    QString accuracy;     // Edit93, mprecis in percent: 25 shows as "0.25"
    QString material;     // Edit94, mmat in decimal
    QString text;         // Edit95, the 32 characters of mdat up to the first zero
};

inline constexpr int kMetranTextLength = 32;
inline constexpr uint16_t kMostAccurate = 255;   // mprecis, hundredths of a percent
inline constexpr uint16_t kLastMaterialCode = 127; // mmat

// A list value beyond the list's last item shows its first item.
MetranFields ViewMetranParams(const DeviceParams& params);

// Into msenstype, mox, mcl, mdest, mprecis, mmat and mdat:
// - msenstype: a decimal integer, 0 when the text is not one; its low 16 bits;
// - the lists: their item indexes, 65535 when nothing is selected;
// - mprecis: the text read as a single-precision number, times 100 and rounded
//   down, so 0.29 gives 28 (the float 0.29 lies just below it); 0 without a
//   number; 255 for anything beyond 0..255 (negative or larger);
// - mmat: a decimal integer, 0 when the text is not one, 127 beyond 0..127;
// - mdat: the text filled up with blanks to 32 characters (or cut to them),
//   Windows-1251, two a register, the first in the high byte.
void GatherMetranParams(const MetranFields& fields, DeviceParams& params);

// The accuracy as stored, from the text of Edit93.
uint16_t MetranAccuracyFromText(const QString& text);

} // namespace kve
