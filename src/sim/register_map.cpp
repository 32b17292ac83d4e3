// SPDX-License-Identifier: MIT
#include "sim/register_map.h"

#include <cstddef>

namespace kve::sim::reg {
namespace {

struct Range
{
    uint32_t first;
    uint32_t last; // inclusive
};

// Blocks of the map. Gaps between named registers inside a block (1035, 1037,
// 1049, 1283, 1307..1310, ...) belong to the block and read 0.
constexpr Range kReadable[] = {
    {256, 266},   {288, 305},   {512, 523},   {768, 778},   {1008, 1051},
    {1150, 1154}, {1264, 1265}, {1276, 1574}, {2048, 2058}, {65528, 65535},
};

constexpr Range kWritable[] = {
    {1024, 1034}, // model, serial, versions, date, link parameters
    {1036, 1036}, // wdt
    {1038, 1047}, // user text, blink, LATCH
    {1050, 1051}, // DELY, TimeGapDev
    {1151, 1151}, // pgmcsacnt1
    {1264, 1265}, // ULDESIG
    {1276, 1282}, // FSET, HEAD_READ_ASK, USERLOCK, unit, XNUL, XBND
    {1284, 1287}, // XFSET, XEPWR, XHCHK, NS
    {1292, 1302}, // cut-offs, overshoots, XSQR, SHIFT, DIAP, fltype
    {1328, 1337}, // ADC settings
    {1341, 1504}, // polynomial area as the polynomial write covers it
    {1546, 1574}, // Metran parameters, SHIFT_USR, SHIFT_SCALE, DIAP_USR, digits
    {65528, 65535},
};

// Needs no unlock: the commands the tool sends bare, the guard itself, the
// Metran parameters and the user registers.
constexpr Range kUnprotected[] = {
    {1046, 1047}, {1264, 1265}, {1277, 1279}, {1546, 1567}, {65528, 65535},
};

constexpr Range kCommands[] = {
    {1046, 1047},
    {1264, 1265},
    {1276, 1279},
};

constexpr Range kWorkingSettings[] = {
    {1038, 1045},
    {1280, 1306},
    {1328, 1337},
    {1568, 1574},
};

template <std::size_t N>
constexpr bool inside(uint16_t address, const Range (&ranges)[N])
{
    for (const Range& range : ranges)
        if (address >= range.first && address <= range.last)
            return true;
    return false;
}

} // namespace

bool isReadable(uint16_t address)
{
    return inside(address, kReadable);
}
bool isWritable(uint16_t address)
{
    return inside(address, kWritable);
}
bool isProtected(uint16_t address)
{
    return isWritable(address) && !inside(address, kUnprotected);
}
bool isCommand(uint16_t address)
{
    return inside(address, kCommands);
}
bool isWorkingSetting(uint16_t address)
{
    return inside(address, kWorkingSettings) && !isCommand(address);
}

bool overlaps(uint32_t first, uint32_t count, uint32_t blockFirst, uint32_t blockCount)
{
    return first < blockFirst + blockCount && blockFirst < first + count;
}

} // namespace kve::sim::reg
