// SPDX-License-Identifier: MIT
// kvectl diff and kvectl restore: a device against a configuration saved by
// kvectl dump, and that configuration written back.
#include "cli/command.h"

#include "cli/cli.h"
#include "cli/follow_link.h"
#include "cli/json_output.h"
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

// The saved dump, or nothing with the reason (led by the file's name).
std::optional<SavedDump> loadDump(const std::string& path, std::string& reason)
{
    // The file is only read; if it cannot be opened, the reason is "cannot read PATH".
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        reason = "cannot read " + path;
        return std::nullopt;
    }
    // The whole content is parsed at once; a parse error is reported after the path, e.g.
    // "saved.dump: ...".
    Gathered<SavedDump> saved = ParseDump(file.readAll());
    if (!saved.ok()) {
        reason = path + ": " + saved.error.toStdString();
        return std::nullopt;
    }
    return std::move(saved.value);
}

// The end of a run that failed: "kvectl: COMMAND: MESSAGE" on err, or the
// document with the message as its error.
int stop(CommandContext& c, const char* command, const QJsonObject& document, int exitCode, const std::string& message)
{
    // The message can quote file content, so PrintableLines escapes its control characters while
    // keeping its own line breaks.
    if (!c.json) {
        c.err << "kvectl: " << command << ": " << PrintableLines(message) << '\n';
        return exitCode;
    }
    // In JSON mode the message becomes the document's error and finish ends the run.
    return finish(c, document, exitCode, json::messageError(message));
}

// The differences as JSON: section, key and the two values under their names.
QJsonArray differencesJson(const std::vector<DumpDifference>& differences, const char* savedName,
                           const char* deviceName)
{
    // The two value keys are the caller's: diff uses "file" and "device", a restore plan "new" and
    // "now", a read-back "written" and "read".
    QJsonArray list;
    for (const DumpDifference& d : differences)
        list.append(QJsonObject{{QStringLiteral("section"), json::text(d.section)},
                                {QStringLiteral("key"), json::text(d.key)},
                                {QString::fromLatin1(savedName), json::text(d.saved)},
                                {QString::fromLatin1(deviceName), json::text(d.device)}});
    return list;
}

QJsonArray namesJson(const std::vector<std::string>& names)
{
    QJsonArray list;
    for (const std::string& name : names)
        list.append(json::text(name));
    return list;
}

void printDifferences(std::ostream& out, const std::vector<DumpDifference>& differences, const char* savedWord,
                      const char* deviceWord)
{
    // Section, key and both values go through Printable, because they come from a file or a
    // device.
    for (const DumpDifference& d : differences)
        out << '[' << Printable(d.section) << "] " << Printable(d.key) << ": " << savedWord << '=' << Printable(d.saved)
            << ' ' << deviceWord << '=' << Printable(d.device) << '\n';
}

// ---- diff --------------------------------------------------------------------

std::string checkDiff(const std::vector<std::string>& args)
{
    // Exactly one non-empty argument, the file.
    return args.size() == 1 && !args[0].empty() ? std::string() : "diff: FILE expected";
}

int runDiff(CommandContext& c, const std::vector<std::string>& args)
{
    // The document is created first, so every early end below can return it.
    QJsonObject d = json::document("diff", kExitOk);
    std::string reason;
    // A file that cannot be read or parsed is a usage error and ends the run before the device is
    // read.
    const std::optional<SavedDump> saved = loadDump(args[0], reason);
    if (!saved)
        return stop(c, "diff", d, kExitBadUsage, reason);
    SleepWaiter waiter;
    const DeviceDump device = ReadDeviceDump(c.transport, waiter, false, c.port);
    // A device that does not answer is kExitFailed. Text mode prints the dump's silence text; JSON
    // reports silentStatus with exception 0.
    if (device.silent) {
        if (!c.json)
            return stop(c, "diff", d, kExitFailed, device.silence);
        return finish(c, d, kExitFailed, json::exchangeError(device.silentStatus, 0, c.port));
    }
    const std::vector<DumpDifference> differences = CompareDump(*saved, device);
    const std::vector<std::string> notRead = device.failed();
    // Exit 0 needs both no difference and every section read: one unread section alone makes it
    // kExitFailed.
    const int exitCode = differences.empty() && notRead.empty() ? kExitOk : kExitFailed;
    if (c.json) {
        d.insert(QStringLiteral("differences"), differencesJson(differences, "file", "device"));
        d.insert(QStringLiteral("not_read"), namesJson(notRead));
        return finish(c, d, exitCode);
    }
    printDifferences(c.out, differences, "file", "device");
    // Differences go to out and unread sections to err, so the differences can be piped on their
    // own.
    for (const std::string& section : notRead)
        c.err << "kvectl: diff: [" << section << "] not read\n";
    return exitCode;
}

