// SPDX-License-Identifier: MIT
// kvectl inventory: the bus search, then every device found checked and
// dumped, written with the reports into a new folder, and compared with the
// inventory before it.
#include "cli/command.h"

#include "cli/cli.h"
#include "cli/json_output.h"
#include "cli/printable.h"
#include "cli/search_support.h"
#include "device/guard_words.h"
#include "link/link_codes.h"
#include "link/port_map.h"
#include "view/inventory.h"
#include "view/inventory_compare.h"
#include "view/inventory_report.h"
#include "view/text_tables.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

#include <cstdio>

namespace kve::cli {

namespace {

// The search options are parsed by the shared helper, and three options of the command's own are
// parsed here. error keeps the first problem found and is empty when the arguments are good.
struct InventoryArgs
{
    SearchArgs search = DefaultSearchArgs();
    std::string output;
    std::string operatorName;
    std::string previous;
    std::string error;
};

InventoryArgs inventoryArgs(const std::vector<std::string>& args)
{
    InventoryArgs s;
    // The loop stops at the first error. The search options are tried first, so a search option
    // name is never taken as one of the three here.
    for (size_t i = 0; i < args.size() && s.error.empty(); ++i) {
        if (TakeSearchOption(args, i, s.search, s.error, "inventory"))
            continue;
        const std::string& a = args[i];
        // Each of the three options takes the next argument as its value. A repeated option
        // overwrites the earlier value, and a missing or empty value is an error.
        std::string* target = a == "--output" || a == "-o" ? &s.output
                              : a == "--operator"          ? &s.operatorName
                              : a == "--previous"          ? &s.previous
                                                           : nullptr;
        if (!target)
            s.error = "inventory: unexpected argument '" + a + "'";
        else if (i + 1 >= args.size() || args[i + 1].empty())
            s.error = "inventory: " + a + ": value missing";
        else
            *target = args[++i];
    }
    // --output is required, but it is checked only when no earlier error was found, so only the
    // first problem is reported.
    if (s.error.empty() && s.output.empty())
        s.error = "inventory: --output DIR is needed";
    return s;
}

// This is the same parse the run does, so the run can rely on the arguments being good.
std::string checkInventory(const std::vector<std::string>& args)
{
    return inventoryArgs(args).error;
}

// The port's entry in ports.dat: its number when the run named it so, or the
// number whose device is the path given.
std::string portEntry(const CommandContext& c)
{
    // A port named on the command line is used as named. Otherwise, when ports.dat exists, port
    // numbers 1 to 255 are searched for the run's device path, and the first match wins. Without
    // the file or a match the entry is empty.
    if (!c.port.name.isEmpty())
        return c.port.name.toStdString();
    if (!QFileInfo::exists(QString::fromLatin1(kPortMapFileName)))
        return {};
    const PortMap ports;
    for (uint16_t n = 1; n <= 255; ++n)
        if (ports.devicePath(n) == c.devicePath)
            return PortName(n).toStdString();
    return {};
}

// This is the inventory's host. It shows each probe and progress text as one overwritten line on a
// terminal, and it reports a stop once a signal has been caught.
class InventoryOutput final : public InventoryHost
{
public:
    explicit InventoryOutput(CommandContext& c) : m_c(c) {}

    void ShowProbe(const SearchProbe& p) override
    {
        char line[160];
        // The rate is right-aligned in six columns, the parity left-aligned in four and the
        // address in three. snprintf cuts anything past the 160-byte buffer.
        std::snprintf(line, sizeof line, "%6s %-4s address %3u  probe %zu/%zu  found %zu", BaudRateText(p.baudIndex),
                      ParityName(p.parity), unsigned(p.address), p.number, p.total, p.found);
        show(line);
    }
    void ShowProgress(const QString& text) override { show(text.toStdString()); }
    bool StopRequested() override { return StopOnSignals::requested(); }

    // This ends an overwritten progress line with a newline, so messages written after it start on
    // a line of their own. It writes nothing when nothing was shown.
    void endLine()
    {
        if (m_shown)
            m_c.err << '\n';
        m_shown = false;
    }

private:
    // On a terminal only: one line, written over.
    void show(const std::string& text)
    {
        if (!m_c.errTerminal)
            return;
        // A carriage return and the ANSI erase-to-end-of-line sequence, so each text fully
        // replaces the one before, even a longer one.
        m_c.err << "\r\x1b[K" << text << std::flush;
        m_shown = true;
    }

