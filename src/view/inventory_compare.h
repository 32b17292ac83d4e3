// SPDX-License-Identifier: MIT
#pragma once

// What changed on a line since an earlier inventory: devices added, gone and
// moved (the same serial number at another address, rate or parity), and
// for each device the settings that differ from its earlier dump, compared
// as kvectl diff compares a device with a saved dump.

#include "view/bus_search.h"
#include "view/gathered.h"
#include "view/inventory.h"
#include "view/restore_plan.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kve {

// A device as an inventory lists it, this one or an earlier one.
struct ListedDevice
{
    std::optional<uint32_t> serial;
    FoundDevice link;
    std::string state;    // InventoryStateName
    std::string dumpFile; // the dump's name in the inventory's folder; empty when it has none

    bool operator==(const ListedDevice&) const = default;
};

// An earlier inventory, read back from its folder's inventory.json.
struct PreviousInventory
{
    QString folder;
    std::string started; // "2025-01-31 14:05:09"
    std::vector<ListedDevice> devices;
};

inline constexpr const char* kInventoryJsonName = "inventory.json";

// Reads folder/inventory.json; a folder without one, or with one this
// version cannot read, gives the reason.
Gathered<PreviousInventory> LoadPreviousInventory(const QString& folder);
// The newest folder of dir that holds an inventory (by its name, which is its
// time), other than except; empty when there is none.
QString NewestInventoryFolder(const QString& dir, const QString& except = {});

struct MovedDevice
{
    uint32_t serial = 0;
    FoundDevice from;
    FoundDevice to;
};

struct ChangedSettings
{
    uint32_t serial = 0;
    uint16_t address = 0;                    // where it answers now
    std::vector<DumpDifference> differences; // saved: before, device: now
};

struct InventoryChanges
{
    bool compared = false;
    QString previousFolder;
    std::string previousStarted;
    std::vector<QString> notes; // what could not be compared, and why
    std::vector<ListedDevice> added;
    std::vector<ListedDevice> gone;
    std::vector<MovedDevice> moved;
    std::vector<ChangedSettings> changed;

    bool any() const { return !added.empty() || !gone.empty() || !moved.empty() || !changed.empty(); }
};

// The devices of an inventory as the next one will read them back.
std::vector<ListedDevice> ListedDevices(const Inventory& inventory, const std::vector<std::string>& dumpFiles);

// Devices are matched by serial number (at the same address first, when a
// number appears twice); those without one (a collision, a foreign device
// whose number was not read) by state and link. The earlier dumps are read
// from the earlier folder.
InventoryChanges CompareInventories(const PreviousInventory& previous, const Inventory& now,
                                    const std::vector<std::string>& dumpFiles);

// "серийный № 70001, адрес 5" or "адрес 5, 19200 none" for one without a number.
QString ListedDeviceText(const ListedDevice& device);

} // namespace kve
