// SPDX-License-Identifier: MIT
#pragma once

// The inventory of a line: the bus search, then for every device it met the
// identity check and a full dump, and what went wrong on the way (two devices
// on one address, a device that is not ours, one lost halfway). The window
// and kvectl inventory run the same collection; only the progress display and
// the stop differ.

#include "device/device_context.h"
#include "link/link_settings.h"
#include "view/bus_search.h"
#include "view/dump_groups.h"
#include "view/link_control.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kve {

enum class InventoryState
{
    Identified, // confirmed its identity and was read
    Foreign,    // answered, but not with our identity words
    Lost,       // answered the search, then fell silent: listed with what was read
    Collision,  // garbled answers at one address while others answer cleanly at that rate and parity
    Garbled,    // garbled answers, and no clean one at that rate and parity to tell it from a bad line
    Unread,     // found, but the inventory was stopped before it was read
};

// "identified", "foreign", …: the state's name in the CSV and the JSON.
const char* InventoryStateName(InventoryState state);
// "опознан", "чужой прибор", …: the state as the report says it.
QString InventoryStateText(InventoryState state);

struct InventoryDevice
{
    FoundDevice link; // where it answered (or garbled) in the search
    InventoryState state = InventoryState::Identified;
    // The identity read: its outcome and the words that came back.
    ExchangeStatus identityStatus = 0;
    uint16_t identityException = 0;
    std::array<uint16_t, 3> identity{};
    // What was read of it; nothing for a collision or a garbled address.
    std::optional<DeviceDump> dump;
    // The probes at a garbled address, the search's first.
    std::vector<ExchangeStatus> probes;
};

struct InventoryRequest
{
    SearchSettings search;
    SearchMode mode = SearchMode::Standard;
    std::string operatorName;
    std::string host;
    std::string port;      // the device path or server address
    std::string portEntry; // its name in ports.dat ("COM3"), when it has one
};

struct Inventory
{
    InventoryRequest request; // the search settings as the search took them
    QDateTime started;        // local time
    double seconds = 0;       // the whole run
    double searchSeconds = 0; // of which the search
    size_t probes = 0;        // combinations tried
    SearchEnd searchEnd = SearchEnd::Completed;
    bool stopped = false;                 // on request, during the search or the reads
    std::vector<InventoryDevice> devices; // by address, then rate and parity
};

// The values a report lists for a device, taken from its dump as the dump
// writes them (so the numbers are the dump's, in every locale); empty where
// the group was not read.
struct InventoryFacts
{
    std::string serial, model, hardware, software, checksum, checksumReference, manufactured;
    std::string unit, rangeMin, rangeMax, rangeUnit, accuracyClass, userText, designText;
    std::string address, baud, parity, replyDelay, byteOrder;
};
InventoryFacts FactsOf(const InventoryDevice& device);
// The serial number, when its group was read.
std::optional<uint32_t> SerialOf(const InventoryDevice& device);
// What went wrong with a device, in a sentence; empty for one read whole.
QString InventoryTrouble(const InventoryDevice& device);

// What the collection needs around it.
class InventoryHost
{
public:
    virtual ~InventoryHost() = default;
    // The search's progress, before each probe.
    virtual void ShowProbe(const SearchProbe& /*probe*/) {}
    // A line of progress after the search: "Прибор 2 из 5 (адрес 7, 19200, без паритета): SENSOR".
    virtual void ShowProgress(const QString& text) = 0;
    virtual void ProcessEvents() {}
    // Whether to stop: after the probe or the group under way.
    virtual bool StopRequested() = 0;
};

// A garbled answer: a CRC or length error, the marks of two answers at once.
bool GarbledAnswer(ExchangeStatus status);
// Of the three probes of an address, at least two garbled.
bool MostlyGarbled(const std::vector<ExchangeStatus>& probes);

// Runs the inventory over the line of `link` (port reopened through
// linkControl at each combination). The link settings are put back as they
// were at the end.
Inventory RunInventory(DeviceContext& device, LinkSettings& link, LinkControl& linkControl, InventoryHost& host,
                       const InventoryRequest& request);

} // namespace kve
