// SPDX-License-Identifier: MIT
#include "gate/gateway.h"

#include <csignal>
#include <iostream>

int main(int argc, char* argv[])
{
    // Blocked before any thread starts, so every thread inherits the mask
    // and the main thread alone takes the stop with sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A broker that closes the socket must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    return kve::gate::RunGateway({argv + 1, argv + argc}, std::cout);
}
