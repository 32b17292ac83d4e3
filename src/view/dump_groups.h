// SPDX-License-Identifier: MIT
#pragma once

// The register groups of a dump, in the order they are read: for each, its
// section, the operation that reads it and what of it is written out; for
// the groups a restore writes, how their values are read back from a saved
// dump and the operation that writes them. ReadDeviceDump reads them all.

#include "device/device_context.h"
#include "device/device_params.h"
#include "link/port_identity.h"
#include "view/dump_values.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kve {

// What the read operations leave behind: the register mirror and the values
// they hand back instead of storing.
struct DeviceImage
{
    DeviceParams params;
    std::array<uint16_t, 3> identity{};
    uint16_t replyDelay = 0;
    uint16_t timeGapDev = 0;
};

struct DumpSection
{
    std::string name;
    DumpLines lines; // key=value in order; a group that failed has "error" alone
    bool read = true;
};

struct DeviceDump
{
    DeviceImage image;
    std::string date;                  // when the dump was read, local time: "2025-01-31"
    std::string time;                  // "14:05:09"
    std::string port;                  // the port as the user knows it: "COM3 (/dev/ttyUSB0)"
    std::vector<DumpSection> sections; // in the order they were read
    bool silent = false;               // the first group got no answer it could take; nothing more was asked
    std::string silence;               // that failure's message
    ExchangeStatus silentStatus = 0;   // and its status, for the window's report
    bool lost = false;                 // answered at first, then went silent: the groups after lostAt were not asked
    std::string lostAt;                // the section that got no answer
    bool stopped = false;              // stopped on request before the last group

    std::vector<std::string> failed() const;
    const DumpSection* section(const std::string& name) const;
};

// Reads every readable group through the device operations. A group that
// fails gets "error=<message>" and the rest is still read; unless keepGoing, a
// first group that gets no answer at all, or only bytes that are none (a
// babbling line), ends the dump there.
// A failure that names the port (it went away) names it as port says.
DeviceDump ReadDeviceDump(RegisterTransport& transport, Waiter& waiter, bool keepGoing, const PortIdentity& port = {});

// The same with a say in how it goes, for a dump that is one step of a longer
// job (an inventory of the line).
struct DumpReadOptions
{
    bool keepGoing = false;
    // Asked when a group after the first got no answer at all: whether the
    // device still answers. When it does not, the dump ends there as lost.
    std::function<bool()> stillThere;
    // Asked before each group: whether to end the dump there.
    std::function<bool()> stop;
    // Told before each group is read.
    std::function<void(const char* section)> reading;
};
DeviceDump ReadDeviceDump(RegisterTransport& transport, Waiter& waiter, const DumpReadOptions& options,
                          const PortIdentity& port = {});

// The sensor's serial number, when its group was read.
std::optional<uint32_t> DumpSerial(const DeviceDump& dump);

// One readable group.
struct DumpGroup
{
    const char* section;
    ExchangeStatus (*read)(DeviceContext&, DeviceImage&, uint16_t& exception);
    void (*print)(const DeviceImage&, SectionWriter&);
    std::string (*restore)(const SavedKeys&, DeviceImage&) = nullptr;
    ExchangeStatus (*write)(DeviceContext&, DeviceImage&, uint16_t& exception) = nullptr;
    bool link = false;        // restored only with the link
    bool calibration = false; // the sensor's own: never carried over to another sensor
};

// Every group, in the order they are read and written.
std::span<const DumpGroup> DumpGroups();
// The group of a section; nothing for a section no dump has.
const DumpGroup* FindDumpGroup(const std::string& section);

// The section as the dump would print it for image.
DumpLines PrintedSection(const DumpGroup& group, const DeviceImage& image);

// Whether a section is the sensor's own calibration, which a clone leaves out.
bool IsCalibrationSection(const std::string& section);

// The sections a comparison leaves out when none are named: the values of the
// moment, which differ from one reading to the next.
bool IsLiveSection(const std::string& section);

} // namespace kve
