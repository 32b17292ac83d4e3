// SPDX-License-Identifier: MIT
#include "device/register_encoding.h"

#include <bit>
#include <cmath>

namespace kve {

namespace {

uint16_t swapBytes(uint16_t word)
{
    // Swaps the two bytes of a word, so 0x1234 becomes 0x3412.
    return static_cast<uint16_t>((word << 8) | (word >> 8));
}

} // namespace

FloatByteOrder FloatByteOrderFromCode(unsigned code)
{
    // Only the low two bits are kept, so code 6 (binary 110) gives Order1032.
    return static_cast<FloatByteOrder>(code & 3u);
}

bool IsBadFloat(float value)
{
    // A comparison with NaN is always false, so NaN needs its own test; infinities fail the
    // bounds, and ±1e7 themselves pass.
    return std::isnan(value) || value > 10000000.0f || value < -10000000.0f;
}

float AssembleFloat(uint16_t first, uint16_t second, FloatByteOrder order)
{
    uint16_t high = first;
    uint16_t low = second;
    // Each case rearranges the wire words into Order0123's high and low. For Order2301 the second
    // register carries float bytes 0 and 1, so it becomes the high word.
    switch (order) {
    case FloatByteOrder::Order0123:
        break;
    case FloatByteOrder::Order2301:
        high = second;
        low = first;
        break;
    case FloatByteOrder::Order1032:
        high = swapBytes(first);
        low = swapBytes(second);
        break;
    case FloatByteOrder::Order3210:
        high = swapBytes(second);
        low = swapBytes(first);
        break;
    }
    return std::bit_cast<float>(AssemblePair(high, low));
}

std::array<uint16_t, 2> EncodeFloat(float value, FloatByteOrder order)
{
    const auto [high, low] = EncodePair(std::bit_cast<uint32_t>(value));
    // Each case undoes the matching AssembleFloat case; Order0123 falls through to the final
    // return.
    switch (order) {
    case FloatByteOrder::Order0123:
        break;
    case FloatByteOrder::Order2301:
        return {low, high};
    case FloatByteOrder::Order1032:
        return {swapBytes(high), swapBytes(low)};
    case FloatByteOrder::Order3210:
        return {swapBytes(low), swapBytes(high)};
    }
    return {high, low};
}

CheckedFloat DecodeFloat(uint16_t first, uint16_t second, FloatByteOrder order)
{
    const float value = AssembleFloat(first, second, order);
    // The raw bits of a bad value are dropped, and only the bad flag tells 0 apart from a real
    // zero.
    if (IsBadFloat(value))
        return {0.0f, true};
    return {value, false};
}

} // namespace kve
