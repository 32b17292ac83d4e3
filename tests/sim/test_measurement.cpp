// SPDX-License-Identifier: MIT
// The measurement chain and the control channel.
#include "sim_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace kve::sim::test {
namespace {

using namespace std::chrono_literals;

// Reads count words from address through the control channel, whose answer is "ok" followed by
// decimal words. The status and the count are checked with non-fatal expectations, so after a bad
// answer the test goes on and the returned vector can be shorter than count.
std::vector<uint16_t> getWords(RunningSim& sim, int address, int count)
{
    const std::string answer = sim.control("get " + std::to_string(address) + " " + std::to_string(count));
    std::istringstream in(answer);
    std::string ok;
    in >> ok;
    std::vector<uint16_t> words;
    unsigned value;
    while (in >> value)
        words.push_back(static_cast<uint16_t>(value));
    EXPECT_EQ(ok, "ok") << answer;
    EXPECT_EQ(words.size(), static_cast<size_t>(count)) << answer;
    return words;
}

// Splits value into its high and low word with wordsOf and writes both in one set command, high
// word first. A refused set ends only this helper, because an ASSERT returns from the function it
// is in.
void setFloat(RunningSim& sim, int address, float value)
{
    uint16_t high, low;
    wordsOf(value, high, low);
    ASSERT_EQ(sim.control("set " + std::to_string(address) + " " + std::to_string(high) + " " + std::to_string(low)),
              "ok");
}

// PIZMF decoded with the byte order carried in STATP bits 15-14.
float measuredValue(const std::vector<uint16_t>& block)
{
    // Bits 15-14 of STATP (block word 4) pick one of four layouts: 0 is high word first, 1 swaps
    // the two words, 2 swaps the bytes inside each word, and 3 does both. A two-bit value cannot
    // exceed 3, so default is case 3. For 100.0f (0x42C80000), order 0 holds 0x42C8 then 0x0000,
    // and order 3 holds 0x0000 then 0xC842.
    const unsigned order = block[4] >> 14;
    const uint8_t r0h = block[0] >> 8, r0l = block[0] & 0xFF, r1h = block[1] >> 8, r1l = block[1] & 0xFF;
    uint8_t b[4]; // most significant first
    switch (order) {
    case 0:
        b[0] = r0h, b[1] = r0l, b[2] = r1h, b[3] = r1l;
        break;
    case 1:
        b[0] = r1h, b[1] = r1l, b[2] = r0h, b[3] = r0l;
        break;
    case 2:
        b[0] = r0l, b[1] = r0h, b[2] = r1l, b[3] = r1h;
        break;
    default:
        b[0] = r1l, b[1] = r1h, b[2] = r0l, b[3] = r0h;
        break;
    }
    return floatOf(static_cast<uint16_t>(b[0] << 8 | b[1]), static_cast<uint16_t>(b[2] << 8 | b[3]));
}

TEST(SimMeasurement, ChainFollowsTheRegisters)
{
    RunningSim sim({"--noise", "0"});
    TempDir dir;
    const std::string defaults = dir.path("defaults.img");
    // The image is saved before any row runs, so it holds the start-up registers with noise off.
    ASSERT_EQ(sim.control("save " + defaults), "ok");

    struct Row
    {
        const char* what;
        std::vector<std::string> commands;
        double kpa;
        float value;
        uint16_t relative, izmerr, statp;
    };
    uint16_t h11, l11;
    wordsOf(1.1f, h11, l11);
    // DIAP is written as 1.1, and the shift row writes 1.0, 2.0 and 3.0 as float word pairs. With
    // these, 100 kPa reads 100 × 1.1 + 1 + 2 + 3 = 116.
    const std::string diap11 = "set 1300 " + std::to_string(h11) + " " + std::to_string(l11);
    // The relative word is the value's share of the 0..250 range scaled to 65536: 100/250 × 65536
    // = 26214, and 116/250 gives 30408. At 270 or 280 kPa it saturates at 65535. In the expected
    // STATP, the high byte follows the unit written to 1280, bits 15-14 hold the byte order, and
    // the low flags differ by row.
    const Row rows[] = {
        {"defaults, кПа", {}, 100, 100.0f, 26214, 0, 0x0200},
        {"МПа", {"set 1280 1"}, 100, 0.1f, 26214, 0, 0x0100},
        {"percent of the sensor range", {"set 1280 0"}, 50, 20.0f, 13107, 0, 0x0000},
        {"byte order 3 carried in STATP", {"set 1302 3"}, 100, 100.0f, 26214, 0, 0xC200},
        {"DIAP and the three shifts",
         {diap11, "set 1298 16256 0", "set 1568 16384 0", "set 1570 16448 0"},
         100,
         116.0f,
         30408,
         0,
         0x0220},
        {"root extraction", {"set 1297 1"}, 62.5, 125.0f, 32768, 0, 0x0240},
        {"above the range within the allowance", {}, 270, 270.0f, 65535, 0, 0x0200},
        {"above the range beyond the allowance", {}, 280, 280.0f, 65535, 0x0004, 0x0200},
        {"below the range without allowance", {"set 1282 0"}, -1, -1.0f, 0, 0x0002, 0x0200},
        {"zero cut-off", {"set 1282 7", "set 1292 655"}, 2, 0.0f, 0, 0, 0x0200},
        {"checksum reference differs", {"set 1151 0"}, 100, 100.0f, 26214, 0x0200, 0x0200},
    };
    // In the root row, 62.5 kPa is 0.25 of the range and its square root is 0.5, so the value is
    // 125 kPa and the relative word is 32768.
    for (const Row& row : rows) {
        // Reloading the saved image before each row keeps one row's commands from reaching the
        // next.
        ASSERT_EQ(sim.control("load " + defaults), "ok") << row.what;
        for (const std::string& command : row.commands)
            ASSERT_EQ(sim.control(command), "ok") << row.what << ": " << command;
        std::ostringstream pressure;
        pressure << "pressure " << row.kpa;
        ASSERT_EQ(sim.control(pressure.str()), "ok");
        const auto block = getWords(sim, 256, 11);
        EXPECT_FLOAT_EQ(measuredValue(block), row.value) << row.what;
        // The tolerance of one count covers rounding, as in 26214.4 for 40 %.
        EXPECT_NEAR(block[2], row.relative, 1) << row.what;
        EXPECT_EQ(block[3], row.izmerr) << row.what;
        EXPECT_EQ(block[4], row.statp) << row.what;
        // Words 8 and 9 hold a float that must stay 23.5 in every row, whatever the unit, trims or
        // pressure.
        EXPECT_FLOAT_EQ(floatOf(block[8], block[9]), 23.5f) << row.what;
    }

    // The processing block shows the stages: sensor kPa, value in the unit,
    // damped, trimmed kPa, cut-off, root.
    ASSERT_EQ(sim.control("load " + defaults), "ok");
    // Unit 6 reads kPa divided by 100, so 50 kPa shows as 0.5 in the stages that use the unit and
    // as 50 in the kPa stages. The damped, cut-off and root stages equal their inputs here.
    ASSERT_EQ(sim.control("set 1280 6"), "ok");
    ASSERT_EQ(sim.control("pressure 50"), "ok");
    const auto processing = getWords(sim, 288, 18);
    const float expected[] = {50.0f, 0.5f, 0.5f, 50.0f, 0.5f, 0.5f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(floatOf(processing[2 * i], processing[2 * i + 1]), expected[i]) << "stage " << i;
    // The last of the 18 words repeats STATP, with unit 6 in the high byte and byte order 0.
    EXPECT_EQ(processing[17], 0x0600);
}

TEST(SimMeasurement, DampingApproachesTheNewPressure)
{
    RunningSim sim({"--noise", "0"});
    ASSERT_EQ(sim.control("set 1287 5"), "ok"); // T90 = 0.5 s
    EXPECT_FLOAT_EQ(measuredValue(getWords(sim, 256, 11)), 100.0f);
    ASSERT_EQ(sim.control("pressure 200"), "ok");
    // The first read after the step must lag behind the new pressure and show STATP bit 0x0080
    // while damping is under way.
    const auto first = getWords(sim, 256, 11);
    EXPECT_LT(measuredValue(first), 190.0f);
    EXPECT_EQ(first[4] & 0x0080, 0x0080) << "damping bit of STATP";
    // Polls every 20 ms until the value is within 0.1 of 200 or 20 s have passed. The upper bound
    // then checks that the value never overshoots.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    float value = 0;
    while ((value = measuredValue(getWords(sim, 256, 11))) < 199.9f && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_GE(value, 199.9f);
    EXPECT_LE(value, 200.0f);
}

TEST(SimMeasurement, RampAndSineMove)
{
    RunningSim sim({"--noise", "0"});
    ASSERT_EQ(sim.control("pressure ramp 0 100 0.3"), "ok");
    // The first read is expected to land while the ramp is still climbing.
    EXPECT_LT(measuredValue(getWords(sim, 256, 11)), 100.0f);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    float value = 0;
    while ((value = measuredValue(getWords(sim, 256, 11))) < 100.0f && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_FLOAT_EQ(value, 100.0f) << "the ramp holds its end";

    // The sine must swing past 80 and 120 in the time left, but never leave 50..150, which is 100
    // plus or minus 50 with a small float margin.
    ASSERT_EQ(sim.control("pressure sine 100 50 0.4"), "ok");
    float low = 1000, high = -1000;
    // The second deadline lies 20 s past the first, so the sine keeps its own allowance even if
    // the ramp used most of the first.
    while ((low > 80 || high < 120) && std::chrono::steady_clock::now() < deadline + 20s) {
        value = measuredValue(getWords(sim, 256, 11));
        low = std::min(low, value);
        high = std::max(high, value);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_LE(low, 80.0f);
    EXPECT_GE(high, 120.0f);
    EXPECT_GE(low, 50.0f - 1e-3f);
    EXPECT_LE(high, 150.0f + 1e-3f);
}

// Every word of a block read comes from the same sample: the relative value
// agrees with PIZMF even when the noise is large.
TEST(SimMeasurement, BlockWordsBelongTogether)
{
    // With noise 20 every read carries a different sample, so the words agree only if they come
    // from one sample.
    RunningSim sim({"--noise", "20"});
    for (int i = 0; i < 10; ++i) {
        const auto block = getWords(sim, 256, 11);
        // The share is clamped the way the relative word saturates: 270 kPa maps to 65535, not
        // 70779.
        const double share = std::clamp(measuredValue(block) / 250.0, 0.0, 65535.0 / 65536);
        EXPECT_NEAR(block[2], share * 65536, 1.0) << "read " << i;
    }
}

// A zero trim by hand: SHIFT_USR = target - reading moves the next reading
// to the target, within the noise.
TEST(SimMeasurement, ManualZeroAdjustmentReachesTheTarget)
{
    // Noise 0.02 keeps each reading within the 0.15 tolerance of the applied 0.7 kPa.
    RunningSim sim({"--noise", "0.02", "--pressure", "0.7"});
    const float reading = measuredValue(getWords(sim, 256, 11));
    EXPECT_NEAR(reading, 0.7f, 0.15f);
    const float target = 0.0f;
    // SHIFT_USR at 1568 is written as target − reading, about −0.7, which cancels the offset in
    // the reads that follow.
    setFloat(sim, 1568, target - reading);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(measuredValue(getWords(sim, 256, 11)), target, 0.15f);

    // The span follows DIAP_USR the same way: 250 kPa applied, 1 % high.
    ASSERT_EQ(sim.control("noise 0"), "ok");
    // The shift is cleared first so that the span check sees only DIAP_USR: 250 × 1.01 = 252.5.
    setFloat(sim, 1568, 0.0f);
    ASSERT_EQ(sim.control("pressure 250"), "ok");
    setFloat(sim, 1572, 1.01f);
    EXPECT_NEAR(measuredValue(getWords(sim, 256, 11)), 252.5f, 0.001f);
}

TEST(SimControl, CommandsAndErrors)
{
    RunningSim sim({"--noise", "0"});
    struct Row
    {
        const char* command;
        const char* answerStart;
    };
    // get 1152 3 returns the identity words in decimal. 0x10000 is one above the largest word, and
    // "1,5" is refused because the decimal separator must be a point.
    const Row rows[] = {
        {"get 1152 3", "ok 19286 17714 20"},
        {"get", "error "},
        {"set 65528 0x10000", "error "},
        {"pressure abc", "error "},
        {"pressure 1,5", "error "},
        {"fault nonsense", "error "},
        {"init maybe", "error "},
        {"device 9", "error "},
        {"frobnicate", "error "},
        {"device", "ok 1@19200/none*"},
        {"load /nonexistent/image", "error "},
    };
    // rfind at position 0 tests that the answer starts with answerStart. The failure message sends
    // the command a second time.
    for (const Row& row : rows)
        EXPECT_EQ(sim.control(row.command).rfind(row.answerStart, 0), 0u)
            << row.command << " -> " << sim.control(row.command);

    // Commands through the control channel act like the device's own.
    ASSERT_EQ(sim.control("set 1046 1"), "ok");
    // Writing 1 to 1046 through the control channel counts as one blink in the stats line.
    EXPECT_NE(sim.control("stats").find(" blinks=1 "), std::string::npos);
    // Writing 1 to 1047 latches the measurement into the block at 768, so the later change to 150
    // shows only at 256. The block at 2048 stays at 100.
    ASSERT_EQ(sim.control("set 1047 1"), "ok");
    ASSERT_EQ(sim.control("pressure 150"), "ok");
    EXPECT_FLOAT_EQ(measuredValue(getWords(sim, 768, 11)), 100.0f) << "latched before the change";
    EXPECT_FLOAT_EQ(measuredValue(getWords(sim, 256, 11)), 150.0f);
    EXPECT_FLOAT_EQ(measuredValue(getWords(sim, 2048, 11)), 100.0f) << "constant block";

    // FSET: the unlock word stores the working settings as factory ones,
    // 1 brings them back.
    ASSERT_EQ(sim.control("set 1280 3"), "ok");
    // With unit 3 in place, the unlock word in 1276 stores the settings as factory ones. Unit 5 is
    // then undone by writing 1, so 1280 reads 3 again.
    ASSERT_EQ(sim.control("set 1276 0xA55A"), "ok");
    ASSERT_EQ(sim.control("set 1280 5"), "ok");
    ASSERT_EQ(sim.control("set 1276 1"), "ok");
    EXPECT_EQ(sim.control("get 1280"), "ok 3");

    // Register image round trip.
    TempDir dir;
    // 65530 is changed after the save, so only a load that restores the image can bring 4321 back.
    ASSERT_EQ(sim.control("set 65530 4321"), "ok");
    ASSERT_EQ(sim.control("save " + dir.path("a.img")), "ok");
    ASSERT_EQ(sim.control("set 65530 1"), "ok");
    ASSERT_EQ(sim.control("load " + dir.path("a.img")), "ok");
    EXPECT_EQ(sim.control("get 65530"), "ok 4321");
}

TEST(SimControl, NumbersIgnoreTheLocale)
{
    // The locale name is copied before setlocale is called again, since the next call may
    // overwrite the string the pointer refers to.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // In ru_RU.UTF-8 the decimal separator is a comma, so a parser that followed the locale would
    // misread 12.5 and 37.25.
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8"))
        GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
    {
        // The simulator stops at the end of this block, before the locale is restored.
        RunningSim sim({"--noise", "0", "--pressure", "12.5"});
        EXPECT_FLOAT_EQ(measuredValue(getWords(sim, 256, 11)), 12.5f);
        ASSERT_EQ(sim.control("pressure 37.25"), "ok");
        EXPECT_FLOAT_EQ(measuredValue(getWords(sim, 256, 11)), 37.25f);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
} // namespace kve::sim::test
