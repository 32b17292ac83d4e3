// SPDX-License-Identifier: MIT
#pragma once

// How values sit in the transmitter's 16-bit registers: 32-bit pairs, floats
// and the four byte orders the device can use for its measured value.

#include <array>
#include <cstdint>

namespace kve {

// A float of the measurement or processing block after DecodeFloat: a value the
// device could not have meant (not a number, beyond +-1e7) is kept as 0 with
// bad set.
struct CheckedFloat
{
    float value = 0.0f;
    bool bad = false;
};

// How the four bytes of an IEEE-754 single are spread over two registers.
// Bytes numbered 0 (most significant) to 3; the name lists, for the wire bytes
// first-register-high, first-low, second-high, second-low, which float byte
// each one is.
enum class FloatByteOrder : uint8_t
{
    Order0123 = 0,
    Order2301 = 1,
    Order1032 = 2,
    Order3210 = 3,
};

// Only the low two bits count: the device sends the code in STATP bits 15-14.
FloatByteOrder FloatByteOrderFromCode(unsigned code);

// Not a number, or beyond +-10 000 000 (the bounds themselves are good).
bool IsBadFloat(float value);

// The float carried by two registers in the given order, bit for bit, no check.
float AssembleFloat(uint16_t first, uint16_t second, FloatByteOrder order = FloatByteOrder::Order0123);
// The two registers that carry value in the given order.
std::array<uint16_t, 2> EncodeFloat(float value, FloatByteOrder order = FloatByteOrder::Order0123);
// AssembleFloat followed by IsBadFloat: a bad value gives 0.0 and bad set.
CheckedFloat DecodeFloat(uint16_t first, uint16_t second, FloatByteOrder order);

// A 32-bit value in two registers, high word first.
inline uint32_t AssemblePair(uint16_t first, uint16_t second)
{
    return static_cast<uint32_t>(first) << 16 | second;
}
inline std::array<uint16_t, 2> EncodePair(uint32_t value)
{
    return {static_cast<uint16_t>(value >> 16), static_cast<uint16_t>(value & 0xFFFFu)};
}

} // namespace kve
