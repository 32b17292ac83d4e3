// SPDX-License-Identifier: MIT
// The Modbus master through a Modbus TCP gateway: a gateway on the loopback
// address (a thread of this program) in front of kvesim's pty, kvesim pacing
// its answer bytes at 19200 baud. The gateway forwards the units it is told
// are there to the pty and answers every other unit with exception 0x0B at
// once, as a gateway that knows its devices does.
//
// 1. Per read size (1, 11, 85 registers), the median transaction over the pty
//    itself (the reference, measured in the same run, in turns) and through
//    the gateway. Goal: at most 1 ms more through the gateway.
// 2. The fast search of addresses 1..247 through the gateway with one
//    device, at 1: its time against 247 x (the round trip of one read
//    through the gateway, measured above + 5 ms). Goal: within that.

#include "device/device_context.h"
#include "link/any_serial_port.h"
#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/posix_serial_port.h"
#include "support/kvesim_process.h"
#include "view/bus_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kve;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 5;
constexpr int kReadsPerTurn = 40;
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

// Reads exactly `count` bytes, or gives up when the client goes or the gateway stops.
bool readExactly(int fd, uint8_t* into, size_t count, const std::atomic<bool>& stop)
{
    size_t got = 0;
    while (got < count && !stop) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(fd, into + got, count - got, 0);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return got == count;
}

