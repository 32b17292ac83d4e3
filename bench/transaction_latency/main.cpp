// SPDX-License-Identifier: MIT
// Transaction latency of the Modbus master against kvesim on a pty, kvesim
// pacing its answer bytes at the baud rate, with libmodbus reading the same
// registers from the same kvesim in the same run as the reference. Prints,
// per baud rate and read size, the median of each, the floor the wire itself
// imposes (request and answer characters + the reply delay) and the ratio
// ours/libmodbus, then the retries ours needed and the reads that failed
// (a retry comes after the master's pause, as in real use). Then the longest stretch
// without a pump call during a read from a silent device (the window would
// not repaint for that long). On a pty only kvesim's answer is paced; the
// request crosses at once, so a time may come out below the floor.
// Goals: ours/libmodbus <= 1.15 for 1, 11 and 85 registers at 19200 and
// 115200 with the shipped to.dat, no retry and no failed read in 1200 reads,
// gaps < 16 ms.

#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/posix_serial_port.h"
#include "support/kvesim_process.h"

#include <modbus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kve;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kReadsPerSize = 200;  // of each master; 6 sizes x 200 = 1200 reads of ours
constexpr int kBlock = 20;          // reads in a row before the other master takes the port
constexpr uint16_t kStart = 1341;   // polynomial area: plain words, 85 of them readable
constexpr double kBitsPerChar = 10; // 8 data bits, no parity, 1 stop bit
constexpr double kReplyDelayMs = 0; // kvesim's DELY as it starts

// Sleeps the pause between a failed attempt and the next, as the window and
// kvectl do. Without it the retry goes out while the device may still be
// sending the answer that stalled: its tail then lands in front of the
// retry's answer and fails that too, which no real run sees.
class PausingWaiter final : public Waiter
{
public:
    void PumpWait(WaitChannel, uint16_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Tally
{
    std::vector<double> ours, reference;
    int retried = 0;   // reads of ours that needed a second attempt
    int failed = 0;    // reads of ours that failed
    int refFailed = 0; // reads of libmodbus that failed
};

// Our master: the shipped to.dat and dev.dat values, two attempts.
void runOurs(const std::string& pty, uint16_t baudIndex, uint8_t count, int reads, Tally& tally)
{
    LinkSettings settings;
    settings.baudIndex = baudIndex;
    PosixSerialPort port;
    if (!openPortPath(port, pty, baudIndex, 8, 0, settings.timeOut, nullptr)) {
        std::fprintf(stderr, "cannot open %s\n", pty.c_str());
        std::exit(1);
    }
    PausingWaiter waiter;
    ExchangeLog log;
    ModbusMaster master(port, settings, waiter, log);
    std::vector<uint16_t> values(count);
    for (int i = 0; i < reads; ++i) {
        uint16_t exception = 0;
        const auto start = Clock::now();
        const ExchangeStatus status = master.ReadRegisters(kStart, count, values.data(), exception);
        tally.ours.push_back(ms(Clock::now() - start));
        if (status & kRetried)
            ++tally.retried;
        if (!readSucceeded(status, exception))
            ++tally.failed;
    }
}

void runLibmodbus(const std::string& pty, uint32_t baud, uint8_t count, int reads, Tally& tally)
{
    modbus_t* ctx = modbus_new_rtu(pty.c_str(), int(baud), 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "libmodbus cannot open %s\n", pty.c_str());
        std::exit(1);
    }
    std::vector<uint16_t> values(count);
    for (int i = 0; i < reads; ++i) {
        const auto start = Clock::now();
        const int got = modbus_read_registers(ctx, kStart, count, values.data());
        tally.reference.push_back(ms(Clock::now() - start));
        if (got != count)
            ++tally.refFailed;
    }
    modbus_close(ctx);
    modbus_free(ctx);
}

} // namespace

