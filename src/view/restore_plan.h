// SPDX-License-Identifier: MIT
#pragma once

// Restoring a saved dump: whether it is this sensor's, what it changes and
// what it leaves alone, writing it under one unlock, and comparing a dump
// with the device.

#include "device/device_context.h"
#include "view/dump_groups.h"
#include "view/dump_text.h"
#include "view/gathered.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kve {

// Which sensor a saved dump came from, and which one is connected. Older
// dumps carry the serial number only in [SERIAL_AND_DATE]; newer ones also in
// the header, which is used when that section is missing or was not read.
struct SerialCheck
{
    std::optional<uint32_t> saved;
    std::optional<uint32_t> device;

    bool same() const { return saved && device && *saved == *device; }
};

SerialCheck CheckSerial(const DeviceDump& device, const SavedDump& saved);
// Why the two cannot be taken for one sensor, with both numbers as far as
// they are known.
QString SerialMismatchText(const SerialCheck& check);

// What a restore may write. Identity data (serial number, date, model,
// versions) never; the link (address, rate, parity, reply delay, byte order)
// only when asked for. A clone carries the settings of one sensor over to
// another and leaves out what belongs to the sensor itself: its calibration
// (polynomial, trim shifts, span factors, ADC settings). Anything but a clone
// is written only to the sensor the dump was taken from.
struct RestoreScope
{
    bool link = false;
    bool clone = false;
};

// The sections a restore writes, in the order it writes them.
std::vector<std::string> RestoredSections(RestoreScope scope);

// One key whose value differs.
struct DumpDifference
{
    std::string section;
    std::string key;
    std::string saved; // the saved (or restored) value; "<нет>" when there is none
    std::string device;
};

// Why a value of the file that differs from the device's is not written.
enum class SkipReason
{
    NotWritable,   // read-only, or a text derived from a value that is written (baud beside ser_spd_new)
    LinkNotAsked,  // the link goes only when asked for
    Calibration,   // the sensor's own calibration, left out of a clone
    NeverRestored, // identity data, diagnostics, the measurement
    Unknown,       // no such section or key in a dump
};

struct SkippedValue
{
    DumpDifference difference; // saved: the file's value; device: "<нет>" when the device has no such key
    SkipReason reason;
};

// What a restore does to a device.
struct RestorePlan
{
    DeviceImage target;                  // the device's image with the saved values put in
    std::vector<DumpDifference> changes; // the values it changes
    std::vector<std::string> sections;   // the sections to write, in order; the link last
    std::vector<SkippedValue> skipped;   // values of the file it leaves as the device has them

    bool writes(const std::string& section) const
    {
        return std::find(sections.begin(), sections.end(), section) != sections.end();
    }
};

// Puts every restorable value of the saved dump into the device's image. A
// restorable key that is missing, or whose value is not one its register can
// hold (a float that is not finite or does not fit in 32 bits among them),
// refuses the whole restore as "[SECTION] key: reason", before anything is
// written; so does a dump of another sensor unless scope.clone. Values of the
// file the restore does not write, where they differ from the device's, are
// listed in skipped (the live measurement sections left out).
Gathered<RestorePlan> PlanRestore(const DeviceDump& device, const SavedDump& saved, RestoreScope scope);

// How writing a plan went.
struct RestoreRun
{
    ExchangeStatus status = 0; // of the failing transaction; 0 when all went
    uint16_t exception = 0;
    std::string failedSection; // empty: the unlock failed, or nothing did
    std::vector<std::string> written;
    bool lostDevice = false; // the port could not follow the device to its new link
};

// The protected write of a plan, after the caller's identity check: unlock,
// the plan's sections in order from plan.target (device.params must be
// plan.target.params), and lock again, also after a failed write, so the
// transmitter is never left writable. After "EXCHANGE" (byte order, reply
// delay and link) the device answers at its new link: followLink moves the
// port there and says whether it could.
RestoreRun WriteRestorePlan(DeviceContext& device, RestorePlan& plan, const std::function<bool()>& followLink);

// The values of the plan's sections that the device, read again, does not hold.
std::vector<DumpDifference> RemainingDifferences(const RestorePlan& plan, const DeviceDump& after);

// The keys of the given sections (all but the live measurement ones when
// empty) whose values differ between the saved dump and the device's.
std::vector<DumpDifference> CompareDump(const SavedDump& saved, const DeviceDump& device,
                                        const std::vector<std::string>& sections = {});

} // namespace kve
