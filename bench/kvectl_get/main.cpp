// SPDX-License-Identifier: MIT
// kvectl get of one name, the whole process, against kvesim on a pty at
// 115200 baud, kvesim pacing its answers at the baud rate. Runs
// "kvectl get sensor.unit" 20 times and prints the median process time
// (fork to exit: start-up, dev.dat, the port, the read, the output) against
// the wire floor of its one read (request and answer characters at 10 bits
// each, plus the device's reply delay). For reference, "kvectl read 1280 1",
// the same single transaction without names, and "kvectl names", which opens
// no port: the process's start-up and exit alone (the dynamic loader and Qt
// Core; the certificate's PDF writer is a module loaded only for it), so that
// what get itself costs beyond the start-up shows as the difference. On a pty only kvesim's
// answers are paced, so the floor is an upper bound of what the wire takes
// here. Goal: the process time minus the floor at most 6 ms. The process's
// CPU time (user + system, from wait4) is printed beside the wall time: the
// machine may be shared, and CPU time drifts less with its load.

#include "link/link_codes.h"
#include "link/link_settings.h"
#include "support/kvesim_process.h"
#include "support/process_figures.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace kve;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint16_t kBaudIndex = kBaudIndex115200;
constexpr double kBitsPerChar = 10; // 8 data bits, no parity, 1 stop bit
constexpr int kRuns = 20;
constexpr double kGoalMs = 6.0;

struct Run
{
    double wallMs = -1; // negative when the run failed
    double cpuMs = 0;   // user + system
};

// Wall and CPU time of one kvectl run.
Run timedRun(const std::vector<std::string>& args, const std::string& folder)
{
    const kve::bench::ChildRun run = kve::bench::runChild(KVECTL_PATH, args, folder);
    return {run.exitCode == 0 ? run.wallMs : -1, run.cpuMs};
}

struct Figures
{
    double median = 0;
    double best = 0;
    double cpuMedian = 0;
    bool failed = false;
};

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return (values[kRuns / 2 - 1] + values[kRuns / 2]) / 2;
}

Figures measure(const std::vector<std::string>& args, const std::string& folder)
{
    std::vector<double> times;
    std::vector<double> cpu;
    Figures f;
    timedRun(args, folder); // dev.dat and ports.dat are made by the first run
    for (int i = 0; i < kRuns; ++i) {
        const Run run = timedRun(args, folder);
        f.failed |= run.wallMs < 0;
        times.push_back(run.wallMs);
        cpu.push_back(run.cpuMs);
    }
    f.median = medianOf(times);
    f.best = *std::min_element(times.begin(), times.end());
    f.cpuMedian = medianOf(cpu);
    return f;
}

} // namespace

int main()
{
    test::KvesimProcess sim(KVESIM_PATH, test::pacedDevices({"address=1,baud=115200"}));
    if (!sim.ready()) {
        std::fprintf(stderr, "kvesim did not start (%s)\n", KVESIM_PATH);
        return 1;
    }
    QTemporaryDir folder;
    const std::string where = folder.path().toStdString();
    const std::vector<std::string> link{"--port", sim.pty(), "--baud", "115200", "--address", "1"};
    std::vector<std::string> get = link;
    get.insert(get.end(), {"get", "sensor.unit"});
    std::vector<std::string> read = link;
    read.insert(read.end(), {"read", "1280", "1"});

    // One read of one register: an 8-character request, a 7-character answer.
    const std::string delay = sim.control("get 1050 1");
    const double replyDelayMs = delay.rfind("ok ", 0) == 0 ? std::stod(delay.substr(3)) : 0;
    const double charMs = kBitsPerChar * 1000.0 / baudRateOfIndex(kBaudIndex);
    const double floorMs = (8 + 7) * charMs + replyDelayMs;

    const Figures ours = measure(get, where);
    const Figures reference = measure(read, where);
    const Figures startUp = measure({"names"}, where);
    std::printf("kvectl get sensor.unit against kvesim --realtime at 115200 baud, %d runs each\n", kRuns);
    std::printf("%-26s %10s %10s %10s %12s %12s\n", "command", "median ms", "best ms", "floor ms", "median-floor",
                "cpu ms (med)");
    std::printf("%-26s %10.2f %10.2f %10.2f %12.2f %12.2f%s\n", "get sensor.unit", ours.median, ours.best, floorMs,
                ours.median - floorMs, ours.cpuMedian, ours.failed ? "  (runs failed!)" : "");
    std::printf("%-26s %10.2f %10.2f %10.2f %12.2f %12.2f%s\n", "read 1280 1 (reference)", reference.median,
                reference.best, floorMs, reference.median - floorMs, reference.cpuMedian,
                reference.failed ? "  (runs failed!)" : "");
    std::printf("%-26s %10.2f %10.2f %10s %12s %12.2f\n", "names (start-up alone)", startUp.median, startUp.best, "-",
                "-", startUp.cpuMedian);
    std::printf("get beyond start-up and wire floor: %.2f ms (median), %.2f ms (best)\n",
                ours.median - startUp.median - floorMs, ours.best - startUp.best - floorMs);
    const double over = ours.median - floorMs;
    std::printf("goal: process time - wire floor <= %.0f ms: %s (%.2f ms)\n", kGoalMs,
                over <= kGoalMs && !ours.failed ? "met" : "MISSED", over);
    return ours.failed || reference.failed || startUp.failed ? 1 : 0;
}
