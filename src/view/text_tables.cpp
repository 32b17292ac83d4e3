// SPDX-License-Identifier: MIT
#include "view/text_tables.h"

namespace kve {

// Maps device codes to the texts kvectl shows: a parity code indexes a three-entry table, and a
// float byte order picks one of four digit orders; any other code gives an empty string.
const char* ParityName(uint16_t parityCode)
{
    static const char* const kNames[] = {"none", "odd", "even"};
    return parityCode < std::size(kNames) ? kNames[parityCode] : "";
}

const char* FloatByteOrderText(FloatByteOrder order)
{
    switch (order) {
    case FloatByteOrder::Order0123:
        return "0 1 2 3";
    case FloatByteOrder::Order2301:
        return "2 3 0 1";
    case FloatByteOrder::Order1032:
        return "1 0 3 2";
    case FloatByteOrder::Order3210:
        return "3 2 1 0";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

} // namespace kve