// ---- restore -----------------------------------------------------------------

struct RestoreArgs
{
    // valid is set only after a parse that names a file; every early return leaves it false.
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
    // Flags may come in any order. The first non-empty argument not starting with '-' is the file;
    // a second such argument, an unknown flag or an empty argument makes the whole result invalid.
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

// Text for people. SkipReason::Unknown and any value outside the switch both fall through to the
// default text.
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

// The reason's name in the JSON document: stable, for scripts.
const char* skipReasonName(SkipReason reason)
{
    // Same cases as skipReasonText, with "unknown" as the default for anything else.
    switch (reason) {
    case SkipReason::NotWritable:
        return "not_writable";
    case SkipReason::LinkNotAsked:
        return "link_not_asked";
    case SkipReason::Calibration:
        return "calibration";
    case SkipReason::NeverRestored:
        return "never_restored";
    case SkipReason::Unknown:
        break;
    }
    return "unknown";
}

QJsonArray skippedJson(const std::vector<SkippedValue>& skipped)
{
    QJsonArray list;
    // Each entry carries both the stable reason name for scripts and the readable text.
    for (const SkippedValue& s : skipped)
        list.append(QJsonObject{{QStringLiteral("section"), json::text(s.difference.section)},
                                {QStringLiteral("key"), json::text(s.difference.key)},
                                {QStringLiteral("file"), json::text(s.difference.saved)},
                                {QStringLiteral("device"), json::text(s.difference.device)},
                                {QStringLiteral("reason"), QString::fromLatin1(skipReasonName(s.reason))},
                                {QStringLiteral("why"), QString::fromLatin1(skipReasonText(s.reason))}});
    return list;
}

// The values of the file a restore leaves alone, so that an edit it ignores
// does not pass for one it made.
void printSkipped(std::ostream& out, const std::vector<SkippedValue>& skipped)
{
    for (const SkippedValue& s : skipped)
        out << '[' << s.difference.section << "] " << s.difference.key << ": not written (" << skipReasonText(s.reason)
            << "), file=" << s.difference.saved << " device=" << s.difference.device << '\n';
}

// Follows the device to the link the plan gave it.
bool followDevice(CommandContext& c, const RestorePlan& plan, std::ostream& out, bool& keptLink, QJsonObject& moved)
{
    // The link the device will move to is read from the plan's target: the new network number,
    // rate, parity, DELY, and whether initModeFlag equals 1.
    const ExchangeGroup& link = plan.target.params.exchange;
    const NewLink to{link.Net_num_new, link.ser_spd_new, link.ser_parity_new, link.DELY,
                     plan.target.params.initModeFlag == 1};
    // FollowDevice writes what it reports to out and fills keptLink and moved through the
    // references.
    return FollowDevice(c, "restore", to, out, keptLink, moved);
}

int runRestore(CommandContext& c, const std::vector<std::string>& args)
{
    const RestoreArgs options = restoreArgs(args);
    QJsonObject d = json::document("restore", kExitOk);
    d.insert(QStringLiteral("dry_run"), options.dryRun);
    std::string reason;
    const std::optional<SavedDump> saved = loadDump(options.file, reason);
    if (!saved)
        return stop(c, "restore", d, kExitBadUsage, reason);
    // --link and --clone become the scope that decides which sections the plan restores and which
    // values it skips.
    const RestoreScope scope{options.link, options.clone};

    SleepWaiter waiter;
    // The device is read before anything is written; the plan is built from this read.
    const DeviceDump before = ReadDeviceDump(c.transport, waiter, false, c.port);
    if (before.silent) {
        if (!c.json)
            return stop(c, "restore", d, kExitFailed, before.silence);
        return finish(c, d, kExitFailed, json::exchangeError(before.silentStatus, 0, c.port));
    }
    // Every section the scope restores must have been read. A section that was found but not read
    // stops the run, with the text of its first line as the reason.
    for (const std::string& section : RestoredSections(scope))
        if (const DumpSection* read = before.section(section); read && !read->read)
            return stop(c, "restore", d, kExitFailed,
                        "[" + section + "] could not be read from the device: " + read->lines.front().second);
    // A serial-number mismatch is refused unless --clone is given; a clone scope leaves the
    // calibration alone.
    if (const SerialCheck serial = CheckSerial(before, *saved); !serial.same() && !options.clone)
        return stop(c, "restore", d, kExitFailed,
                    SerialMismatchText(serial).toStdString()
                        + "\nNothing was written: one sensor's calibration is never written into another "
                          "(--clone writes only the settings, without the calibration).");
    // A plan the file cannot give (a bad key or value) is a usage error, and nothing has been
    // written at this point.
    Gathered<RestorePlan> planned = PlanRestore(before, *saved, scope);
    if (!planned.ok())
        return stop(c, "restore", d, kExitBadUsage,
                    options.file + ": " + planned.error.toStdString() + "\nNothing was written.");
    RestorePlan& plan = planned.value;
    // Changes, skipped values and an empty written list go into the document before any write, so
    // a dry run or a refusal below still carries them.
    d.insert(QStringLiteral("changes"), differencesJson(plan.changes, "new", "now"));
    d.insert(QStringLiteral("skipped"), skippedJson(plan.skipped));
    d.insert(QStringLiteral("written"), QJsonArray());
    if (!c.json) {
        // In text mode the plan is printed before anything is written, so the user sees what was
        // intended even when a later step refuses.
        printDifferences(c.out, plan.changes, "new", "now");
        printSkipped(c.out, plan.skipped);
    }
    // When no section needs writing the run ends with 0, without the identity check, the unlock or
    // a read-back.
    if (plan.sections.empty()) {
        if (!c.json)
            c.out << "nothing to change\n";
        return finish(c, d, kExitOk);
    }
    // Behind a raw TCP server kvectl cannot follow the device to another
    // rate or parity: the device would be stranded until the server is
    // reconfigured by hand.
    const ExchangeGroup& newLink = plan.target.params.exchange;
    // Out of reach only when the plan writes EXCHANGE and LineChangeOutOfReach judges the new rate
    // and parity unreachable for this port's kind.
    const bool outOfReach = plan.writes("EXCHANGE")
                            && LineChangeOutOfReach(*c.settings, portKindOf(c.devicePath), newLink.ser_spd_new,
                                                    newLink.ser_parity_new);
    // When BaudRateText or ParityName gives an empty text for the code, "19200" and "none" are
    // used, e.g. "19200 baud, parity none".
    const std::string newLine = std::string(*BaudRateText(newLink.ser_spd_new) ? BaudRateText(newLink.ser_spd_new)
                                                                               : "19200")
                                + " baud, parity "
                                + (*ParityName(newLink.ser_parity_new) ? ParityName(newLink.ser_parity_new) : "none");
    // The refusal comes before the guard words, the identity check and any write; --force goes
    // past it.
    if (outOfReach && !options.force)
        return stop(c, "restore", d, kExitFailed,
                    c.devicePath + " is a raw TCP server, which sets the line itself: the device would move to "
                        + newLine
                        + ", where kvectl cannot follow it until the server is reconfigured by hand; nothing was "
                          "written (--force writes anyway)");
    // A dry run ends with 0 once the plan is in the document; the device is not written.
    if (options.dryRun)
        return finish(c, d, kExitOk);

    // The write-protection words in use, as the window takes them.
    GuardWords guard = kDefaultGuard;
    // Failing to load the guard words is reported on err but does not stop the run; kDefaultGuard
    // stays in use.
    if (const FileResult result = LoadGuardWords(guard); !result)
        c.err << "kvectl: " << result.message.toStdString() << '\n';
    // The context carries the plan's target parameters, so the writes use the values being
    // restored.
    DeviceContext device{c.transport, waiter, plan.target.params, guard};
    ExchangeStatus identityStatus = 0;
    uint16_t identityException = 0;
    const IdentityCheck identity = CheckIdentity(device, identityStatus, identityException);
    // A device that does not answer the identity check ends the run as a failed exchange.
    if (identity == IdentityCheck::NoAnswer) {
        if (!c.json)
            return reportFailure(c.err, identityStatus, identityException, c.port);
        return finish(c, d, kExitFailed, json::exchangeError(identityStatus, identityException, c.port));
    }
    // An answer that is not a match is refused unless --force is given.
    if (identity != IdentityCheck::Match && !options.force)
        return stop(c, "restore", d, kExitFailed,
                    "the device did not confirm that it is a KVE 10/20 MB / Varnek100 (identity words); nothing "
                    "was written (--force writes anyway)");
    bool keptLink = true;
    std::ostringstream moved;
    QJsonObject movedJson;
    // The follow callback is handed to WriteRestorePlan, which decides when to call it; keptLink,
    // moved and movedJson are filled through the lambda's references.
    const RestoreRun run = WriteRestorePlan(device, plan,
                                            [&] { return followDevice(c, plan, moved, keptLink, movedJson); });
    d.insert(QStringLiteral("written"), namesJson(run.written));
    // "link" is added only when following the device reported a move.
    if (!movedJson.isEmpty())
        d.insert(QStringLiteral("link"), movedJson);
    if (!c.json) {
        // Written sections are listed first, then what following the device printed into moved.
        for (const std::string& section : run.written)
            c.out << "written [" << section << "]\n";
        c.out << moved.str();
    }
    // Losing the device is checked before the write status: after a link change that cannot be
    // followed, that status does not describe where the device is.
    if (run.lostDevice)
        return stop(c, "restore", d, kExitFailed, "the port cannot be opened at the device's new link");
    if (!writeSucceeded(run.status, run.exception)) {
        // A failed write names the section that failed, when one is known.
        if (!run.failedSection.empty()) {
            d.insert(QStringLiteral("failed_section"), json::text(run.failedSection));
            if (!c.json)
                c.err << "kvectl: restore: [" << run.failedSection << "] not written; the device is locked again\n";
        }
        if (!c.json)
            return reportFailure(c.err, run.status, run.exception, c.port);
        return finish(c, d, kExitFailed, json::exchangeError(run.status, run.exception, c.port));
    }

    // Past a raw TCP server the device cannot be reached on its new line, so the run ends with 0
    // and read_back false.
    if (outOfReach) {
        d.insert(QStringLiteral("read_back"), false);
        if (!c.json)
            c.out << "written, not read back: the device now answers at " << newLine
                  << ", to which the server's line must be set by hand; the lock that followed went out on the old"
                     " line and may not have reached it\n";
        return finish(c, d, kExitOk);
    }
    // The read-back compares only what the plan wrote, through RemainingDifferences, against a
    // fresh dump of the device.
    const DeviceDump after = ReadDeviceDump(c.transport, waiter, true, c.port);
    const std::vector<DumpDifference> remaining = RemainingDifferences(plan, after);
    d.insert(QStringLiteral("read_back"), true);
    d.insert(QStringLiteral("remaining"), differencesJson(remaining, "written", "read"));
    // Any value the device does not hold after the write makes the exit code kExitFailed; text
    // mode lists them on err under their written and read values.
    if (!remaining.empty()) {
        if (!c.json) {
            c.err << "kvectl: restore: read back, the device holds other values:\n";
            printDifferences(c.err, remaining, "written", "read");
            return kExitFailed;
        }
        return finish(c, d, kExitFailed, json::messageError("read back, the device holds other values"));
    }
    if (!c.json)
        c.out << "restored and read back: the device holds the saved values\n";
    // Even with every value read back correctly, a dev.dat that still holds the old link makes the
    // run fail.
    if (!keptLink)
        return finish(c, d, kExitFailed,
                      json::messageError("dev.dat could not be written; it still holds the old link, which no "
                                         "longer reaches the device"));
    return finish(c, d, kExitOk);
}

} // namespace