int main()
{
    std::printf("%-7s %-5s %10s %12s %10s %8s %8s %7s\n", "baud", "regs", "ours ms", "libmodbus ms", "floor ms",
                "ratio", "retries", "failed");
    double worstRatio = 0;
    int reads = 0;
    int retried = 0;
    int failed = 0;
    int refFailed = 0;
    for (const uint16_t baudIndex : {uint16_t(7), uint16_t(10)}) {
        const uint32_t baud = baudRateOfIndex(baudIndex);
        test::KvesimProcess sim(KVESIM_PATH, test::pacedDevices({"address=1,baud=" + std::to_string(baud)}));
        if (sim.pty().empty()) {
            std::fprintf(stderr, "kvesim did not start (%s)\n", KVESIM_PATH);
            return 1;
        }
        for (const uint8_t count : {uint8_t(1), uint8_t(11), uint8_t(85)}) {
            Tally tally;
            // In blocks, one master after the other: each opens the port for
            // itself, and both meet the same conditions through the run.
            for (int done = 0; done < kReadsPerSize; done += kBlock) {
                runOurs(sim.pty(), baudIndex, count, kBlock, tally);
                runLibmodbus(sim.pty(), baud, count, kBlock, tally);
            }
            const double ours = median(tally.ours);
            const double reference = median(tally.reference);
            const double floor = (8 + 5 + 2.0 * count) * kBitsPerChar * 1000.0 / baud + kReplyDelayMs;
            worstRatio = std::max(worstRatio, ours / reference);
            reads += int(tally.ours.size());
            retried += tally.retried;
            failed += tally.failed;
            refFailed += tally.refFailed;
            std::printf("%-7u %-5u %10.2f %12.2f %10.2f %8.3f %8d %7d\n", baud, count, ours, reference, floor,
                        ours / reference, tally.retried, tally.failed);
        }
    }
    std::printf("largest ratio ours/libmodbus: %.3f (goal <= 1.15)\n", worstRatio);
    std::printf("%d retries and %d failed reads in %d reads of ours (goal: none); %d failed reads of libmodbus\n",
                retried, failed, reads, refFailed);

    // A silent device (no device at address 2): the read waits for the whole
    // total time-out, and the window must keep repainting meanwhile.
    {
        test::KvesimProcess sim(KVESIM_PATH, test::pacedDevices({"address=1,baud=19200"}));
        LinkSettings settings;
        settings.netAddress = 2;
        settings.attempts = 1;
        settings.timeOut = 1000;
        PosixSerialPort port;
        openPortPath(port, sim.pty(), settings.baudIndex, 8, 0, settings.timeOut, nullptr);
        std::vector<Clock::time_point> pumps;
        struct TimingWaiter final : Waiter
        {
            std::vector<Clock::time_point>& pumps;
            explicit TimingWaiter(std::vector<Clock::time_point>& p) : pumps(p) {}
            void PumpWait(WaitChannel, uint16_t) override {}
            void ProcessEvents() override { pumps.push_back(Clock::now()); }
        } waiter(pumps);
        // The pump a window gives its port; the master's own event calls
        // between steps count too.
        port.setPump([&pumps] { pumps.push_back(Clock::now()); });
        ExchangeLog log;
        ModbusMaster master(port, settings, waiter, log);
        std::vector<uint16_t> values(2);
        uint16_t exception = 0;
        const auto start = Clock::now();
        const ExchangeStatus status = master.ReadRegisters(0, 2, values.data(), exception);
        const auto end = Clock::now();
        double longest = 0;
        Clock::time_point previous = start;
        for (const auto& t : pumps) {
            longest = std::max(longest, ms(t - previous));
            previous = t;
        }
        longest = std::max(longest, ms(end - previous));
        std::printf("silent device: read took %.1f ms (status 0x%04X), %zu pump calls, longest gap %.2f ms "
                    "(goal < 16 ms)\n",
                    ms(end - start), status, pumps.size(), longest);
    }
    return 0;
}
