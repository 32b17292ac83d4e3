#include "sim/wire.h"
#include "sim_harness.h"

#include <gtest/gtest.h>

namespace kve::sim::test {
namespace {

TEST(SimWire, CrcOfKnownFrames)
{
    struct Row
    {
        const char* what;
        const char* frame;
    };
    const Row rows[] = {
        {"read one register at 0", "01 03 00 00 00 01 84 0A"},
        {"exception 2 answer", "01 83 02 C0 F1"},
    };
    for (const Row& row : rows) {
        const Bytes frame = hex(row.frame);
        EXPECT_TRUE(crcMatches(frame.data(), frame.size())) << row.what;
        Bytes body(frame.begin(), frame.end() - 2);
        appendCrc(body);
        EXPECT_EQ(toHex(body), toHex(frame)) << row.what;
    }
    const Bytes corrupted = hex("01 03 00 00 00 01 84 0B");
    EXPECT_FALSE(crcMatches(corrupted.data(), corrupted.size()));
}

// 1.0 is 3F 80 00 00, most significant byte first.
TEST(SimWire, MeasuredValueInEachByteOrder)
{
    const uint16_t expected[4][2] = {{0x3F80, 0x0000}, {0x0000, 0x3F80}, {0x803F, 0x0000}, {0x0000, 0x803F}};
    for (unsigned order = 0; order < 4; ++order) {
        uint16_t words[2] = {};
        putFloat(words, 1.0f, order);
        EXPECT_EQ(words[0], expected[order][0]) << "order " << order;
        EXPECT_EQ(words[1], expected[order][1]) << "order " << order;
    }
}

} // namespace
} // namespace kve::sim::test
