// SPDX-License-Identifier: MIT
// kvesim: a virtual transmitter on a pseudo-terminal or serial port.
#include "sim/simulator.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Set only while run() executes, so a signal before open or after run does nothing.
kve::sim::Simulator* g_simulator = nullptr;

// SIGINT and SIGTERM ask the simulator to stop, after which run() returns.
void onSignal(int)
{
    if (g_simulator)
        g_simulator->stop();
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    kve::sim::SimOptions options;
    std::string error;
    if (!kve::sim::parseOptions(args, options, error)) {
        std::fprintf(stderr, "kvesim: %s\nTry kvesim --help.\n", error.c_str());
        // Exit code 2 for bad options, 1 when opening or running fails, 0 otherwise.
        return 2;
    }
    if (options.help) {
        std::fputs(kve::sim::usageText().c_str(), stdout);
        return 0;
    }

    kve::sim::Simulator simulator(options);
    if (!simulator.open(error)) {
        std::fprintf(stderr, "kvesim: %s\n", error.c_str());
        return 1;
    }
    g_simulator = &simulator;
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Ignored so that writing to a closed peer ends in an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // The device path is the first stdout line and is flushed at once, so a script can read it and
    // connect before run starts.
    std::printf("%s\n", simulator.devicePath().c_str());
    std::fflush(stdout);

    const bool ok = simulator.run(error);
    g_simulator = nullptr;
    if (!ok) {
        std::fprintf(stderr, "kvesim: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
