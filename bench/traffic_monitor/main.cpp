// SPDX-License-Identifier: MIT
// What the traffic monitor costs an exchange: the master hands each frame to
// the recorder on its own path, so the recorder's work per transaction is
// what the exchange pays. Measured against the shortest transaction there is
// on the wire (one register at 115200 baud), with a full history, so that every
// frame also pushes the oldest one out.
#include "view/traffic.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

int main()
{
    using Clock = std::chrono::steady_clock;
    const std::array<uint8_t, 8> request{0x01, 0x03, 0x01, 0x00, 0x00, 0x0B, 0x05, 0xF1};
    std::array<uint8_t, 27> answer{0x01, 0x03, 22};
    kve::TrafficRecorder recorder([] { return qint64(0); });
    // Fill the history first: the steady state of a monitor left open.
    for (size_t i = 0; i < kve::TrafficHistory::kCapacity; ++i)
        recorder.frameSent(request.data(), request.size());

    const int rounds = 15;
    const int perRound = 20000;
    std::vector<double> ns;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            recorder.frameSent(request.data(), request.size());
            recorder.answerTaken(answer.data(), answer.size(), 0, 0);
        }
        ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / perRound);
    }
    std::sort(ns.begin(), ns.end());
    const double median = ns[ns.size() / 2];
    // 8 + 7 characters of 10 bits at 115200 baud.
    const double wireNs = 15 * 10 * 1e9 / 115200;
    std::printf("traffic recorder, per transaction (request and an 11-register answer), history full:\n");
    std::printf("  median %8.0f ns (best %.0f, worst %.0f over %d rounds of %d)\n", median, ns.front(), ns.back(),
                rounds, perRound);
    std::printf("  shortest transaction on the wire: %.0f ns (1 register at 115200)\n", wireNs);
    std::printf("  share of it: %.3f %%\n", 100.0 * median / wireNs);
    return 0;
}