// One client at a time; a new connection takes the place of the old one, as
// the link reopens its port.
class TestGateway
{
public:
    TestGateway(std::string pty, std::set<uint8_t> units) : m_pty(std::move(pty)), m_units(std::move(units))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(m_listener, 8) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~TestGateway()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    std::string entry() const { return "mbtcp:127.0.0.1:" + std::to_string(m_port); }
    // Waits until the gateway has let go of the pty.
    void waitReleased() const
    {
        while (m_holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    void run()
    {
        LinkSettings settings;
        settings.attempts = 1;
        PosixSerialPort line;
        NoWaiter waiter;
        ExchangeLog log;
        ModbusMaster master(line, settings, waiter, log);
        int client = -1;
        // The pty is held only while a client is connected: the reference
        // reads take it in between.
        const auto drop = [&] {
            ::close(client);
            client = -1;
            line.close();
            m_holding = false;
        };
        while (!m_stop) {
            pollfd pfds[2] = {{m_listener, POLLIN, 0}, {client, POLLIN, 0}};
            if (::poll(pfds, client >= 0 ? 2 : 1, 50) <= 0)
                continue;
            if (pfds[0].revents & POLLIN) {
                if (client >= 0)
                    ::close(client);
                else if (!openPortPath(line, m_pty, settings.baudIndex, 8, 0, settings.timeOut, nullptr))
                    return;
                m_holding = true;
                client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                const int one = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                continue;
            }
            if (client >= 0 && (pfds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !serve(client, master, settings))
                drop();
        }
        if (client >= 0)
            drop();
    }

    // One request: header, unit, request; answered from the line or with 0x0B.
    bool serve(int client, ModbusMaster& master, LinkSettings& settings)
    {
        uint8_t header[7];
        if (!readExactly(client, header, sizeof header, m_stop))
            return false;
        const size_t length = size_t(header[4] << 8 | header[5]);
        if (length < 2 || length > 254)
            return false;
        uint8_t request[254];
        if (!readExactly(client, request, length - 1, m_stop))
            return false;
        const uint8_t unit = header[6];
        const uint8_t function = request[0];
        const uint16_t start = uint16_t(request[1] << 8 | request[2]);
        const uint8_t count = request[4];
        std::vector<uint8_t> pdu;
        uint16_t exception = 0;
        ExchangeStatus status = 0;
        uint16_t values[125] = {};
        if (!m_units.count(unit)) {
            exception = 0x0B;
        } else {
            settings.netAddress = unit;
            if (function == 3)
                status = master.ReadRegisters(start, count, values, exception);
            else
                for (size_t i = 0; i < count; ++i)
                    values[i] = uint16_t(request[6 + 2 * i] << 8 | request[7 + 2 * i]);
            if (function == 16)
                status = master.WriteRegisters(start, count, values, exception, u"");
            if (status != 0 && exception == 0)
                exception = 0x0B;
        }
        if (exception != 0) {
            pdu = {uint8_t(function | 0x80), uint8_t(exception)};
        } else if (function == 3) {
            pdu = {function, uint8_t(2 * count)};
            for (size_t i = 0; i < count; ++i) {
                pdu.push_back(uint8_t(values[i] >> 8));
                pdu.push_back(uint8_t(values[i] & 0xFF));
            }
        } else {
            pdu.assign(request, request + 5);
        }
        std::vector<uint8_t> answer{header[0], header[1], 0, 0, 0, uint8_t(pdu.size() + 1), unit};
        answer.insert(answer.end(), pdu.begin(), pdu.end());
        return ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL) == ssize_t(answer.size());
    }

    std::string m_pty;
    std::set<uint8_t> m_units;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_holding{false};
    std::thread m_thread;
};

struct Path
{
    std::vector<double> times;
    int failed = 0;
};

bool runTurn(const std::string& entry, uint8_t count, Path& path)
{
    LinkSettings settings;
    AnySerialPort port;
    const PortOpenResult opened = openPortPath(port, entry, settings.baudIndex, 8, 0, settings.timeOut, nullptr);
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

class PortLink final : public LinkControl
{
public:
    PortLink(SerialPort& port, const LinkSettings& link, std::string entry)
        : m_port(port), m_link(link), m_entry(std::move(entry))
    {
    }
    bool ReopenPort(bool) override
    {
        return openPortPath(m_port, m_entry, m_link.baudIndex, 8, m_link.parity, m_link.timeOut, nullptr).ok;
    }
    PortKind portKind() const override { return portKindOf(m_entry); }

private:
    SerialPort& m_port;
    const LinkSettings& m_link;
    std::string m_entry;
};

class Host final : public SearchHost
{
public:
    void ShowProbe(const SearchProbe&) override {}
    void ShowFound(const FoundList&, size_t) override {}
    bool StopRequested() override { return false; }
};

} // namespace

int main()
{
    test::KvesimProcess sim(KVESIM_PATH, test::pacedDevices({"address=1,baud=19200"}));
    if (sim.pty().empty()) {
        std::fprintf(stderr, "kvesim did not start (%s)\n", KVESIM_PATH);
        return 1;
    }
    TestGateway gateway(sim.pty(), {1});

    std::printf("%-5s %9s %9s %12s   %s\n", "regs", "pty ms", "mbtcp ms", "mbtcp-pty ms", "failed pty/mbtcp");
    double worst = 0;
    double roundTrip = 0; // of the search's own read, 11 registers
    for (const uint8_t count : {uint8_t(1), uint8_t(11), uint8_t(85)}) {
        Path pty, mbtcp;
        // In turns, so that both meet the same conditions through the run.
        for (int round = 0; round < kRounds; ++round) {
            if (!runTurn(sim.pty(), count, pty) || !runTurn(gateway.entry(), count, mbtcp))
                return 1;
            gateway.waitReleased();
        }
        const double p = median(pty.times), g = median(mbtcp.times);
        worst = std::max(worst, g - p);
        if (count == 11)
            roundTrip = g;
        std::printf("%-5u %9.2f %9.2f %12.3f   %d/%d of %zu each\n", count, p, g, g - p, pty.failed, mbtcp.failed,
                    pty.times.size());
    }
    std::printf("largest overhead against the pty: %.3f ms (goal <= 1 ms)\n\n", worst);

    LinkSettings link;
    AnySerialPort port;
    NoWaiter waiter;
    ExchangeLog log;
    ModbusMaster master(port, link, waiter, log);
    DeviceParams params;
    DeviceContext device{master, waiter, params};
    PortLink portLink(port, link, gateway.entry());
    Host host;
    BusSearch search(device, link, portLink, host);
    SearchSettings settings;
    settings.first = 1;
    settings.last = 247;
    FoundList found{};
    size_t count = 0;
    const auto start = Clock::now();
    search.Run(settings, SearchMode::Fast, found, count);
    const double took = ms(Clock::now() - start);
    const double budget = 247 * (roundTrip + 5);
    std::printf("fast search of 1..247 through the gateway: %.0f ms, %zu found (%s)\n", took, count,
                count == 1 ? FoundDeviceCsv(found[0]).c_str() : "expected one at 1");
    std::printf("budget 247 x (round trip %.2f ms + 5 ms) = %.0f ms: %s\n", roundTrip, budget,
                took <= budget ? "within" : "OVER");
    return took <= budget && count == 1 ? 0 : 1;
}
