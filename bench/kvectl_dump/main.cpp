// SPDX-License-Identifier: MIT
// kvectl dump against kvesim on a pty at 19200 baud, kvesim pacing its
// answers at the baud rate. Prints the time the whole dump takes against the
// sum of its transactions' wire times (request and answer characters at 10
// bits each, plus the device's reply delay), with kvectl's waiter and, for
// reference, with a waiter that also sleeps the window's pauses before reads.
// On a pty only kvesim's answers are paced (requests cross at once), so the
// ratio may come out below 1. Goal: the dump within 1.5 times its wire time.
// Then the same dump on a line that puts one stray byte 3 ms after every
// answer (the byte lands in front of the next answer: goal again 1.5 times
// the wire time, the stray bytes counted), and on a babbling line (three
// noise bytes before every answer), where the dump should give up after its
// first group instead of retrying every group.

#include "cli/command.h"
#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/posix_serial_port.h"
#include "support/kvesim_process.h"
#include "view/device_dump.h"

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

constexpr uint16_t kBaudIndex = 7;  // 19200
constexpr double kBitsPerChar = 10; // 8 data bits, no parity, 1 stop bit

// Passes every transaction on and adds up the characters it puts on the wire.
class WireCount final : public RegisterTransport
{
public:
    explicit WireCount(RegisterTransport& inner) : m_inner(inner) {}
    size_t transactions = 0;
    size_t characters = 0;
    ExchangeStatus ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override
    {
        ++transactions;
        characters += 8 + 2u * count + 5;
        return m_inner.ReadRegisters(start, count, values, exception);
    }
    ExchangeStatus WriteRegisters(uint16_t start, uint8_t count, const uint16_t* values, uint16_t& exception,
                                  QStringView label) override
    {
        ++transactions;
        characters += 2u * count + 9 + 8;
        return m_inner.WriteRegisters(start, count, values, exception, label);
    }

private:
    RegisterTransport& m_inner;
};

// The waiter kvectl had before: every pause slept, the window's pause before
// each read included.
class SleepEverything final : public Waiter
{
public:
    void PumpWait(WaitChannel, uint16_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

struct Run
{
    double ms = 0;
    double wireMs = 0;
    size_t transactions = 0;
    size_t failedGroups = 0;
    bool stopped = false; // ended after the first group
};

// strayPerAnswer: bytes the line adds to every answer.
Run dump(const std::string& pty, Waiter& waiter, size_t strayPerAnswer = 0)
{
    LinkSettings settings;
    settings.baudIndex = kBaudIndex;
    PosixSerialPort port;
    if (!openPortPath(port, pty, settings.baudIndex, 8, settings.parity, settings.timeOut, nullptr)) {
        std::fprintf(stderr, "cannot open %s\n", pty.c_str());
        std::exit(1);
    }
    ExchangeLog log;
    cli::SleepWaiter masterWaiter;
    ModbusMaster master(port, settings, masterWaiter, log);
    WireCount counted(master);
    const auto start = Clock::now();
    const DeviceDump dumped = ReadDeviceDump(counted, waiter, false);
    const std::string text = DumpText(dumped);
    const std::vector<std::string> failed = dumped.failed();
    Run run;
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // kvesim's reply delay is the device's DELY, which the dump itself reads.
    double replyDelayMs = 0;
    if (const size_t at = text.find("\nDELY="); at != std::string::npos)
        replyDelayMs = std::stod(text.substr(at + 6));
    const double charMs = kBitsPerChar * 1000.0 / baudRateOfIndex(kBaudIndex);
    run.transactions = counted.transactions;
    run.wireMs = double(counted.characters + strayPerAnswer * counted.transactions) * charMs
                 + double(counted.transactions) * replyDelayMs;
    run.failedGroups = failed.size();
    run.stopped = dumped.silent;
    return run;
}

} // namespace

int main()
{
    test::KvesimProcess sim(KVESIM_PATH, test::pacedDevices({}));
    if (sim.pty().empty()) {
        std::fprintf(stderr, "kvesim did not start (%s)\n", KVESIM_PATH);
        return 1;
    }
    cli::SleepWaiter kvectlWaiter;
    SleepEverything windowPauses;
    const Run ours = dump(sim.pty(), kvectlWaiter);
    const Run before = dump(sim.pty(), windowPauses);
    sim.control("fault straybyte=3");
    const Run stray = dump(sim.pty(), kvectlWaiter, 1);
    sim.control("fault clear");
    sim.control("fault noise=3");
    const Run babble = dump(sim.pty(), kvectlWaiter, 3);
    sim.control("fault clear");

    std::printf("kvectl dump against kvesim --realtime at 19200 baud\n");
    std::printf("%-34s %8s %12s %10s %8s\n", "waiter / line", "transact", "wire ms", "dump ms", "ratio");
    for (const auto& [name, run] :
         {std::pair{"kvectl (write-channel pauses)", ours}, std::pair{"all pauses (window's rhythm)", before},
          std::pair{"kvectl, stray byte after answers", stray}, std::pair{"kvectl, babbling line", babble}})
        std::printf("%-34s %8zu %12.1f %10.1f %8.2f%s\n", name, run.transactions, run.wireMs, run.ms,
                    run.ms / run.wireMs,
                    run.stopped        ? "  (stopped after the first group)"
                    : run.failedGroups ? "  (groups failed!)"
                                       : "");
    const double ratio = ours.ms / ours.wireMs;
    std::printf("goal: dump <= 1.5 x wire time: %s (%.2f)\n", ratio <= 1.5 ? "met" : "MISSED", ratio);
    const double strayRatio = stray.ms / stray.wireMs;
    std::printf("goal: with a stray byte after each answer <= 1.5 x wire time: %s (%.2f)\n",
                strayRatio <= 1.5 && stray.failedGroups == 0 ? "met" : "MISSED", strayRatio);
    std::printf("goal: a babbling line ends the dump after the first group: %s (%.0f ms)\n",
                babble.stopped ? "met" : "MISSED", babble.ms);
    return ours.failedGroups == 0 && stray.failedGroups == 0 && babble.stopped ? 0 : 1;
}
