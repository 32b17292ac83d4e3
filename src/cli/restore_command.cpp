// kvectl diff and kvectl restore: a device against a configuration saved by
// kvectl dump, and that configuration written back.
#include "cli/command.h"

#include "cli/cli.h"
#include "device/guard_words.h"
#include "device/operations.h"
#include "link/open_port.h"
#include "view/device_dump.h"
#include "view/report_exchange.h"

#include <QFile>

#include <optional>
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
        err << "kvectl: " << command << ": " << path << ": " << saved.error.toStdString() << '\n';
        return std::nullopt;
    }
    return std::move(saved.value);
}

void printDifferences(std::ostream& out, const std::vector<DumpDifference>& differences, const char* savedWord,
                      const char* deviceWord)
{
    for (const DumpDifference& d : differences)
        out << '[' << d.section << "] " << d.key << ": " << savedWord << '=' << d.saved << ' ' << deviceWord << '='
            << d.device << '\n';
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
        c.err << "kvectl: diff: " << device.silence << '\n';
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
    return restoreArgs(args).valid ? std::string() : "restore: FILE [--link] [--dry-run] [--force] expected";
}

// Follows the device to the link it was just given, as the window does; a
// device in INIT mode keeps answering at the INIT link.
bool followDevice(CommandContext& c, const RestorePlan& plan)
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
    const PortOpenResult opened = openPortPath(*c.serialPort, c.devicePath, settings.baudIndex, settings.dataBits,
                                               settings.parity, settings.timeOut, nullptr);
    if (!opened)
        c.err << "kvectl: " << opened.message().toStdString() << '\n';
    return bool(opened);
}

int runRestore(CommandContext& c, const std::vector<std::string>& args)
{
    const RestoreArgs options = restoreArgs(args);
    const std::optional<SavedDump> saved = loadDump(options.file, c.err, "restore");
    if (!saved)
        return kExitBadUsage;
    const RestoreScope scope = options.link ? RestoreScope::SettingsAndLink : RestoreScope::Settings;

    SleepWaiter waiter;
    const DeviceDump before = ReadDeviceDump(c.transport, waiter, false, c.port);
    if (before.silent) {
        c.err << "kvectl: restore: " << before.silence << '\n';
        return kExitFailed;
    }
    for (const std::string& section : RestoredSections(scope))
        if (const DumpSection* read = before.section(section); read && !read->read) {
            c.err << "kvectl: restore: [" << section << "] could not be read from the device: "
                  << read->lines.front().second << '\n';
            return kExitFailed;
        }
    Gathered<RestorePlan> planned = PlanRestore(before, *saved, scope);
    if (!planned.ok()) {
        c.err << "kvectl: restore: " << options.file << ": " << planned.error.toStdString()
              << "\nNothing was written.\n";
        return kExitBadUsage;
    }
    RestorePlan& plan = planned.value;
    printDifferences(c.out, plan.changes, "new", "now");
    if (plan.sections.empty()) {
        c.out << "nothing to change\n";
        return kExitOk;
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
    const RestoreRun run = WriteRestorePlan(device, plan, [&] { return followDevice(c, plan); });
    for (const std::string& section : run.written)
        c.out << "written [" << section << "]\n";
    if (run.lostDevice) {
        c.err << "kvectl: restore: the port cannot be opened at the device's new link\n";
        return kExitFailed;
    }
    if (!writeSucceeded(run.status, run.exception)) {
        if (!run.failedSection.empty())
            c.err << "kvectl: restore: [" << run.failedSection << "] not written; the device is locked again\n";
        return reportFailure(c.err, run.status, run.exception, c.port);
    }

    const DeviceDump after = ReadDeviceDump(c.transport, waiter, true, c.port);
    const std::vector<DumpDifference> remaining = RemainingDifferences(plan, after);
    if (!remaining.empty()) {
        c.err << "kvectl: restore: read back, the device holds other values:\n";
        printDifferences(c.err, remaining, "written", "read");
        return kExitFailed;
    }
    c.out << "restored and read back: the device holds the saved values\n";
    return kExitOk;
}

} // namespace

Command diffCommand()
{
    return {"diff", "diff FILE",
            "compare the device with a configuration saved by dump (the live measurement sections left out)",
            &checkDiff, &runDiff};
}

Command restoreCommand()
{
    return {"restore", "restore FILE [--link] [--dry-run] [--force]",
            "write a configuration saved by dump back to the device, then read it back", &checkRestore,
            &runRestore};
}

} // namespace kve::cli
