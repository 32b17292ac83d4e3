// SPDX-License-Identifier: MIT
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
// 3. 32 devices at 115200 without parity, a fast search over their
//    addresses, every probe answered: the CPU an answered probe costs the
//    window's search page (the process's CPU over the search, less that of
//    the idle window over as long; the search of the 32 addresses less that
//    of one, over 31; medians of 7 searches) and kvectl scan --fast (the
//    median CPU of its child for the 32 addresses less that for one, over 31).
//
// Goals: the same list; 248 silent addresses at 19200 in under 75 s and in
// under 1/20 of the ordinary search's time; the window's CPU an answered
// probe at most 1.5 times kvectl's.
//
// Usage: bench_fast_search [SILENT_PROBES_OF_THE_ORDINARY_SEARCH (default 2)]
//        bench_fast_search cpu   (part 3 alone)

#include "device/device_context.h"
#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/posix_serial_port.h"
#include "support/kvesim_process.h"
#include "support/process_figures.h"
#include "view/bus_search.h"
#include "view/text_tables.h"

#if defined(KVE_WITH_WINDOW)
#include "app/form1.h"
#include "pages/search_page.h"
#include "support/scripted_dialogs.h"
#include "ui_form1.h"
#include "ui_search_page.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#endif

#include <algorithm>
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

#if defined(KVE_WITH_WINDOW)
// User + system CPU of one kvectl run; negative when it could not run.
double kvectlCpuMs(const std::vector<std::string>& args, const std::string& folder)
{
    const kve::bench::ChildRun run = kve::bench::runChild(KVECTL_PATH, args, folder, false);
    // scan exits 0 when it found a device, 1 when none.
    return run.exitCode < 0 || run.exitCode > 1 ? -1 : run.cpuMs;
}

// 3. The CPU of an answered probe: the window against kvectl scan --fast.
bool answeredProbes(int argc, char** argv)
{
    constexpr int kDevices = 32; // the found list holds 33
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    std::vector<std::string> devices;
    for (int a = 1; a <= kDevices; ++a)
        devices.push_back("address=" + std::to_string(a) + ",baud=115200,parity=none");
    const test::KvesimProcess sim(KVESIM_PATH, test::pacedDevices(devices));
    if (sim.pty().empty()) {
        std::fprintf(stderr, "kvesim did not start\n");
        return false;
    }

    const std::string where = work.path().toStdString();
    const auto scan = [&](int last) {
        return kvectlCpuMs({"--port", sim.pty(), "scan", "--fast", "--bauds", "115200", "--parities", "none", "--from",
                            "1", "--to", std::to_string(last)},
                           where);
    };
    scan(1); // its dev.dat and the page cache
    // Medians of a few runs: one probe is small beside kvectl's start-up.
    const auto medianOf = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> ones;
    std::vector<double> alls;
    for (int run = 0; run < 7; ++run) {
        ones.push_back(scan(1));
        alls.push_back(scan(kDevices));
    }
    const double one = medianOf(ones);
    const double all = medianOf(alls);
    const double kvectlPerProbe = (all - one) / (kDevices - 1);

    QFile map(QStringLiteral("ports.dat"));
    if (!map.open(QIODevice::WriteOnly))
        return false;
    map.write("[PORTS]\r\nCOM1=" + QByteArray::fromStdString(sim.pty()) + "\r\n");
    map.close();
    test::ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.resize(1280, 800);
    form.show();
    form.Timer10Timer();
    form.ui().PageControl1->setCurrentIndex(kPageSearch);
    SearchPage& page = *form.pages().find<SearchPage>();
    page.setFastSearch(true);
    const auto idleFor = [](qint64 ms) {
        QEventLoop loop;
        QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
        loop.exec();
    };
    idleFor(500); // laid out and painted once

    // A search over addresses 1..last, timed, less the idle window over as
    // long: what the search itself cost.
    struct Search
    {
        double cpu = 0;
        double ms = 0;
    };
    const auto search = [&](int last) {
        page.setSearchSettings(grid({10}, 1, uint16_t(last), {true, false, false}));
        page.ShowSearchSettings();
        double cpu = kve::bench::processCpuMs();
        auto start = Clock::now();
        page.Button41Click();
        const double spent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const double searchCpu = kve::bench::processCpuMs() - cpu;
        cpu = kve::bench::processCpuMs();
        start = Clock::now();
        idleFor(qint64(spent));
        const double idleMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return Search{searchCpu - (kve::bench::processCpuMs() - cpu) * spent / idleMs, spent};
    };
    // As for kvectl, the search of all the addresses less that of one, so
    // that what a search costs once (the port reopened, the controls locked
    // and unlocked) is not counted as probes; medians of 7 of each, in turn.
    std::vector<double> oneCpus;
    std::vector<double> allCpus;
    std::vector<double> allTimes;
    for (int run = 0; run < 7; ++run) {
        oneCpus.push_back(search(1).cpu);
        const Search all = search(kDevices);
        allCpus.push_back(all.cpu);
        allTimes.push_back(all.ms);
    }
    const double oneCpu = medianOf(oneCpus);
    const double searchCpu = medianOf(allCpus);
    const double searchMs = medianOf(allTimes);
    const QString result = page.ui().Panel38->text();
    form.ShutDown();

    const double windowPerProbe = (searchCpu - oneCpu) / (kDevices - 1);
    const double ratio = windowPerProbe / kvectlPerProbe;
    std::printf("%d devices at 115200, no parity, fast search over addresses 1..%d (every probe answered)\n", kDevices,
                kDevices);
    std::printf("kvectl scan --fast: %.3f ms CPU an answered probe (%d addresses %.1f ms, one %.1f ms: medians of 7)\n",
                kvectlPerProbe, kDevices, all, one);
    std::printf("window's search:    %.3f ms CPU an answered probe (%d addresses %.1f ms CPU in %.0f ms, one %.1f ms, "
                "each less the idle window over as long: medians of 7; %s)\n",
                windowPerProbe, kDevices, searchCpu, searchMs, oneCpu, qPrintable(result));
    const bool met = kvectlPerProbe > 0 && ratio <= 1.5;
    std::printf("window/kvectl %.2f (goal: at most 1.5): %s\n", ratio, met ? "met" : "MISSED");
    return met;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    const size_t silentProbes = argc > 1 ? size_t(std::max(1, std::atoi(argv[1]))) : 2;
    bool ok = true;
#if defined(KVE_WITH_WINDOW)
    if (argc > 1 && std::string(argv[1]) == "cpu")
        return answeredProbes(argc, argv) ? 0 : 1;
#endif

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
#if defined(KVE_WITH_WINDOW)
    std::printf("\n");
    std::fflush(stdout);
    ok = answeredProbes(argc, argv) && ok;
#endif
    return ok ? 0 : 1;
}
