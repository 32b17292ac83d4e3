// kvectl diff and kvectl restore: a device against a configuration saved by
// kvectl dump, and that configuration written back.
#include "cli/command.h"

#include "cli/cli.h"
#include "cli/printable.h"
#include "device/guard_words.h"
#include "device/operations.h"
#include "link/open_port.h"
#include "view/device_dump.h"
#include "view/link_bar.h"
#include "view/report_exchange.h"
#include "view/text_tables.h"

#include <QFile>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kve::cli {

namespace {

// The saved dump, or nothing with the reason on err.
std::optional<SavedDump> loadDump(const std::string& path, std::ostream& err, const char* command)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        err << "kvectl: " << command << ": cannot read " << path << '\n';
        return std::nullopt;
    }
    Gathered<SavedDump> saved = ParseDump(file.readAll());
    if (!saved.ok()) {
        err << "kvectl: " << command << ": " << path << ": " << Printable(saved.error.toStdString()) << '\n';
        return std::nullopt;
    }
    return std::move(saved.value);
}

void printDifferences(std::ostream& out, const std::vector<DumpDifference>& differences, const char* savedWord,
                      const char* deviceWord)
{
    for (const DumpDifference& d : differences)
        out << '[' << Printable(d.section) << "] " << Printable(d.key) << ": " << savedWord << '=' << Printable(d.saved)
            << ' ' << deviceWord << '=' << Printable(d.device) << '\n';
}

// ---- diff --------------------------------------------------------------------

std::string checkDiff(const std::vector<std::string>& args)
{
    return args.size() == 1 && !args[0].empty() ? std::string() : "diff: FILE expected";
}

int runDiff(CommandContext& c, const std::vector<std::string>& args)
{
    const std::optional<SavedDump> saved = loadDump(args[0], c.err, "diff");
    if (!saved)
        return kExitBadUsage;
    SleepWaiter waiter;
    const DeviceDump device = ReadDeviceDump(c.transport, waiter, false, c.port);
    if (device.silent) {
        c.err << "kvectl: diff: " << PrintableLines(device.silence) << '\n';
        return kExitFailed;
    }
    const std::vector<DumpDifference> differences = CompareDump(*saved, device);
    printDifferences(c.out, differences, "file", "device");
    for (const std::string& section : device.failed())
        c.err << "kvectl: diff: [" << section << "] not read\n";
    return differences.empty() && device.failed().empty() ? kExitOk : kExitFailed;
}

// ---- restore -----------------------------------------------------------------

struct RestoreArgs
{
    bool valid = false;
    std::string file;
    bool link = false;
    bool dryRun = false;
    bool force = false;
    bool clone = false;
};

RestoreArgs restoreArgs(const std::vector<std::string>& args)
{
    RestoreArgs parsed;
    for (const std::string& arg : args) {
        if (arg == "--link")
            parsed.link = true;
        else if (arg == "--dry-run")
            parsed.dryRun = true;
        else if (arg == "--force")
            parsed.force = true;
        else if (arg == "--clone")
            parsed.clone = true;
        else if (parsed.file.empty() && !arg.empty() && arg[0] != '-')
            parsed.file = arg;
        else
            return {};
    }
    parsed.valid = !parsed.file.empty();
    return parsed;
}

std::string checkRestore(const std::vector<std::string>& args)
{
    return restoreArgs(args).valid ? std::string() : "restore: FILE [--link] [--clone] [--dry-run] [--force] expected";
}

const char* skipReasonText(SkipReason reason)
{
    switch (reason) {
    case SkipReason::NotWritable:
        return "restore does not write this key";
    case SkipReason::LinkNotAsked:
        return "the link is written only with --link";
    case SkipReason::Calibration:
        return "a clone leaves the sensor's calibration as it is";
    case SkipReason::NeverRestored:
        return "restore never writes this section";
    case SkipReason::Unknown:
        break;
    }
    return "no such section or key in a dump";
}

// The values of the file a restore leaves alone, so that an edit it ignores
// does not pass for one it made.
void printSkipped(std::ostream& out, const std::vector<SkippedValue>& skipped)
{
    for (const SkippedValue& s : skipped)
        out << '[' << s.difference.section << "] " << s.difference.key << ": not written (" << skipReasonText(s.reason)
            << "), file=" << s.difference.saved << " device=" << s.difference.device << '\n';
}

