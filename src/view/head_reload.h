// SPDX-License-Identifier: MIT
#pragma once

#include "device/device_context.h"
#include "link/transport.h"

#include <cstdint>
#include <functional>

namespace kve {

// After the head reload command the device reads its polynomial from the
// sensor head and answers nothing for a little under a minute. Rather than
// leave the user to guess when it is back, the window asks it, once a
// second, whether it answers again.
enum class HeadReloadEnd
{
    Answered, // the device answered (cleanly or with an exception)
    GaveUp,   // no answer within the limit
    Stopped,  // the user stopped waiting
};

struct HeadReloadOutcome
{
    HeadReloadEnd end = HeadReloadEnd::GaveUp;
    int seconds = 0; // since the command, when the watch ended
};

struct HeadReloadWatch
{
    // Far beyond the device's own "a little under a minute": a device that is
    // still silent then has another trouble.
    int giveUpSeconds = 120;
    uint16_t probePeriodMs = 1000;
    // Milliseconds from any fixed point; the watch measures from its first call.
    std::function<int64_t()> nowMs;
    // Told the seconds waited before each probe; false stops the watch.
    std::function<bool(int seconds)> progress;
};

// Probes the identity registers (one attempt each, as the fast search does)
// until the device answers, the limit passes or progress() says stop.
HeadReloadOutcome AwaitHeadReload(DeviceContext& device, const HeadReloadWatch& watch);

} // namespace kve
