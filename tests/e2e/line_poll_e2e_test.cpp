// SPDX-License-Identifier: MIT
// The line poll over the real Modbus master and termios port, against a
// kvesim line of eight transmitters at different pressures, one of them
// answering later than the master waits.
#include "support/kvesim_process.h"

#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/posix_serial_port.h"
#include "view/line_poll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace kve;
using namespace kve::test;

namespace {

class InstantWaiter final : public Waiter
{
public:
    void PumpWait(WaitChannel, uint16_t) override {}
};

class SamePort final : public LinkControl
{
public:
    bool ReopenPort(bool) override { return true; }
};

constexpr uint16_t kSlow = 4;

std::vector<std::string> eightDevices()
{
    std::vector<std::string> options;
    for (uint16_t a = 1; a <= 8; ++a) {
        options.push_back("--device");
        options.push_back("address=" + std::to_string(a) + ",baud=19200,parity=none" + (a == kSlow ? ",dely=200" : ""));
    }
    return options;
}

float pressureOf(uint16_t address)
{
    return 10.0f * float(address) + 0.5f;
}

} // namespace

TEST(LinePollE2e, EveryValueIsItsOwnDevicesAndASilencedDeviceComesBack)
{
    KvesimProcess sim(KVESIM_PATH, eightDevices());
    ASSERT_TRUE(sim.ready()) << "kvesim did not start";
    for (uint16_t a = 1; a <= 8; ++a) {
        ASSERT_EQ(sim.control("device " + std::to_string(a)).rfind("ok", 0), 0u);
        ASSERT_EQ(sim.control("pressure " + std::to_string(pressureOf(a))).rfind("ok", 0), 0u);
    }

    LinkSettings settings; // 19200, no parity
    // A read given up well before the slow device's 200 ms: its answer
    // comes while the next device is being asked.
    settings.timeOut = 40;
    settings.timeouts.perByte.fill(1);
    PosixSerialPort port;
    ASSERT_TRUE(openPortPath(port, sim.pty(), settings.baudIndex, settings.dataBits, settings.parity, settings.timeOut,
                             nullptr));
    InstantWaiter waiter;
    ExchangeLog log;
    ModbusMaster master(port, settings, waiter, log);
    SamePort samePort;
    LinePoll poll(master, waiter, settings, samePort);
    std::vector<LineDevice> devices;
    for (uint16_t a = 1; a <= 8; ++a)
        devices.push_back({a, 0, 0});
    poll.setDevices(devices);

    std::array<int, 9> good{};
    int lateAnswersRefused = 0;
    const auto cycle = [&](int phase) {
        const std::vector<LineReading> readings = poll.RunCycle();
        for (size_t i = 0; i < readings.size(); ++i) {
            const uint16_t address = uint16_t(i + 1);
            if (readings[i].status & kWrongAddress)
                ++lateAnswersRefused;
            if (!readings[i].good)
                continue;
            ++good[address];
            // The one thing that must never happen: a value of another device.
            ASSERT_NEAR(readings[i].record.PIZMF.value, pressureOf(address), 0.01)
                << "device " << address << " in phase " << phase;
        }
    };
    constexpr int kCycles = 12;
    for (int n = 0; n < kCycles; ++n)
        cycle(0);
    // The fast devices far away from the slow one are read every time.
    for (const uint16_t a : {1, 2, 3, 7, 8})
        EXPECT_EQ(good[size_t(a)], kCycles) << "device " << a;
    EXPECT_EQ(poll.rows()[kSlow - 1].errors + uint32_t(good[kSlow]), uint32_t(kCycles));
    // Whether the slow device's late answers land inside a neighbour's
    // exchange (and are turned away by their address) or between two
    // exchanges (and are purged) depends on the machine's timing, so it is
    // reported, not required; the master's address check itself is tested
    // with scripted frames in the link tests. What is required is above:
    // no value of another device, in any cycle.
    std::printf("late answers refused by their address: %d in %d cycles\n", lateAnswersRefused, kCycles);

    // Device 2 switched off for a few cycles, then on again.
    ASSERT_EQ(sim.control("device 2").rfind("ok", 0), 0u);
    ASSERT_EQ(sim.control("fault noanswer").rfind("ok", 0), 0u);
    good = {};
    for (int n = 0; n < 3; ++n)
        cycle(1);
    EXPECT_EQ(good[2], 0);
    EXPECT_EQ(poll.rows()[1].last.status & kNothingReceived, kNothingReceived);
    EXPECT_TRUE(ViewLineRow(poll.rows()[1]).exchangeError);
    for (const uint16_t a : {1, 7, 8})
        EXPECT_EQ(good[size_t(a)], 3) << "device " << a << " while device 2 is silent";

    ASSERT_EQ(sim.control("fault clear").rfind("ok", 0), 0u);
    good = {};
    for (int n = 0; n < 3; ++n)
        cycle(2);
    EXPECT_EQ(good[2], 3) << "device 2 back";
    EXPECT_FALSE(ViewLineRow(poll.rows()[1]).exchangeError);
}
