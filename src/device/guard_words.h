// SPDX-License-Identifier: MIT
#pragma once

#include "device/guard_defaults.h"
#include "files/settings_file.h"

#include <QString>

#include <array>
#include <cstdint>

namespace kve {

// Reads the guard words from guard.dat (section "GUARD"), creating the file with
// the defaults on first use and writing back every key it read. A key that is
// missing or not a number gives its default; only the low 16 bits count. When
// the file cannot be written the values read are still returned in guard.
FileResult LoadGuardWords(GuardWords& guard, const QString& path = QString::fromLatin1(kGuardFileName));

// The three identity words (registers 1152..1154) a genuine device answers with.
std::array<uint16_t, 3> ExpectedIdentity(const GuardWords& guard);

} // namespace kve