// Follows the device to the link it was just given, as the window does; a
// device in INIT mode keeps answering at the INIT link. When this run took its
// link from dev.dat, the new link is kept there, so the next run finds the
// device as the window's next start would. Clears keptLink when dev.dat could
// not be written. What it says goes to out, to follow the list of groups written.
bool followDevice(CommandContext& c, const RestorePlan& plan, std::ostream& out, bool& keptLink)
{
    if (plan.target.params.initModeFlag == 1) {
        c.err << "kvectl: restore: the device runs in INIT mode and keeps its INIT link until it leaves it\n";
        return true;
    }
    const ExchangeGroup& link = plan.target.params.exchange;
    LinkSettings& settings = *c.settings;
    settings.netAddress = link.Net_num_new;
    settings.baudIndex = link.ser_spd_new;
    settings.parity = link.ser_parity_new;
    settings.replyDelay = link.DELY;
    out << "the device now answers at address " << link.Net_num_new << ", " << BaudRateText(link.ser_spd_new)
        << " baud, parity " << ParityName(link.ser_parity_new) << '\n';
    if (c.linkFromDevDat) {
        // Only the link: the rest of dev.dat stays as the file has it, whatever
        // this run's options said (--log).
        LinkSettings kept;
        FileResult saved = LoadLinkSettings(kept);
        if (saved) {
            kept.netAddress = settings.netAddress;
            kept.baudIndex = settings.baudIndex;
            kept.parity = settings.parity;
            kept.replyDelay = settings.replyDelay;
            saved = SaveLinkSettings(kept);
        }
        if (saved) {
            out << "dev.dat now holds this link\n";
        } else {
            keptLink = false;
            c.err << "kvectl: restore: " << saved.message.toStdString()
                  << "; dev.dat still holds the old link, which no longer reaches the device\n";
        }
    } else {
        out << "dev.dat unchanged: this run's link came from the command line\n";
    }
    const PortOpenResult opened = openPortPath(*c.serialPort, c.devicePath, settings.baudIndex, settings.dataBits,
                                               settings.parity, settings.timeOut, nullptr);
    if (!opened)
        c.err << "kvectl: " << PrintableLines(opened.message().toStdString()) << '\n';
    return bool(opened);
}

int runRestore(CommandContext& c, const std::vector<std::string>& args)
{
    const RestoreArgs options = restoreArgs(args);
    const std::optional<SavedDump> saved = loadDump(options.file, c.err, "restore");
    if (!saved)
        return kExitBadUsage;
    const RestoreScope scope{options.link, options.clone};

    SleepWaiter waiter;
    const DeviceDump before = ReadDeviceDump(c.transport, waiter, false, c.port);
    if (before.silent) {
        c.err << "kvectl: restore: " << PrintableLines(before.silence) << '\n';
        return kExitFailed;
    }
    for (const std::string& section : RestoredSections(scope))
        if (const DumpSection* read = before.section(section); read && !read->read) {
            c.err << "kvectl: restore: [" << section
                  << "] could not be read from the device: " << PrintableLines(read->lines.front().second) << '\n';
            return kExitFailed;
        }
    if (const SerialCheck serial = CheckSerial(before, *saved); !serial.same() && !options.clone) {
        c.err << "kvectl: restore: " << SerialMismatchText(serial).toStdString()
              << "\nNothing was written: one sensor's calibration is never written into another "
                 "(--clone writes only the settings, without the calibration).\n";
        return kExitFailed;
    }
    Gathered<RestorePlan> planned = PlanRestore(before, *saved, scope);
    if (!planned.ok()) {
        c.err << "kvectl: restore: " << options.file << ": " << Printable(planned.error.toStdString())
              << "\nNothing was written.\n";
        return kExitBadUsage;
    }
    RestorePlan& plan = planned.value;
    printDifferences(c.out, plan.changes, "new", "now");
    printSkipped(c.out, plan.skipped);
    if (plan.sections.empty()) {
        c.out << "nothing to change\n";
        return kExitOk;
    }
    // Behind a raw TCP server kvectl cannot follow the device to another
    // rate or parity: the device would be stranded until the server is
    // reconfigured by hand.
    const ExchangeGroup& newLink = plan.target.params.exchange;
    const bool outOfReach = plan.writes("EXCHANGE")
                            && LineChangeOutOfReach(*c.settings, portKindOf(c.devicePath), newLink.ser_spd_new,
                                                    newLink.ser_parity_new);
    const std::string newLine = std::string(*BaudRateText(newLink.ser_spd_new) ? BaudRateText(newLink.ser_spd_new)
                                                                               : "19200")
                                + " baud, parity "
                                + (*ParityName(newLink.ser_parity_new) ? ParityName(newLink.ser_parity_new) : "none");
    if (outOfReach && !options.force) {
        c.err << "kvectl: restore: " << Printable(c.devicePath)
              << " is a raw TCP server, which sets the line itself: the device would move to " << newLine
              << ", where kvectl cannot follow it until the server is reconfigured by hand; nothing was written"
                 " (--force writes anyway)\n";
        return kExitFailed;
    }
    if (options.dryRun)
        return kExitOk;

    // The write-protection words in use, as the window takes them.
    GuardWords guard = kDefaultGuard;
    if (const FileResult result = LoadGuardWords(guard); !result)
        c.err << "kvectl: " << result.message.toStdString() << '\n';
    DeviceContext device{c.transport, waiter, plan.target.params, guard};
    ExchangeStatus identityStatus = 0;
    uint16_t identityException = 0;
    const IdentityCheck identity = CheckIdentity(device, identityStatus, identityException);
    if (identity == IdentityCheck::NoAnswer)
        return reportFailure(c.err, identityStatus, identityException, c.port);
    if (identity != IdentityCheck::Match && !options.force) {
        c.err << "kvectl: restore: the device did not confirm that it is a KVE 10/20 MB / Varnek100 "
                 "(identity words); nothing was written (--force writes anyway)\n";
        return kExitFailed;
    }
    bool keptLink = true;
    std::ostringstream moved;
    const RestoreRun run = WriteRestorePlan(device, plan, [&] { return followDevice(c, plan, moved, keptLink); });
    for (const std::string& section : run.written)
        c.out << "written [" << section << "]\n";
    c.out << moved.str();
    if (run.lostDevice) {
        c.err << "kvectl: restore: the port cannot be opened at the device's new link\n";
        return kExitFailed;
    }
    if (!writeSucceeded(run.status, run.exception)) {
        if (!run.failedSection.empty())
            c.err << "kvectl: restore: [" << run.failedSection << "] not written; the device is locked again\n";
        return reportFailure(c.err, run.status, run.exception, c.port);
    }

    if (outOfReach) {
        c.out << "written, not read back: the device now answers at " << newLine
              << ", to which the server's line must be set by hand; the lock that followed went out on the old"
                 " line and may not have reached it\n";
        return kExitOk;
    }
    const DeviceDump after = ReadDeviceDump(c.transport, waiter, true, c.port);
    const std::vector<DumpDifference> remaining = RemainingDifferences(plan, after);
    if (!remaining.empty()) {
        c.err << "kvectl: restore: read back, the device holds other values:\n";
        printDifferences(c.err, remaining, "written", "read");
        return kExitFailed;
    }
    c.out << "restored and read back: the device holds the saved values\n";
    return keptLink ? kExitOk : kExitFailed;
}

} // namespace

