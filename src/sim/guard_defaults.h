// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kve::sim {

// The write-protection guard words and identity a new installation of the tool
// expects. kvesim stands alone, so it keeps its own copy of the tool's defaults
// (src/device/guard_defaults.h); a test checks that the two agree.
struct GuardWords
{
    uint16_t designator[2]; // ULDESIG; also identity words 1 and 2
    uint16_t unlockWord;    // USERLOCK (both words), and the FSET/HEAD_READ_ASK command word
    uint16_t identity3;     // third identity word (register 1154)
};

inline constexpr GuardWords kDefaultGuard{{0x4B56, 0x4532}, 0xA55A, 0x0014};

} // namespace kve::sim
