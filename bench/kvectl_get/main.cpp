// kvectl get of one name, the whole process, against kvesim on a pty at
// 115200 baud, kvesim pacing its answers at the baud rate. Runs
// "kvectl get sensor.unit" 20 times and prints the median process time
// (fork to exit: start-up, dev.dat, the port, the read, the output) against
// the wire floor of its one read (request and answer characters at 10 bits
// each, plus the device's reply delay). For reference, "kvectl read 1280 1",
// the same single transaction without names, and "kvectl names", which opens
// no port: the process's start-up and exit alone (the dynamic loader and Qt,
// Gui included for the certificate's PDF), so that what get itself costs
// beyond the start-up shows as the difference. On a pty only kvesim's
// answers are paced, so the floor is an upper bound of what the wire takes
// here. Goal: the process time minus the floor at most 6 ms.

#include "link/link_codes.h"
#include "link/link_settings.h"
#include "support/kvesim_process.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kve;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint16_t kBaudIndex = kBaudIndex115200;
constexpr double kBitsPerChar = 10; // 8 data bits, no parity, 1 stop bit
constexpr int kRuns = 20;
constexpr double kGoalMs = 6.0;

// Wall time of one kvectl run in milliseconds; negative when it failed.
double timedRun(const std::vector<std::string>& args, const std::string& folder)
{
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        std::vector<char*> argv{const_cast<char*>(KVECTL_PATH)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(KVECTL_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

struct Figures
{
    double median = 0;
    double best = 0;
    bool failed = false;
};

Figures measure(const std::vector<std::string>& args, const std::string& folder)
{
    std::vector<double> times;
    Figures f;
    timedRun(args, folder); // dev.dat and ports.dat are made by the first run
    for (int i = 0; i < kRuns; ++i) {
        const double ms = timedRun(args, folder);
        f.failed |= ms < 0;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    f.median = (times[kRuns / 2 - 1] + times[kRuns / 2]) / 2;
    f.best = times.front();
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
    std::printf("%-26s %10s %10s %10s %12s\n", "command", "median ms", "best ms", "floor ms", "median-floor");
    std::printf("%-26s %10.2f %10.2f %10.2f %12.2f%s\n", "get sensor.unit", ours.median, ours.best, floorMs,
                ours.median - floorMs, ours.failed ? "  (runs failed!)" : "");
    std::printf("%-26s %10.2f %10.2f %10.2f %12.2f%s\n", "read 1280 1 (reference)", reference.median, reference.best,
                floorMs, reference.median - floorMs, reference.failed ? "  (runs failed!)" : "");
    std::printf("%-26s %10.2f %10.2f %10s %12s\n", "names (start-up alone)", startUp.median, startUp.best, "-", "-");
    std::printf("get beyond start-up and wire floor: %.2f ms (median), %.2f ms (best)\n",
                ours.median - startUp.median - floorMs, ours.best - startUp.best - floorMs);
    const double over = ours.median - floorMs;
    std::printf("goal: process time - wire floor <= %.0f ms: %s (%.2f ms)\n", kGoalMs,
                over <= kGoalMs && !ours.failed ? "met" : "MISSED", over);
    return ours.failed || reference.failed || startUp.failed ? 1 : 0;
}
