// SPDX-License-Identifier: MIT
#pragma once

#include "link/transport.h"

#include <chrono>
#include <thread>

namespace kve {

// The spacing between a device's transactions, slept through: kvectl and
// the gateway have no window to keep alive. Only the pauses the device needs
// pass: after writes and commands, and between attempts (the write channel).
// The pause before each read is the window's own rhythm, not the device's,
// and is skipped.
class SleepWaiter final : public Waiter
{
public:
    void PumpWait(WaitChannel channel, uint16_t milliseconds) override
    {
        if (channel == WaitChannel::Write)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

} // namespace kve
