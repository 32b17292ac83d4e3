// SPDX-License-Identifier: MIT
#pragma once

// Texts that stand for codes of the device and the link, one table each.

#include "device/register_encoding.h"
#include "link/link_codes.h"

#include <cstdint>

namespace kve {

// BaudRateText, the rate of a speed code, is the link's (link/link_codes.h).

// kvectl's words for the parity codes 0..2: "none", "odd", "even"; empty for any other.
const char* ParityName(uint16_t parityCode);

// "0 1 2 3", "2 3 0 1", "1 0 3 2", "3 2 1 0": also the texts of the choice list.
const char* FloatByteOrderText(FloatByteOrder order);

} // namespace kve
