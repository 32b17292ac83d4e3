// SPDX-License-Identifier: MIT
// The Modbus master through a serial device server: Debian's ser2net on the
// loopback address in front of kvesim's pty, kvesim pacing its answer bytes
// at the baud rate. Per baud rate and read size, the median transaction over
// the pty itself (the reference, measured in the same run), over raw TCP and
// over RFC 2217, and the overhead of each against the pty.
// Goal: under 1 ms more than the pty for 1, 11 and 85 registers at 19200 and
// 115200.
//
// Then the window's side of a connect ("connect" as the argument runs this
// part alone): a 5 ms timer on the event loop, the event loop run by the
// port's pump as the window runs it, while the port connects to a port where
// nothing listens, to a listener whose handshake never completes, to a
// listener that never speaks telnet, and to a name that does not resolve.
// Printed: the longest gap between timer ticks, median and worst of five
// runs, against the idle event loop and a read from a silent device on a pty
// (the wait a local port has always had). Goal: a connect stalls the window
// no more than that read does, under 16 ms.

#include "link/any_serial_port.h"
#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "support/kvesim_process.h"
#include "support/ser2net_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kve;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 5;        // each path takes its turn this many times
constexpr int kReadsPerTurn = 40; // 200 reads per path and size
constexpr uint16_t kStart = 1341; // polynomial area: plain words, 85 of them readable

class NoWaiter final : public Waiter
{
public:
    void PumpWait(WaitChannel, uint16_t) override {}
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

struct Path
{
    std::vector<double> times;
    int failed = 0;
};

// One turn of reads on one path: the port opened as the window opens it.
bool runTurn(const std::string& entry, uint16_t baudIndex, uint8_t count, Path& path)
{
    LinkSettings settings;
    settings.baudIndex = baudIndex;
    AnySerialPort port;
    const PortOpenResult opened = openPortPath(port, entry, baudIndex, 8, 0, settings.timeOut, nullptr);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.message().toStdString().c_str());
        return false;
    }
    NoWaiter waiter;
    ExchangeLog log;
    ModbusMaster master(port, settings, waiter, log);
    std::vector<uint16_t> values(count);
    for (int i = 0; i < kReadsPerTurn; ++i) {
        uint16_t exception = 0;
        const auto start = Clock::now();
        const ExchangeStatus status = master.ReadRegisters(kStart, count, values.data(), exception);
        path.times.push_back(ms(Clock::now() - start));
        if (status != 0)
            ++path.failed;
    }
    return true;
}

bool transactions()
{
    std::printf("%-7s %-5s %9s %9s %9s %12s %12s   %s\n", "baud", "regs", "pty ms", "tcp ms", "rfc2217", "tcp-pty ms",
                "rfc-pty ms", "failed pty/tcp/rfc2217");
    double worst = 0;
    for (const uint16_t baudIndex : {uint16_t(7), uint16_t(10)}) {
        const uint32_t baud = baudRateOfIndex(baudIndex);
        test::KvesimProcess sim(KVESIM_PATH, test::pacedDevices({"address=1,baud=" + std::to_string(baud)}));
        if (sim.pty().empty()) {
            std::fprintf(stderr, "kvesim did not start (%s)\n", KVESIM_PATH);
            return false;
        }
        test::Ser2netProcess server(sim.pty(), baud);
        if (!server.running()) {
            std::fprintf(stderr, "ser2net did not start: %s\n", server.log().c_str());
            return false;
        }
        for (const uint8_t count : {uint8_t(1), uint8_t(11), uint8_t(85)}) {
            Path pty, raw, rfc;
            // In turns, so that all three meet the same conditions through the
            // run. The server lets go of the pty some time after its client
            // has gone; the next turn waits for that.
            for (int round = 0; round < kRounds; ++round) {
                if (!runTurn(sim.pty(), baudIndex, count, pty) || !runTurn(server.rawEntry(), baudIndex, count, raw)
                    || !server.waitDeviceReleased() || !runTurn(server.rfc2217Entry(), baudIndex, count, rfc)
                    || !server.waitDeviceReleased())
                    return false;
            }
            const double p = median(pty.times), t = median(raw.times), r = median(rfc.times);
            worst = std::max({worst, t - p, r - p});
            std::printf("%-7u %-5u %9.2f %9.2f %9.2f %12.3f %12.3f   %d/%d/%d of %zu each\n", baud, count, p, t, r,
                        t - p, r - p, pty.failed, raw.failed, rfc.failed, pty.times.size());
        }
    }
    std::printf("largest overhead against the pty: %.3f ms (goal < 1 ms)\n\n", worst);
    return true;
}

