// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>

#include <cstdint>
#include <ostream>

namespace kve::cli {

struct CommandContext;

// The link a device was just given by a write of its exchange group.
struct NewLink
{
    uint16_t address = 1;
    uint16_t baudIndex = 0;
    uint16_t parity = 0;
    uint16_t replyDelay = 0;
    bool initMode = false; // the device keeps answering at its INIT link
};

// Follows the device to its new link, as the window does: this run's link
// changes and the port is reopened at it. When the run took its link from
// dev.dat, the new link is kept there (only the link: the rest of dev.dat
// stays as the file has it), so the next run finds the device as the window's
// next start would. What it says goes to out; trouble to err, led by
// "kvectl: COMMAND: ". moved gets the JSON account. Returns whether the port
// reopened; devDatKept is cleared when dev.dat could not be written.
bool FollowDevice(CommandContext& c, const char* command, const NewLink& link, std::ostream& out, bool& devDatKept,
                  QJsonObject& moved);

} // namespace kve::cli
