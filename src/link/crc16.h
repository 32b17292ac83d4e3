// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace kve {

// The Modbus RTU CRC-16 of bytes[0..lastIndex] inclusive; sent low byte first.
// lastIndex is the frame length without its CRC, minus one.
constexpr uint16_t ModbusCrc16(const uint8_t* bytes, size_t lastIndex)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i <= lastIndex; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (crc & 1u) != 0;
            crc = static_cast<uint16_t>(crc >> 1);
            if (carry)
                crc ^= 0xA001;
        }
    }
    return crc;
}

} // namespace kve