    CommandContext& m_c;
    bool m_shown = false;
};

// There is one line per device: the found-device CSV of its link, the state name, and the serial
// number or nothing when there is none.
void printSummary(std::ostream& out, const QString& folder, const Inventory& inventory, const InventoryChanges& changes)
{
    out << "inventory written to " << Printable(folder.toStdString()) << '\n';
    for (const InventoryDevice& d : inventory.devices) {
        const auto serial = SerialOf(d);
        out << FoundDeviceCsv(d.link) << ',' << InventoryStateName(d.state) << ','
            << (serial ? std::to_string(*serial) : std::string()) << '\n';
    }
    // Without an earlier inventory no counts are printed, only this notice.
    if (!changes.compared) {
        out << "no earlier inventory to compare with\n";
        return;
    }
    out << "compared with " << Printable(changes.previousFolder.toStdString()) << ": " << changes.added.size()
        << " added, " << changes.gone.size() << " gone, " << changes.moved.size() << " moved, "
        << changes.changed.size() << " with changed settings\n";
}

// The run's outcome as JSON: the folder, each device with its link, state,
// serial number, trouble and dump file, and the changes since the earlier
// inventory as counts.
void putSummary(QJsonObject& d, const QString& folder, const Inventory& inventory, const InventoryChanges& changes,
                const std::vector<std::string>& dumpFiles)
{
    d.insert(QStringLiteral("folder"), folder);
    QJsonArray devices;
    for (size_t i = 0; i < inventory.devices.size(); ++i) {
        const InventoryDevice& device = inventory.devices[i];
        const auto serial = SerialOf(device);
        devices.append(QJsonObject{
            {QStringLiteral("baud"), int(baudRateOfIndex(device.link.baudIndex))},
            {QStringLiteral("parity"), QString::fromLatin1(ParityName(device.link.parity))},
            {QStringLiteral("address"), device.link.address},
            {QStringLiteral("state"), QString::fromLatin1(InventoryStateName(device.state))},
            {QStringLiteral("serial"), serial ? QJsonValue(qint64(*serial)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("trouble"), InventoryTrouble(device)},
            {QStringLiteral("dump_file"), i < dumpFiles.size() ? json::text(dumpFiles[i]) : QJsonValue(QString())}});
    }
    d.insert(QStringLiteral("devices"), devices);
    // The counts and the earlier folder appear only when a comparison was made. Otherwise the
    // object holds just compared.
    QJsonObject compared{{QStringLiteral("compared"), changes.compared}};
    if (changes.compared) {
        compared.insert(QStringLiteral("previous_folder"), changes.previousFolder);
        compared.insert(QStringLiteral("added"), int(changes.added.size()));
        compared.insert(QStringLiteral("gone"), int(changes.gone.size()));
        compared.insert(QStringLiteral("moved"), int(changes.moved.size()));
        compared.insert(QStringLiteral("changed"), int(changes.changed.size()));
    }
    d.insert(QStringLiteral("changes"), compared);
    d.insert(QStringLiteral("stopped"), inventory.stopped);
}

int runInventory(CommandContext& c, const std::vector<std::string>& args)
{
    // The parse is repeated here. check has already passed these arguments, so a parse error here
    // is not expected.
    const InventoryArgs parsed = inventoryArgs(args);
    const QString dir = QString::fromStdString(parsed.output);
    const QJsonObject d = json::document("inventory", kExitOk);
    // A refusal goes on err in text mode, and the JSON document carries the error either way. d is
    // still the bare document, since nothing has been gathered yet.
    const auto refuse = [&](int exitCode, const QString& message) {
        if (!c.json)
            c.err << "kvectl: inventory: " << Printable(message.toStdString()) << '\n';
        return finish(c, d, exitCode, json::messageError(message.toStdString()));
    };
    std::optional<PreviousInventory> previous;
    // An explicit --previous folder is loaded before anything is created or searched. A folder
    // that cannot be loaded is bad usage, exit 2.
    if (!parsed.previous.empty()) {
        Gathered<PreviousInventory> loaded = LoadPreviousInventory(QString::fromStdString(parsed.previous));
        if (!loaded.ok())
            return refuse(kExitBadUsage, loaded.error);
        previous = std::move(loaded.value);
    }
    // Before the search, so that a folder that cannot be written is known at once.
    const Gathered<QString> folder = MakeInventoryFolder(dir, QDateTime::currentDateTime());
    if (!folder.ok())
        return refuse(kExitFailed, folder.error);
    // Without --previous, the newest earlier folder in DIR, other than the one just made, is
    // taken. A failed load is only reported, and the run goes on without a comparison.
    if (!previous) {
        if (const QString newest = NewestInventoryFolder(dir, folder.value); !newest.isEmpty()) {
            Gathered<PreviousInventory> loaded = LoadPreviousInventory(newest);
            if (loaded.ok())
                previous = std::move(loaded.value);
            else
                c.err << "kvectl: inventory: " << Printable(loaded.error.toStdString()) << '\n';
        }
    }

    InventoryRequest request;
    request.search = parsed.search.settings;
    request.mode = parsed.search.fast ? SearchMode::Fast : SearchMode::Standard;
    request.operatorName = parsed.operatorName;
    request.host = QSysInfo::machineHostName().toStdString();
    request.port = c.devicePath;
    request.portEntry = portEntry(c);

    // The guard words start from the defaults and are loaded from their file. A failed load is
    // reported, and the inventory still runs.
    GuardWords guard = kDefaultGuard;
    if (const FileResult result = LoadGuardWords(guard); !result)
        c.err << "kvectl: " << result.message.toStdString() << '\n';
    SleepWaiter waiter;
    DeviceParams params;
    DeviceContext device{c.transport, waiter, params, guard};
    CliLinkControl link(c);
    InventoryOutput output(c);
    // The signal watcher is held through the search and the writing, which is when StopRequested
    // asks whether a signal was caught.
    const StopOnSignals stop;
    const Inventory inventory = RunInventory(device, *c.settings, link, output, request);
    // The progress line is ended before any other message is written on err.
    output.endLine();

    const std::vector<std::string> dumpFiles = InventoryDumpFiles(inventory);
    // Without an earlier inventory the changes are default-built, and the summaries then say no
    // comparison was made.
    const InventoryChanges changes = previous ? CompareInventories(*previous, inventory, dumpFiles)
                                              : InventoryChanges{};
    // The folder is written even when the search was stopped. Each file that could not be written
    // comes back as one message.
    const std::vector<QString> failures = SaveInventory(folder.value, inventory, changes);
    for (const QString& failure : failures)
        c.err << "kvectl: inventory: " << Printable(failure.toStdString()) << '\n';
    if (inventory.stopped)
        c.err << "kvectl: inventory: stopped; what was read is written\n";
    if (!c.json) {
        printSummary(c.out, folder.value, inventory, changes);
        // In text mode the exit code depends only on whether every file was written. A stopped
        // search alone does not make it 1.
        return failures.empty() ? kExitOk : kExitFailed;
    }
    QJsonObject outcome = d;
    putSummary(outcome, folder.value, inventory, changes, dumpFiles);
    QJsonArray unwritten;
    for (const QString& failure : failures)
        unwritten.append(failure);
    outcome.insert(QStringLiteral("not_written"), unwritten);
    // The first file that could not be written becomes the document's error. All of them are
    // listed under not_written.
    if (!failures.empty())
        return finish(c, outcome, kExitFailed, json::messageError(failures.front().toStdString()));
    return finish(c, outcome, kExitOk);
}

} // namespace

constexpr const char* kInventoryHelp =
    "inventory --output DIR searches as scan does (the same options), then checks\n"
    "the identity of every device found and reads it as dump does, and writes into\n"
    "a new folder DIR/YYYY-MM-DD_hhmmss (\"_2\" … when taken; never an earlier one):\n"
    "a dump per device named by its serial number (address_N.txt without one),\n"
    "which diff and restore take, and inventory.csv (UTF-8 with BOM, \";\"),\n"
    "inventory.json (docs/schema/inventory.schema.json) and inventory.html (prints\n"
    "on A4). Each opens with the date, host, port, tool version, --operator NAME,\n"
    "search settings and duration. Trouble is listed: an address whose answers come\n"
    "back garbled (two of three probes with CRC or length errors) while other\n"
    "addresses answer cleanly at that rate and parity is a possible address\n"
    "collision; a device without our identity words is foreign; one that falls\n"
    "silent is listed with what was read. The changes since the newest earlier\n"
    "inventory in DIR (or --previous FOLDER) are reported: devices added, gone,\n"
    "moved, and each device's settings that differ from its earlier dump. Exit 0\n"
    "when every file was written, 1 when one was not. The JSON document holds the\n"
    "run's outcome: the folder written, each device (link, state, serial number,\n"
    "trouble, dump file), the changes counted, and the files not written; the\n"
    "files of the folder are the same with or without it.\n";

Command inventoryCommand()
{
    Command command{"inventory",
                    "inventory --output DIR [--operator NAME] [--previous FOLDER] [--bauds LIST] [--parities LIST] "
                    "[--from N] [--to N] [--fast]",
                    "search the line, read every device found and write the reports and dumps into a new folder of DIR",
                    checkInventory, runInventory};
    // searchesLink means the configured address is not checked for this command, since the search
    // tries its own addresses, rates and parities.
    command.searchesLink = true;
    command.help = kInventoryHelp;
    return command;
}

} // namespace kve::cli