// Help for diff, and the run that backs it is runDiff.
constexpr const char* kDiffHelp = "diff FILE reads the device as dump does and prints every key whose value\n"
                                  "differs from the saved dump FILE, as [SECTION] key: file=... device=...; the\n"
                                  "live measurement sections are left out. Exit 0 when nothing differs. The JSON\n"
                                  "document lists the differences and the sections that could not be read.\n";

Command diffCommand()
{
    // diff uses the default flags of Command: it needs a device and takes no address list.
    Command command{"diff", "diff FILE",
                    "compare the device with a configuration saved by dump (the live measurement sections left out)",
                    &checkDiff, &runDiff};
    command.help = kDiffHelp;
    return command;
}

// Help for restore; its description of the steps follows the order of runRestore.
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
                                     "read back (set the server's line by hand). The JSON document holds the\n"
                                     "changes, the values not written with the reason, the sections written, the\n"
                                     "device's new link and what it does not hold when read back (also for\n"
                                     "--dry-run, which writes nothing).\n";

Command restoreCommand()
{
    // The usage line lists the same four flags that restoreArgs accepts.
    Command command{"restore", "restore FILE [--link] [--clone] [--dry-run] [--force]",
                    "write a configuration saved by dump back to the device, then read it back", &checkRestore,
                    &runRestore};
    command.help = kRestoreHelp;
    return command;
}

} // namespace kve::cli
