// Transaction latency of the Modbus master on a pseudo-terminal, against a
// responder that paces its bytes as a real line at the given baud rate would.
// Prints, per baud rate and read size, the median transaction time, the floor
// the line itself imposes (request and answer on the wire + reply delay + the
// inter-character time-out that ends the read) and what the code adds on top.
// Then the longest stretch without a pump call during a read from a silent
// device (the window would not repaint for that long).

#include "link/crc16.h"
#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/posix_serial_port.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

using namespace kve;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 15;
constexpr double kReplyDelayMs = 0.0;

struct Pty
{
    int master = -1;
    std::string slave;
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(master);
        ::unlockpt(master);
        char name[128] = {};
        ::ptsname_r(master, name, sizeof name);
        slave = name;
    }
    ~Pty() { ::close(master); }
};

void sleepUntil(Clock::time_point t)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    timespec ts{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// Answers function 3 requests at address 1 with count registers, each byte
// leaving at the moment a UART at `baud` would have finished sending it.
class PacedResponder
{
public:
    PacedResponder(int master, uint32_t baud, bool silent)
        : m_master(master), m_charTime(std::chrono::nanoseconds(10'000'000'000LL / baud)), m_silent(silent),
          m_thread([this] { loop(); })
    {
    }
    ~PacedResponder()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void loop()
    {
        std::vector<uint8_t> request;
        Clock::time_point firstByte;
        while (!m_stop) {
            pollfd pfd{m_master, POLLIN, 0};
            if (::poll(&pfd, 1, 5) <= 0)
                continue;
            uint8_t buf[256];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                continue;
            if (request.empty())
                firstByte = Clock::now();
            request.insert(request.end(), buf, buf + n);
            if (request.size() < 8)
                continue;
            const uint8_t count = request[5];
            request.clear();
            if (m_silent)
                continue;
            std::vector<uint8_t> answer{1, 3, uint8_t(2 * count)};
            for (uint8_t i = 0; i < count; ++i) {
                answer.push_back(0x12);
                answer.push_back(i);
            }
            const uint16_t crc = ModbusCrc16(answer.data(), answer.size() - 1);
            answer.push_back(uint8_t(crc & 0xFF));
            answer.push_back(uint8_t(crc >> 8));
            // The request needs its own wire time before the device has it all.
            Clock::time_point t = firstByte + 8 * m_charTime
                + std::chrono::microseconds(int64_t(kReplyDelayMs * 1000));
            for (uint8_t byte : answer) {
                t += m_charTime;
                sleepUntil(t);
                (void)!::write(m_master, &byte, 1);
            }
        }
    }

    int m_master;
    Clock::duration m_charTime;
    bool m_silent;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class TimingWaiter final : public Waiter
{
public:
    std::vector<Clock::time_point> pumps;
    void PumpWait(WaitChannel, uint16_t) override {}
    void ProcessEvents() override { pumps.push_back(Clock::now()); }
};

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main()
{
    LinkSettings settings;
    settings.attempts = 1;
    settings.useLogFile = 0;
    ExchangeLog log;

    std::printf("%-7s %-5s %12s %10s %10s\n", "baud", "regs", "median ms", "floor ms", "over ms");
    double worstOverhead = 0;
    for (const uint16_t baudIndex : {uint16_t(6), uint16_t(7), uint16_t(10)}) {
        const uint32_t baud = baudRateOfIndex(baudIndex);
        for (const uint8_t count : {uint8_t(1), uint8_t(11), uint8_t(85)}) {
            Pty pty;
            PosixSerialPort port;
            if (!port.open(pty.slave)) {
                std::fprintf(stderr, "cannot open %s\n", pty.slave.c_str());
                return 1;
            }
            port.configure({baud, 8, Parity::None});
            settings.baudIndex = baudIndex;
            TimingWaiter waiter;
            ModbusMaster master(port, settings, waiter, log);
            PacedResponder device(pty.master, baud, false);

            std::vector<double> times;
            std::vector<uint16_t> values(count);
            for (int run = 0; run < kRuns; ++run) {
                uint16_t exception = 0;
                const auto start = Clock::now();
                const ExchangeStatus status = master.ReadRegisters(256, count, values.data(), exception);
                times.push_back(ms(Clock::now() - start));
                if (status != 0) {
                    std::fprintf(stderr, "status 0x%04X at %u baud, %u registers\n", status, baud, count);
                    return 1;
                }
            }
            std::sort(times.begin(), times.end());
            const double median = times[times.size() / 2];
            const double charMs = 10000.0 / baud;
            const double floor = (8 + 2.0 * count + 5) * charMs + kReplyDelayMs
                + settings.timeouts.interval[timeoutSlotOfIndex(baudIndex)] + settings.timeGapPrg;
            worstOverhead = std::max(worstOverhead, median - floor);
            std::printf("%-7u %-5u %12.2f %10.2f %10.2f\n", baud, count, median, floor, median - floor);
        }
    }
    std::printf("largest median overhead: %.2f ms (goal < 2 ms)\n", worstOverhead);

    // A silent device: the read waits for the whole total time-out.
    {
        Pty pty;
        PosixSerialPort port;
        port.open(pty.slave);
        port.configure({19200, 8, Parity::None});
        settings.baudIndex = 7;
        settings.timeOut = 1000;
        TimingWaiter waiter;
        // The pump a window gives its port; the master's own event calls
        // between steps count too.
        port.setPump([&waiter] { waiter.ProcessEvents(); });
        ModbusMaster master(port, settings, waiter, log);
        PacedResponder device(pty.master, 19200, true);
        std::vector<uint16_t> values(2);
        uint16_t exception = 0;
        const auto start = Clock::now();
        const ExchangeStatus status = master.ReadRegisters(0, 2, values.data(), exception);
        const auto end = Clock::now();
        double longest = 0;
        Clock::time_point previous = start;
        for (const auto& t : waiter.pumps) {
            longest = std::max(longest, ms(t - previous));
            previous = t;
        }
        longest = std::max(longest, ms(end - previous));
        std::printf("silent device: read took %.1f ms (status 0x%04X), %zu pump calls, longest gap %.2f ms "
                    "(goal < 16 ms)\n",
                    ms(end - start), status, waiter.pumps.size(), longest);
    }
    return 0;
}
