#pragma once

// A device's configuration as text: every register group the transmitter lets
// us read, as a settings file with a [SECTION] per group and keys named after
// the device's registers. kvectl dumps, compares and restores through it, and
// so does the window's configuration backup.

#include "device/device_context.h"
#include "device/device_params.h"
#include "link/port_identity.h"
#include "view/gathered.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kve {

// The [DUMP] section's format key. A saved dump of another format is refused:
// its keys may mean something else. The header's other keys (date, time,
// port, version, serial) came later and are optional: they say where the
// file came from and change nothing in how it is read.
inline constexpr const char* kDumpFormat = "1";

// What the read operations leave behind: the register mirror and the values
// they hand back instead of storing.
struct DeviceImage
{
    DeviceParams params;
    std::array<uint16_t, 3> identity{};
    uint16_t replyDelay = 0;
    uint16_t timeGapDev = 0;
};

using DumpLines = std::vector<std::pair<std::string, std::string>>;

struct DumpSection
{
    std::string name;
    DumpLines lines; // key=value in order; a group that failed has "error" alone
    bool read = true;
};

struct DeviceDump
{
    DeviceImage image;
    std::string date; // when the dump was read, local time: "2025-01-31"
    std::string time; // "14:05:09"
    std::string port; // the port as the user knows it: "COM3 (/dev/ttyUSB0)"
    std::vector<DumpSection> sections; // in the order they were read
    bool silent = false;  // the first group got no answer it could take; nothing more was asked
    std::string silence;  // that failure's message
    ExchangeStatus silentStatus = 0; // and its status, for the window's report

    std::vector<std::string> failed() const;
    const DumpSection* section(const std::string& name) const;
};

// Reads every readable group through the device operations. A group that
// fails gets "error=<message>" and the rest is still read; unless keepGoing, a
// first group that gets no answer at all, or only bytes that are none (a
// babbling line), ends the dump there.
// A failure that names the port (it went away) names it as port says.
DeviceDump ReadDeviceDump(RegisterTransport& transport, Waiter& waiter, bool keepGoing,
                          const PortIdentity& port = {});

// The sensor's serial number, when its group was read.
std::optional<uint32_t> DumpSerial(const DeviceDump& dump);

// The settings-file text (UTF-8, LF): the [DUMP] header (format, date, time,
// port, tool version, serial number), then a section per group. `escape`,
// when given, is applied to every value (for a terminal: a device's texts may
// hold control characters).
std::string DumpText(const DeviceDump& dump, std::string (*escape)(std::string_view) = nullptr);
// The same as a file holds it, like every settings file of the tool:
// Windows-1251 with CR LF.
QByteArray DumpFileBytes(const DeviceDump& dump);

// A dump read back from its text. Sections and keys keep their spelling.
struct SavedDump
{
    std::map<std::string, std::map<std::string, std::string>> sections;

    const std::string* value(const std::string& section, const std::string& key) const;
};

// The text of a dump file: Windows-1251 as `kvectl dump -o` writes it, or
// UTF-8 as its standard output is. A text without the format key, or with
// another format, is refused with the reason; so is a section or a key given
// twice (names compared without regard to case, as in every settings file),
// which would leave it to chance which value is written.
Gathered<SavedDump> ParseDump(const QByteArray& bytes);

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

// Whether a section is the sensor's own calibration, which a clone leaves out.
bool IsCalibrationSection(const std::string& section);

// The sections a restore writes, in the order it writes them.
std::vector<std::string> RestoredSections(RestoreScope scope);

// One key whose value differs.
struct DumpDifference
{
    std::string section;
    std::string key;
    std::string saved;  // the saved (or restored) value; "<нет>" when there is none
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
    ExchangeStatus status = 0;   // of the failing transaction; 0 when all went
    uint16_t exception = 0;
    std::string failedSection;   // empty: the unlock failed, or nothing did
    std::vector<std::string> written;
    bool lostDevice = false;     // the port could not follow the device to its new link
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

// The sections a comparison leaves out when none are named: the values of the
// moment, which differ from one reading to the next.
bool IsLiveSection(const std::string& section);

} // namespace kve
