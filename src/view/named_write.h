// SPDX-License-Identifier: MIT
#pragma once

// The write of values by name, as the window writes its pages: the groups of
// the names read first, every value put in before anything goes out, the
// identity check, the unlock, the groups' labelled writes, the lock (also
// after a failed write) and the values read back. kvectl set and the
// gateway's set command run this one sequence and word its outcome
// themselves.

#include "device/device_context.h"
#include "device/guard_words.h"
#include "link/transport.h"
#include "view/setting_names.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace kve {

struct NamedAssignment
{
    const SettingName* name = nullptr;
    std::string value; // as typed, already passed CheckSettingText
};

// Where the sequence stopped.
enum class NamedWriteEnd
{
    ReadFailed,   // the groups could not be read; nothing was written
    Refused,      // a value the device's own values rule out; nothing was written
    GroupRefused, // a group holds a value the device must never be given; nothing was written
    OutOfReach,   // the link change cannot be followed; nothing was written
    NoIdentity,   // the identity read failed; nothing was written
    NotConfirmed, // the device answered with other identity words; nothing was written
    WriteFailed,  // a write failed; the device is locked again
    LostDevice,   // written, but the port cannot follow the device to its new link
    NotReadBack,  // written; the device moved where it cannot be followed
    ReadBackFailed,
    Done, // written and read back (differences may remain)
};

struct NamedDifference
{
    const SettingName* name = nullptr;
    std::string written;
    std::string read;
};

struct NamedWriteResult
{
    NamedWriteEnd end = NamedWriteEnd::ReadFailed;
    ExchangeStatus status = 0;
    uint16_t exception = 0;
    QString reason;                   // Refused: why
    std::vector<std::string> written; // the groups written, in order
    std::string failedSection;        // WriteFailed: empty when the unlock failed
    DeviceImage target;               // the groups as they were to be written
    DeviceImage after;                // the groups as read back
    std::vector<NamedDifference> differences;
};

struct NamedWriteHooks
{
    // Whether the device's new link (after the values are in) could not be
    // followed; such a write goes out only when forced.
    std::function<bool(const ExchangeGroup& newLink)> outOfReach;
    // Moves the port after the link group is written; whether it could.
    std::function<bool(const DeviceImage& target)> followDevice;
};

// The groups the names are written with, in the dump's order, the link last:
// the device moves when it is written.
std::vector<std::string> WrittenSections(const std::vector<NamedAssignment>& assignments);

NamedWriteResult WriteNamedSettings(RegisterTransport& transport, Waiter& waiter, const GuardWords& guard,
                                    const std::vector<NamedAssignment>& assignments, bool force,
                                    const NamedWriteHooks& hooks = {});

} // namespace kve
