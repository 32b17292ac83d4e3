// The fast bus search against the ordinary one, both through the search
// engine the search page and kvectl scan drive, on kvesim lines on a pty with
// kvesim pacing its answers at the baud rate.
//
// 1. A line with several devices at different rates, parities and reply
//    delays (up to 255 ms): both searches over the same grid must list the
//    same devices. Prints both lists and both times.
// 2. 248 silent addresses (0..247) at 19200 without parity: the fast search's
//    time, and the ordinary search's time for the same, extrapolated from a
//    few silent probes measured in the same run with the shipped dev.dat and
//    to.dat (two attempts of TimeOut + 29 x 24 ms with a 1 s pause between).
//
// Goals: the same list; 248 silent addresses at 19200 in under 75 s and in
// under 1/20 of the ordinary search's time.
//
// Usage: bench_fast_search [SILENT_PROBES_OF_THE_ORDINARY_SEARCH (default 2)]

#include "device/device_context.h"
#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/posix_serial_port.h"
#include "support/kvesim_process.h"
#include "view/bus_search.h"
#include "view/text_tables.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Sleeps every wait: the ordinary search's pause between attempts is part of
// what it costs.
class SleepingWaiter final : public Waiter
{
public:
    void PumpWait(WaitChannel, uint16_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

class PortLink final : public LinkControl
{
public:
    PortLink(SerialPort& port, const LinkSettings& link, std::string path)
        : m_port(port), m_link(link), m_path(std::move(path))
    {
    }
    bool ReopenPort(bool) override
    {
        return openPortPath(m_port, m_path, m_link.baudIndex, 8, m_link.parity, m_link.timeOut, nullptr).ok;
    }

private:
    SerialPort& m_port;
    const LinkSettings& m_link;
    std::string m_path;
};

// Stops after a number of probes when asked to.
class Host final : public SearchHost
{
public:
    size_t stopAfter = 0;
    size_t probes = 0;
    void ShowProbe(const SearchProbe&) override { ++probes; }
    void ShowFound(const FoundList&, size_t) override {}
    bool StopRequested() override { return stopAfter != 0 && probes >= stopAfter; }
};

struct Run
{
    std::vector<FoundDevice> found;
    double seconds = 0;
    size_t probes = 0;
};

// One search with the shipped link settings (dev.dat and to.dat defaults).
Run search(const std::string& pty, const SearchSettings& settings, SearchMode mode, size_t stopAfter = 0)
{
    LinkSettings link;
    PosixSerialPort port;
    SleepingWaiter waiter;
    ExchangeLog log;
    ModbusMaster master(port, link, waiter, log);
    DeviceParams params;
    DeviceContext device{master, waiter, params};
    PortLink portLink(port, link, pty);
    Host host;
    host.stopAfter = stopAfter;
    BusSearch engine(device, link, portLink, host);
    FoundList found{};
    size_t count = 0;
    const auto start = Clock::now();
    engine.Run(settings, mode, found, count);
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.found.assign(found.begin(), found.begin() + long(count));
    run.probes = host.probes;
    return run;
}

std::string listText(const std::vector<FoundDevice>& found)
{
    std::string text;
    for (const FoundDevice& d : found)
        text += (text.empty() ? "" : " ") + FoundDeviceCsv(d);
    return text.empty() ? "(none)" : text;
}

SearchSettings grid(std::initializer_list<uint16_t> speedCodes, uint16_t first, uint16_t last,
                    std::array<bool, 3> parities = {true, true, true})
{
    SearchSettings s;
    s.bauds = {};
    for (uint16_t code : speedCodes)
        s.bauds[code - kFirstSpeedCode] = true;
    s.parities = parities;
    s.first = first;
    s.last = last;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const size_t silentProbes = argc > 1 ? size_t(std::max(1, std::atoi(argv[1]))) : 2;
    bool ok = true;

    // 1. Several devices; the grid covers all but the one at 9600.
    {
        const test::KvesimProcess sim(
            KVESIM_PATH,
            test::pacedDevices(
                {"address=1,baud=19200,parity=none", "address=5,baud=19200,parity=even,dely=255",
                 "address=3,baud=38400,parity=odd,dely=100", "address=2,baud=115200,parity=even,dely=255",
                 "address=6,baud=115200,parity=none,dely=200", "address=4,baud=9600,parity=none,dely=255"}));
        if (sim.pty().empty()) {
            std::fprintf(stderr, "kvesim did not start\n");
            return 1;
        }
        const SearchSettings settings = grid({7, 8, 10}, 1, 6);
        std::printf("line: 1@19200/none, 5@19200/even dely 255, 3@38400/odd dely 100, 2@115200/even dely 255,\n"
                    "      6@115200/none dely 200, 4@9600/none dely 255 (not searched)\n");
        std::printf("grid: 19200, 38400, 115200 x none, odd, even x addresses 1..6 = %zu probes\n",
                    SearchProbeCount(settings));
        std::fflush(stdout);
        const Run fast = search(sim.pty(), settings, SearchMode::Fast);
        std::printf("fast search:     %7.1f s  %s\n", fast.seconds, listText(fast.found).c_str());
        std::fflush(stdout);
        const Run standard = search(sim.pty(), settings, SearchMode::Standard);
        std::printf("ordinary search: %7.1f s  %s\n", standard.seconds, listText(standard.found).c_str());
        const bool same = fast.found == standard.found && fast.found.size() == 5;
        std::printf("same list: %s; fast/ordinary time %.3f\n\n", same ? "yes" : "NO", fast.seconds / standard.seconds);
        ok = ok && same;
    }

    // 2. 248 silent addresses at 19200 without parity.
    {
        const test::KvesimProcess sim(KVESIM_PATH, test::pacedDevices({"address=1,baud=9600,parity=none"}));
        const SearchSettings settings = grid({7}, 0, 247, {true, false, false});
        const Run fast = search(sim.pty(), settings, SearchMode::Fast);
        const Run sample = search(sim.pty(), settings, SearchMode::Standard, silentProbes);
        const double perProbe = sample.seconds / double(sample.probes);
        const double ordinary = perProbe * 248;
        std::printf("248 silent addresses at 19200, no parity\n");
        std::printf("fast search:     %7.1f s  (%.1f ms a probe, %zu probes, found %zu)\n", fast.seconds,
                    fast.seconds * 1000 / double(fast.probes), fast.probes, fast.found.size());
        std::printf("ordinary search: %7.1f s  (%.1f ms a probe, measured over %zu probes)\n", ordinary,
                    perProbe * 1000, sample.probes);
        const double ratio = fast.seconds / ordinary;
        std::printf("fast/ordinary %.4f (1/%.1f); goals: under 75 s %s, under 1/20 %s\n", ratio, 1 / ratio,
                    fast.seconds < 75 ? "met" : "MISSED", ratio < 0.05 ? "met" : "MISSED");
        ok = ok && fast.seconds < 75 && ratio < 0.05 && fast.found.empty();
    }
    return ok ? 0 : 1;
}