constexpr const char* kDiffHelp = "diff FILE reads the device as dump does and prints every key whose value\n"
                                  "differs from the saved dump FILE, as [SECTION] key: file=... device=...; the\n"
                                  "live measurement sections are left out. Exit 0 when nothing differs.\n";

Command diffCommand()
{
    Command command{"diff", "diff FILE",
                    "compare the device with a configuration saved by dump (the live measurement sections left out)",
                    &checkDiff, &runDiff};
    command.help = kDiffHelp;
    return command;
}

constexpr const char* kRestoreHelp = "restore FILE writes the configuration saved in FILE (by dump -o or from its\n"
                                     "output) back to the device: the sensor settings, the trimming, the head check,\n"
                                     "the ADC settings, the polynomial, the Metran parameters and the user registers;\n"
                                     "never the identity data. Only to the sensor the file was saved from: a device\n"
                                     "with another serial number is refused (exit 1) unless --clone is given, and a\n"
                                     "clone leaves the sensor's own calibration (trimming, span factors, ADC\n"
                                     "settings, polynomial) as the device has it. --link also writes the link\n"
                                     "(address, rate, parity, reply delay and the byte order), after which kvectl\n"
                                     "follows the device and prints its new link. It reads the device first and\n"
                                     "prints what will change (new=... now=...) and every value of the file it will\n"
                                     "not write although it differs from the device (not written (why), file=...\n"
                                     "device=...). A file of another format, with a section or key given twice, or\n"
                                     "with a value no register can hold (a number that is not finite, or does not\n"
                                     "fit a 32-bit float, among them) is refused with its key and nothing is\n"
                                     "written. --dry-run stops there. Otherwise it checks the device's\n"
                                     "identity (--force writes to a device that does not confirm it), unlocks, writes\n"
                                     "the groups that change, locks again, reads everything back and prints what\n"
                                     "the device does not hold (exit 1). Behind a raw TCP server (tcp:HOST:PORT) the\n"
                                     "server sets the line's rate and parity, so kvectl cannot follow the device to\n"
                                     "new ones: such a --link restore is refused unless --force, and is then not\n"
                                     "read back (set the server's line by hand).\n";

Command restoreCommand()
{
    Command command{"restore", "restore FILE [--link] [--clone] [--dry-run] [--force]",
                    "write a configuration saved by dump back to the device, then read it back", &checkRestore,
                    &runRestore};
    command.help = kRestoreHelp;
    return command;
}

} // namespace kve::cli
