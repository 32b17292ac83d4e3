// SPDX-License-Identifier: MIT
#pragma once

#include "sim/faults.h"
#include "sim/sensor_model.h"
#include "sim/sim_device.h"

#include "sim/guard_defaults.h"

#include <string>
#include <vector>

namespace kve::sim {

struct DeviceSetup
{
    uint8_t address = 1;
    LineSettings line;
    uint16_t replyDelayMs = 0; // DELY (1050) at start
    bool shared = false;       // may share an address and line with a device before it: a collision
};

struct SimOptions
{
    bool usePty = true;               // --pty (the default) or --port PATH
    std::string linkPath;             // --link: symlink to the pty's device side
    std::string portPath;             // --port
    std::string controlPath;          // --control
    std::vector<DeviceSetup> devices; // --device, repeatable; one default device when empty
    bool lineCheck = true;
    bool realtime = false;
    bool init = false;
    GuardWords guard = kDefaultGuard;
    PressureSource source;     // --pressure / --ramp / --sine / --noise
    std::vector<Fault> faults; // --fault, for every device
    int headReadSeconds = 55;
    bool help = false;
};

// Parses the command line; on failure returns false with a readable message.
bool parseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);
std::string usageText();

// Locale-independent number parsing shared by the options and the control
// channel: decimal or 0x-prefixed hexadecimal integers, and decimal floats.
bool parseUnsigned(std::string_view text, uint32_t& value);
bool parseDouble(std::string_view text, double& value);

} // namespace kve::sim
