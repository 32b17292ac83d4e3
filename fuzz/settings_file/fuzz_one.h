// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace kve {

// Takes the input as the bytes of a settings file, reads and writes a few keys
// through SettingsFile and aborts when an invariant does not hold.
void fuzzOne(const uint8_t* data, size_t size);

} // namespace kve
