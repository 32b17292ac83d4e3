// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kve {

// The write-protection guard words and the identity the tool expects, as a new
// installation has them. The tool reads the values in use from "guard.dat"
// (section "GUARD") and writes these defaults there on first use; kvesim starts
// from the same values. This is the one place they are defined.
//
// The designator pair spells "KV" "E2" in ASCII, so it is easy to spot in an
// exchange log; the third identity word is the family number 20. The unlock
// word is an alternating bit pattern that a stuck or floating line cannot
// produce by accident.
struct GuardWords
{
    uint16_t designator[2]; // written to ULDESIG; also identity words 1 and 2
    uint16_t unlockWord;    // written to both words of USERLOCK, and the FSET/HEAD_READ_ASK command word
    uint16_t identity3;     // third identity word (register 1154)
};

inline constexpr GuardWords kDefaultGuard{{0x4B56, 0x4532}, 0xA55A, 0x0014};

// Keys of guard.dat.
inline constexpr const char* kGuardFileName = "guard.dat";
inline constexpr const char* kGuardSection = "GUARD";
inline constexpr const char* kGuardKeyDesignator1 = "Designator1";
inline constexpr const char* kGuardKeyDesignator2 = "Designator2";
inline constexpr const char* kGuardKeyUnlock = "UnlockWord";
inline constexpr const char* kGuardKeyIdentity3 = "Identity3";

} // namespace kve
