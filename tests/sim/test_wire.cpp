// SPDX-License-Identifier: MIT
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

// Two devices answering one request together: the second one bit late
// (least significant bit first, the idle 1 ahead of it), OR-ed with the first.
TEST(SimWire, CollidedAnswers)
{
    struct Row
    {
        const char* what;
        const char* first;
        const char* second;
        const char* line;
    };
    const Row rows[] = {
        {"the same two bytes", "01 03", "01 03", "03 07"},
        {"a top bit carried into the next byte", "00 00", "80 00", "01 01"},
        {"the longer answer's tail as it is", "01 03 80", "80", "01 03 80"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(toHex(collidedAnswers(hex(row.first), hex(row.second))), row.line) << row.what;
    // Even identical answers do not pass for one.
    const Bytes answer = hex("01 03 02 4B 56 0E 8A");
    const Bytes line = collidedAnswers(answer, answer);
    EXPECT_FALSE(crcMatches(line.data(), line.size()));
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
