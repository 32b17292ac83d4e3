// SPDX-License-Identifier: MIT
// kvesim's side of the wire: the fuzz input is what a master puts on the
// line, cut into requests by the simulator's framer and handed to a device
// as the simulator does. The checks are the framer's and the device's
// promises: every request ends with its CRC, and every answer is a whole
// Modbus answer to the request it answers.
#include "sim/request_framer.h"
#include "sim/sim_device.h"
#include "sim/wire.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace kve {
namespace {

using namespace kve::sim;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "simulator invariant broken: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

void checkAnswer(const std::vector<uint8_t>& request, const std::vector<uint8_t>& pdu)
{
    const uint8_t function = request[1];
    check(!pdu.empty(), "empty answer");
    if (pdu[0] == (function | 0x80)) {
        check(pdu.size() == 2 && pdu[1] >= 1 && pdu[1] <= 4, "exception answer");
        return;
    }
    check(pdu[0] == function, "answer to another function");
    if (function == 3) {
        const size_t count = size_t(request[4]) << 8 | request[5];
        check(pdu.size() == 2u + pdu[1] && pdu[1] == 2 * count && count >= 1 && count <= 125, "read answer");
    } else {
        check(function == 16 && pdu.size() == 5, "write answer");
        check(pdu[1] == request[2] && pdu[2] == request[3] && pdu[3] == request[4] && pdu[4] == request[5],
              "write echo");
    }
}

} // namespace

// Input: chunks of [length][flags][bytes]. Flags: bit 0 append the chunk's
// CRC (so that the fuzzer reaches the device, not only the framer), bit 1 the
// line goes quiet after the chunk.
void fuzzOne(const uint8_t* data, size_t size)
{
    // Address 5, and a device in INIT mode, which answers at address 1. Each
    // input starts from the same state, so that it does the same whenever it
    // runs.
    static const std::pair<SimDevice, SimDevice> fresh = [] {
        std::pair<SimDevice, SimDevice> pair{SimDevice(5, {19200, Parity::None}, kDefaultGuard),
                                             SimDevice(7, {9600, Parity::Even}, kDefaultGuard)};
        pair.second.setInitMode(true);
        PressureSource source; // no noise
        source.noise = 0;
        pair.first.sensor().setSource(source);
        pair.second.sensor().setSource(source);
        return pair;
    }();
    // Assigned, not constructed: the register images keep their memory, and
    // an input costs no fresh pages.
    static SimDevice device = fresh.first;
    static SimDevice initDevice = fresh.second;
    device = fresh.first;
    initDevice = fresh.second;
    RequestFramer framer;
    uint64_t badFrames = 0;
    Clock::time_point now{std::chrono::hours(1)};

    const auto serve = [&](bool quiet) {
        for (const std::vector<uint8_t>& frame : framer.take(quiet, badFrames)) {
            check(frame.size() >= 4 && crcMatches(frame.data(), frame.size()), "request without its CRC");
            for (SimDevice* target : {&device, &initDevice}) {
                if (target->answerAddress() != frame[0] || target->busy(now))
                    continue;
                const std::vector<uint8_t> pdu = target->handle(frame.data() + 1, frame.size() - 3, now);
                checkAnswer(frame, pdu);
                target->applyPendingLink();
                break;
            }
        }
    };

    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(data[at], size - at - 2);
        const uint8_t flags = data[at + 1];
        std::vector<uint8_t> chunk(data + at + 2, data + at + 2 + length);
        at += 2 + length;
        if (flags & 1)
            appendCrc(chunk);
        framer.add(chunk.data(), chunk.size());
        serve(flags & 2);
        now += std::chrono::milliseconds(15);
    }
    serve(true);
    check(framer.empty(), "bytes left after the line went quiet");
}

} // namespace kve
