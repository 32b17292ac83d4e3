// SPDX-License-Identifier: MIT
// kvesim against mbpoll, a Modbus master that shares no code with the tool.
// mbpoll counts registers from 1 unless told -0 (the harness passes it), and
// writes a single value with function 6, so writes here carry two values.
#include "sim_harness.h"

#include "sim/guard_defaults.h"

#include <gtest/gtest.h>

namespace kve::sim::test {
namespace {

const char* const kQuickTimeout = " -o 0.3";

class SimMbpoll : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveMbpoll())
            GTEST_SKIP() << "mbpoll is not installed";
    }
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(SimMbpoll, ReadsIdentityMeasurementAndUserRegisters)
{
    RunningSim sim({"--noise", "0"});
    // Identity: the designator pair and the third word of guard_defaults.h.
    auto r = mbpoll("-a 1 -b 19200 -P none -t 4:hex -r 1152 -c 3", sim.pty());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "[1152]: \t0x4B56")) << r.output;
    EXPECT_TRUE(contains(r.output, "[1153]: \t0x4532")) << r.output;
    EXPECT_TRUE(contains(r.output, "[1154]: \t0x0014")) << r.output;

    // Measurement block: 100 kPa as a float (high word first), 40 % of the
    // 0..250 range, no error, STATP = кПа, order 0.
    r = mbpoll("-a 1 -b 19200 -P none -r 256 -c 11", sim.pty());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* line : {"[256]: \t17096", "[257]: \t0", "[258]: \t26214", "[259]: \t0", "[260]: \t512"})
        EXPECT_TRUE(contains(r.output, line)) << line << "\n" << r.output;

    r = mbpoll("-a 1 -b 19200 -P none -r 65528", sim.pty(), "0x1234 0xBEEF");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = mbpoll("-a 1 -b 19200 -P none -t 4:hex -r 65528 -c 8", sim.pty());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "[65528]: \t0x1234")) << r.output;
    EXPECT_TRUE(contains(r.output, "[65529]: \t0xBEEF")) << r.output;
    EXPECT_TRUE(contains(r.output, "[65535]: \t0x0000")) << r.output;

    // Function 6 is not among the device's functions.
    r = mbpoll("-a 1 -b 19200 -P none -r 65528", sim.pty(), "7");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(contains(r.output, "Illegal function")) << r.output;
}

TEST_F(SimMbpoll, ReadsTheSerialNumber)
{
    // kvesim's default serial number is 70000: 0x0001 in 1025, 0x1170 in 1026,
    // the high word first.
    RunningSim sim({"--noise", "0"});
    auto r = mbpoll("-a 1 -b 19200 -P none -r 1025 -c 2", sim.pty());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "[1025]: \t1\n")) << r.output;
    EXPECT_TRUE(contains(r.output, "[1026]: \t4464\n")) << r.output;

    // The same pair as one 32-bit number, high word first.
    r = mbpoll("-a 1 -b 19200 -P none -t 4:int -B -r 1025 -c 1", sim.pty());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "[1025]: \t70000\n")) << r.output;
}

TEST_F(SimMbpoll, WrongLineSettingsGetNoAnswer)
{
    RunningSim sim({"--device", "address=1,baud=19200,parity=odd"});
    struct Row
    {
        const char* what;
        const char* line;
        bool answered;
    };
    const Row rows[] = {
        {"matching", "-b 19200 -P odd", true},
        {"wrong baud", "-b 9600 -P odd", false},
        {"no parity", "-b 19200 -P none", false},
        {"even parity", "-b 19200 -P even", false},
    };
    for (const Row& row : rows) {
        const auto r = mbpoll(std::string("-a 1 -r 1152 ") + row.line + kQuickTimeout, sim.pty());
        EXPECT_EQ(r.exitCode == 0, row.answered) << row.what << "\n" << r.output;
        if (!row.answered) {
            EXPECT_TRUE(contains(r.output, "timed out")) << row.what << "\n" << r.output;
        }
    }
}

TEST_F(SimMbpoll, WriteProtection)
{
    RunningSim sim({"--noise", "0"});
    const std::string line = "-a 1 -b 19200 -P none ";
    // unit and XNUL while locked
    auto r = mbpoll(line + "-r 1280", sim.pty(), "6 2");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(contains(r.output, "Illegal data value")) << r.output;

    r = mbpoll(line + "-r 1264", sim.pty(), "0x4B56 0x4532");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = mbpoll(line + "-r 1278", sim.pty(), "0xA55A 0xA55A");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = mbpoll(line + "-r 1280", sim.pty(), "6 2");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    r = mbpoll(line + "-r 1278", sim.pty(), "0 0");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = mbpoll(line + "-r 1280", sim.pty(), "2 2");
    EXPECT_TRUE(contains(r.output, "Illegal data value")) << r.output;

    // The unit took effect: 100 kPa read in bar.
    EXPECT_EQ(sim.control("get 1280"), "ok 6");
    const auto words = sim.control("get 256 2");
    uint16_t high = 0, low = 0;
    ASSERT_EQ(std::sscanf(words.c_str(), "ok %hu %hu", &high, &low), 2) << words;
    EXPECT_FLOAT_EQ(floatOf(high, low), 1.0f);
}

TEST_F(SimMbpoll, TwoDevicesOnOneLine)
{
    RunningSim sim({"--device", "address=1,baud=19200,parity=none", "--device", "address=2,baud=9600,parity=even"});
    ASSERT_EQ(sim.control("device 2"), "ok 2@9600/even");
    ASSERT_EQ(sim.control("set 65528 22"), "ok");
    ASSERT_EQ(sim.control("device 1"), "ok 1@19200/none");
    ASSERT_EQ(sim.control("set 65528 11"), "ok");

    struct Row
    {
        const char* what;
        const char* args;
        const char* value;
    };
    const Row rows[] = {
        {"device 1 on its line", "-a 1 -b 19200 -P none", "[65528]: \t11"},
        {"device 2 on its line", "-a 2 -b 9600 -P even", "[65528]: \t22"},
        {"device 2 on the line of device 1", "-a 2 -b 19200 -P none", nullptr},
        {"device 1 on the line of device 2", "-a 1 -b 9600 -P even", nullptr},
    };
    for (const Row& row : rows) {
        const auto r = mbpoll(std::string(row.args) + " -r 65528" + kQuickTimeout, sim.pty());
        if (row.value) {
            EXPECT_EQ(r.exitCode, 0) << row.what << "\n" << r.output;
            EXPECT_TRUE(contains(r.output, row.value)) << row.what << "\n" << r.output;
        } else {
            EXPECT_NE(r.exitCode, 0) << row.what << "\n" << r.output;
        }
    }
}

} // namespace
} // namespace kve::sim::test
