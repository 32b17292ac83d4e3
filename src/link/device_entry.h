// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace kve {

// A terminal device's entry in ports.dat: its path, then options after ";"
// ("COM3=/dev/ttyS1;rs485"). rs485 asks the kernel to drive the transceiver
// with RTS (on while sending, off after), for boards whose RS-485 driver
// follows RTS and that have no automatic direction control.
struct DeviceEntry
{
    std::string path;
    bool rs485 = false;
    // The first option the tool does not know; empty when all were known.
    std::string unknownOption;
};

// Options are separated by ";", spaces around them and empty ones ignored,
// case does not matter. A path holding ";" cannot be written here: no serial
// device name does.
DeviceEntry parseDeviceEntry(std::string_view entry);

} // namespace kve
