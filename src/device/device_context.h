// SPDX-License-Identifier: MIT
#pragma once

#include "device/device_params.h"
#include "device/guard_defaults.h"
#include "link/transport.h"

namespace kve {

// What every device operation works with: the bus, the waits between
// transactions, the register mirror and the guard words in use.
struct DeviceContext
{
    RegisterTransport& transport;
    Waiter& waiter;
    DeviceParams& params;
    GuardWords guard = kDefaultGuard;
};

} // namespace kve
