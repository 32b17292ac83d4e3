// SPDX-License-Identifier: MIT
#include "sim/wire.h"

#include <algorithm>
#include <cstring>

namespace kve::sim {

// Modbus CRC-16 is bit-reflected, so each byte is folded into the low end. Each of the eight steps
// shifts right and XORs in 0xA001 when the bit shifted out was 1. An empty input returns the
// initial 0xFFFF unchanged.
uint16_t crc16(const uint8_t* data, size_t size)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

void appendCrc(std::vector<uint8_t>& frame)
{
    const uint16_t crc = crc16(frame.data(), frame.size());
    // The low byte must come first because crcMatches compares the byte at size - 2 with the low
    // half and the last byte with the high half.
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
}

bool crcMatches(const uint8_t* frame, size_t size)
{
    // A valid frame needs at least one byte in front of the two CRC bytes, so a frame of only two
    // bytes is refused even when they happen to match.
    if (size < 3)
        return false;
    const uint16_t crc = crc16(frame, size - 2);
    return frame[size - 2] == (crc & 0xFF) && frame[size - 1] == (crc >> 8);
}

void putFloat(uint16_t* words, float value, unsigned order)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint8_t b0 = static_cast<uint8_t>(bits >> 24);
    const uint8_t b1 = static_cast<uint8_t>(bits >> 16);
    const uint8_t b2 = static_cast<uint8_t>(bits >> 8);
    const uint8_t b3 = static_cast<uint8_t>(bits);
    auto word = [](uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); };
    // Only the low two bits of order choose the layout, so order 5 behaves as 1. For 1.0f (bytes
    // 3F 80 00 00), order 0 gives {0x3F80, 0x0000}, order 1 gives {0x0000, 0x3F80}, order 2 gives
    // {0x803F, 0x0000} and order 3 gives {0x0000, 0x803F}.
    switch (order & 3) {
    case 0:
        words[0] = word(b0, b1);
        words[1] = word(b2, b3);
        break;
    case 1:
        words[0] = word(b2, b3);
        words[1] = word(b0, b1);
        break;
    case 2:
        words[0] = word(b1, b0);
        words[1] = word(b3, b2);
        break;
    case 3:
        words[0] = word(b3, b2);
        words[1] = word(b1, b0);
        break;
    }
}

float getFloat(const uint16_t* words)
{
    // words[0] is taken as the high half, so this reads back only what putFloat wrote with order
    // 0.
    const uint32_t bits = static_cast<uint32_t>(words[0]) << 16 | words[1];
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::vector<uint8_t> collidedAnswers(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second)
{
    std::vector<uint8_t> line(std::max(first.size(), second.size()), 0);
    for (size_t i = 0; i < line.size(); ++i) {
        // Bits go out least significant first; the idle line (1) leads the
        // late answer, and each byte carries its predecessor's last bit.
        const unsigned carried = i == 0 ? 1u : i - 1 < second.size() ? second[i - 1] >> 7 : 0u;
        const unsigned late = i < second.size() ? (unsigned(second[i]) << 1 | carried) & 0xFFu : 0u;
        line[i] = uint8_t((i < first.size() ? first[i] : 0u) | late);
    }
    return line;
}

} // namespace kve::sim
