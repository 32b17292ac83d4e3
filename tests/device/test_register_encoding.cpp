// SPDX-License-Identifier: MIT
// Floats and pairs in registers: the four byte orders and the plausibility check.
#include "device/register_encoding.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace kve {
namespace {

// The bounds of plus and minus 1e7 are themselves plausible, and one unit past them is not. Both
// values are below 2^24, so a float holds them exactly and the boundary is tested without
// rounding. NaN and both infinities count as bad as well.
TEST(FloatChecks, IsBadFloat)
{
    struct Row
    {
        const char* what;
        float value;
        bool bad;
    };
    const Row rows[] = {
        {"upper bound", 10000000.0f, false},
        {"lower bound", -10000000.0f, false},
        {"above", 10000001.0f, true},
        {"below", -10000001.0f, true},
        {"zero", 0.0f, false},
        {"nan", std::numeric_limits<float>::quiet_NaN(), true},
        {"inf", std::numeric_limits<float>::infinity(), true},
        {"minus inf", -std::numeric_limits<float>::infinity(), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsBadFloat(row.value), row.bad) << row.what;
}

TEST(FloatChecks, ByteOrders)
{
    // 1.0 is 3F 80 00 00, -2.5 is C0 20 00 00 and 1.4e-45 is 00 00 00 01, most significant first.
    struct Row
    {
        FloatByteOrder order;
        const char* text;
        uint16_t one[2];
        uint16_t minus25[2];
        uint16_t tiny[2];
    };
    // Each order lists where the big-endian bytes land. For example, "2 3 0 1" swaps the two
    // registers, so 1.0 becomes 0000 3F80, and "1 0 3 2" swaps the bytes inside each register, so
    // 3F80 becomes 803F.
    const Row rows[] = {
        {FloatByteOrder::Order0123, "0 1 2 3", {0x3F80, 0x0000}, {0xC020, 0x0000}, {0x0000, 0x0001}},
        {FloatByteOrder::Order2301, "2 3 0 1", {0x0000, 0x3F80}, {0x0000, 0xC020}, {0x0001, 0x0000}},
        {FloatByteOrder::Order1032, "1 0 3 2", {0x803F, 0x0000}, {0x20C0, 0x0000}, {0x0000, 0x0100}},
        {FloatByteOrder::Order3210, "3 2 1 0", {0x0000, 0x803F}, {0x0000, 0x20C0}, {0x0100, 0x0000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The enum's underlying value is its own code, so the round trip must give back the same
        // order.
        EXPECT_EQ(FloatByteOrderFromCode(static_cast<unsigned>(row.order)), row.order);
        const CheckedFloat one = DecodeFloat(row.one[0], row.one[1], row.order);
        EXPECT_EQ(one.value, 1.0f);
        EXPECT_FALSE(one.bad);
        EXPECT_EQ(DecodeFloat(row.minus25[0], row.minus25[1], row.order).value, -2.5f);
        // In 1.0 and -2.5 the low register is zero, so they cannot show where its bytes go. The
        // lone 01 byte of the smallest denormal can.
        EXPECT_EQ(std::bit_cast<uint32_t>(AssembleFloat(row.tiny[0], row.tiny[1], row.order)), 1u);
        const auto words = EncodeFloat(-2.5f, row.order);
        EXPECT_EQ(words[0], row.minus25[0]);
        EXPECT_EQ(words[1], row.minus25[1]);
    }
    // 2e7 is 4B 98 96 80: readable, but beyond the plausible range.
    const CheckedFloat big = DecodeFloat(0x4B98, 0x9680, FloatByteOrder::Order0123);
    // Out of range is reported as bad with the value zeroed, so a caller never sees 2e7.
    EXPECT_TRUE(big.bad);
    EXPECT_EQ(big.value, 0.0f);
    // The range check is in DecodeFloat only; AssembleFloat returns the bits as they are.
    EXPECT_EQ(AssembleFloat(0x4B98, 0x9680, FloatByteOrder::Order0123), 2e7f);
    const CheckedFloat nan = DecodeFloat(0x7FC0, 0x0000, FloatByteOrder::Order0123);
    EXPECT_TRUE(nan.bad);
    EXPECT_EQ(nan.value, 0.0f);
    // A code outside 0 to 3 still maps to an order.
    EXPECT_EQ(FloatByteOrderFromCode(0xC3), FloatByteOrder::Order3210);
}

TEST(RegisterPairs, HighWordFirst)
{
    // The high word comes first: 0x0001 * 65536 + 0x1170 (4464) = 70000.
    EXPECT_EQ(AssemblePair(0x0001, 0x1170), 70000u);
    EXPECT_EQ(EncodePair(70000), (std::array<uint16_t, 2>{0x0001, 0x1170}));
}

} // namespace
} // namespace kve