// Listens on 127.0.0.1 and never accepts.
struct Listener
{
    int fd = -1;
    uint16_t port = 0;
    explicit Listener(int backlog)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, backlog) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd); }
    std::string entry(const char* scheme) const { return std::string(scheme) + ":127.0.0.1:" + std::to_string(port); }
};

// The longest gap between ticks of a 5 ms timer while `work` runs.
struct Heartbeat
{
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    Heartbeat()
    {
        timer.setInterval(5);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    template <class Work>
    double measure(Work work)
    {
        clock.start();
        last = 0;
        longest = 0;
        timer.start();
        work();
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last); // the stretch since the last tick counts too
        timer.stop();
        return double(longest) / 1e6;
    }
};

// The window's pump: repaint and run timers, take no input.
void windowPump()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

struct Stalls
{
    std::vector<double> gaps;
    double took = 0;
    std::string outcome;
};

void printStalls(const char* what, const Stalls& s)
{
    std::vector<double> sorted = s.gaps;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-42s %8.0f %10.2f %10.2f   %s\n", what, s.took, sorted[sorted.size() / 2], sorted.back(),
                s.outcome.c_str());
}

void connectStalls()
{
    constexpr int kRepeats = 5;
    constexpr auto kTimeout = std::chrono::milliseconds(1000);
    std::printf("the longest gap between ticks of a 5 ms timer, %d runs each (a %lld ms connect time-out)\n", kRepeats,
                static_cast<long long>(kTimeout.count()));
    std::printf("%-42s %8s %10s %10s\n", "while", "took ms", "median ms", "worst ms");
    Heartbeat heartbeat;

    Stalls idle;
    for (int i = 0; i < kRepeats; ++i)
        idle.gaps.push_back(heartbeat.measure([&] {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < int(kTimeout.count()))
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        }));
    idle.took = double(kTimeout.count());
    printStalls("the event loop idle (the reference)", idle);

    // A read that waits for a silent device on a pty: the wait a local port
    // has always had, with the same pump.
    {
        Stalls read;
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        AnySerialPort port;
        port.setPump(windowPump);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0
            && openPortPath(port, ::ptsname(master), 7, 8, 0, 3000, nullptr)) {
            port.setTimeouts({0, 0, uint32_t(kTimeout.count())});
            for (int i = 0; i < kRepeats; ++i) {
                uint8_t byte = 0;
                const auto start = Clock::now();
                read.gaps.push_back(heartbeat.measure([&] { port.receive(&byte, 1); }));
                read.took = ms(Clock::now() - start);
            }
            printStalls("a read from a silent device on a pty", read);
        }
        if (master >= 0)
            ::close(master);
    }

    Listener full(0);
    AnySerialPort filler; // takes the only place in the backlog
    openPortPath(filler, full.entry("tcp"), 7, 8, 0, 2000, nullptr);
    Listener silent(8);
    const uint16_t nobody = test::Ser2netProcess::freePort();
    struct Case
    {
        const char* what;
        std::string entry;
    };
    const Case cases[] = {
        {"connect: nothing listens (tcp)", "tcp:127.0.0.1:" + std::to_string(nobody)},
        {"connect: handshake never completes (tcp)", full.entry("tcp")},
        {"connect: listener never speaks (rfc2217)", silent.entry("rfc2217")},
        {"connect: name does not resolve (tcp)", "tcp:kve-no-such-host.invalid:4001"},
    };
    for (const Case& c : cases) {
        Stalls connect;
        for (int i = 0; i < kRepeats; ++i) {
            AnySerialPort port;
            port.setPump(windowPump);
            port.network().setConnectTimeout(kTimeout);
            PortOpenResult result;
            const auto start = Clock::now();
            connect.gaps.push_back(
                heartbeat.measure([&] { result = openPortPath(port, c.entry, 7, 8, 0, 2000, nullptr); }));
            connect.took = ms(Clock::now() - start);
            connect.outcome = result ? "opened" : result.reason.toStdString();
        }
        printStalls(c.what, connect);
    }
    std::printf("goal: a connect stalls the window no more than a read from a silent device does (under 16 ms)\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (test::Ser2netProcess::binary().empty()) {
        std::fprintf(stderr, "%s\n", test::Ser2netProcess::kMissing);
        return 1;
    }
    // "connect" measures the connects alone.
    if ((argc < 2 || std::string(argv[1]) != "connect") && !transactions())
        return 1;
    connectStalls();
    return 0;
}
