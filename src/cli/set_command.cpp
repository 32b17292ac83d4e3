// SPDX-License-Identifier: MIT
// kvectl set: values of the register groups by name, written as the window
// writes its pages: the groups read first, every value checked before
// anything goes out, the identity check, the unlock, the groups' labelled
// writes, the lock, and the values read back.
#include "cli/cli.h"
#include "cli/command.h"
#include "cli/follow_link.h"
#include "cli/json_output.h"
#include "cli/printable.h"
#include "cli/setting_json.h"
#include "device/guard_words.h"
#include "device/operations.h"
#include "link/network_entry.h"
#include "link/open_port.h"
#include "view/link_bar.h"
#include "view/restore_plan.h"
#include "view/setting_names.h"
#include "view/text_tables.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace kve::cli {

namespace {

struct Assignment
{
    const SettingName* name = nullptr;
    std::string value;
};

struct SetArgs
{
    std::vector<Assignment> assignments;
    bool force = false;
    std::string error;
};

SetArgs setArgs(const std::vector<std::string>& args)
{
    SetArgs parsed;
    for (const std::string& arg : args) {
        if (arg == "--force") {
            parsed.force = true;
            continue;
        }
        const size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            parsed.error = "set: NAME=VALUE expected, not " + Printable(arg);
            return parsed;
        }
        const std::string name = arg.substr(0, eq);
        Assignment a{FindSettingName(name), arg.substr(eq + 1)};
        if (!a.name) {
            parsed.error = "set: no such name: " + Printable(name) + " (kvectl names lists them)";
            return parsed;
        }
        if (std::any_of(parsed.assignments.begin(), parsed.assignments.end(),
                        [&](const Assignment& b) { return b.name == a.name; })) {
            parsed.error = "set: " + name + " given twice";
            return parsed;
        }
        if (const QString reason = CheckSettingText(*a.name, a.value); !reason.isEmpty()) {
            parsed.error = "set: " + Printable(reason.toStdString()) + " Nothing was written.";
            return parsed;
        }
        parsed.assignments.push_back(std::move(a));
    }
    if (parsed.assignments.empty())
        parsed.error = "set: NAME=VALUE... expected (kvectl names lists the names)";
    return parsed;
}

std::string check(const std::vector<std::string>& args)
{
    return setArgs(args).error;
}

// The groups the names are written with, in the order the dump writes them,
// the link last: the device moves when it is written.
std::vector<std::string> writtenSections(const std::vector<Assignment>& assignments)
{
    std::vector<std::string> sections;
    for (const DumpGroup& group : DumpGroups())
        if (std::any_of(assignments.begin(), assignments.end(),
                        [&](const Assignment& a) { return std::string_view(a.name->section) == group.section; }))
            sections.emplace_back(group.section);
    std::stable_partition(sections.begin(), sections.end(), [](const std::string& s) { return s != "EXCHANGE"; });
    return sections;
}

// Reads the groups into image; the first failure's status, or 0.
ExchangeStatus readSections(DeviceContext& device, DeviceImage& image, const std::vector<std::string>& sections,
                            uint16_t& exception)
{
    for (const std::string& section : SectionsToRead(sections)) {
        const ExchangeStatus status = FindDumpGroup(section)->read(device, image, exception);
        if (!readSucceeded(status, exception))
            return status != 0 ? status : kDeviceException;
    }
    return 0;
}

// A run that ends with a message and no exchange to report.
int refuse(CommandContext& c, int exit, const std::string& message)
{
    if (c.json) {
        QJsonObject d = json::document("set", exit);
        d.insert(QStringLiteral("error"), json::messageError(message));
        json::print(c.out, d);
    } else {
        c.err << "kvectl: set: " << message << '\n';
    }
    return exit;
}

// Follows the device to the link it was just given, as restore --link does:
// the run's link moves there, dev.dat too when the run took its link from
// it, and the port is opened again. A device in INIT mode keeps its link.
bool followDevice(CommandContext& c, const DeviceImage& target, std::ostream& said)
{
    const ExchangeGroup& link = target.params.exchangeToWrite;
    const NewLink to{link.Net_num_new, link.ser_spd_new, link.ser_parity_new, target.replyDelay,
                     target.params.initModeFlag == 1};
    bool devDatKept = true;
    QJsonObject moved;
    return FollowDevice(c, "set", to, said, devDatKept, moved);
}

struct Difference
{
    const SettingName* name;
    std::string written;
    std::string read;
};

int run(CommandContext& c, const std::vector<std::string>& args)
{
    const SetArgs parsed = setArgs(args);
    const std::vector<std::string> sections = writtenSections(parsed.assignments);

    // The groups as the device holds them: their writes send every value of
    // the group, not only the names given.
    SleepWaiter waiter;
    RestorePlan plan;
    plan.sections = sections;
    DeviceContext device{c.transport, waiter, plan.target.params};
    uint16_t exception = 0;
    if (const ExchangeStatus status = readSections(device, plan.target, sections, exception); status != 0)
        return fail(c, "set", status, exception);

    for (const Assignment& a : parsed.assignments)
        if (const QString reason = PutSetting(*a.name, a.value, plan.target); !reason.isEmpty())
            return refuse(c, kExitBadUsage, reason.toStdString() + " Nothing was written.");
    for (const std::string& section : sections)
        if (const QString reason = SectionWriteRefusal(section, plan.target); !reason.isEmpty())
            return refuse(c, kExitBadUsage, reason.toStdString());

    const ExchangeGroup& newLink = plan.target.params.exchangeToWrite;
    const bool linkWritten = plan.writes("EXCHANGE");
    // Behind a raw TCP server kvectl cannot follow the device to another
    // rate or parity.
    const bool outOfReach = linkWritten
                            && LineChangeOutOfReach(*c.settings, portKindOf(c.devicePath), newLink.ser_spd_new,
                                                    newLink.ser_parity_new);
    if (outOfReach && !parsed.force)
        return refuse(c, kExitFailed,
                      Printable(c.devicePath)
                          + " is a raw TCP server, which sets the line itself: kvectl could not follow the device to"
                            " its new rate or parity; nothing was written (--force writes anyway)");

    GuardWords guard = kDefaultGuard;
    if (const FileResult result = LoadGuardWords(guard); !result)
        c.err << "kvectl: " << result.message.toStdString() << '\n';
    device.guard = guard;
    ExchangeStatus identityStatus = 0;
    uint16_t identityException = 0;
    const IdentityCheck identity = CheckIdentity(device, identityStatus, identityException);
    if (identity == IdentityCheck::NoAnswer)
        return fail(c, "set", identityStatus, identityException);
    if (identity != IdentityCheck::Match && !parsed.force)
        return refuse(c, kExitFailed,
                      "the device did not confirm that it is a KVE 10/20 MB / Varnek100 (identity words); nothing "
                      "was written (--force writes anyway)");

    std::ostringstream said;
    const RestoreRun written = WriteRestorePlan(device, plan, [&] { return followDevice(c, plan.target, said); });
    if (!c.json) {
        for (const std::string& section : written.written)
            c.out << "written [" << section << "]\n";
        c.out << said.str();
    }
    if (written.lostDevice)
        return refuse(c, kExitFailed, "the port cannot be opened at the device's new link");
    if (!writeSucceeded(written.status, written.exception)) {
        if (!c.json) {
            c.err << "kvectl: set: [" << (written.failedSection.empty() ? "unlock" : written.failedSection)
                  << "] not written; the device is locked again\n";
            return reportFailure(c.err, written.status, written.exception, c.port);
        }
        QJsonObject d = json::document("set", kExitFailed);
        d.insert(QStringLiteral("error"), json::exchangeError(written.status, written.exception, c.port));
        json::print(c.out, d);
        return kExitFailed;
    }
    if (outOfReach) {
        if (!c.json)
            c.out << "written, not read back: the server's line must be set by hand to the device's new one\n";
        return kExitOk;
    }

    // Read back from the device, at its new link if it moved.
    DeviceImage after;
    DeviceContext again{c.transport, waiter, after.params, guard};
    if (const ExchangeStatus status = readSections(again, after, sections, exception); status != 0)
        return fail(c, "set", status, exception);
    std::vector<Difference> differences;
    std::vector<const SettingName*> names;
    for (const Assignment& a : parsed.assignments) {
        names.push_back(a.name);
        const std::string wanted = SettingValueLine(ReadSetting(*a.name, plan.target));
        const std::string held = SettingValueLine(ReadSetting(*a.name, after));
        if (wanted != held)
            differences.push_back({a.name, wanted, held});
    }
    const int exit = differences.empty() ? kExitOk : kExitFailed;
    if (c.json) {
        QJsonObject d = json::document("set", exit);
        d.insert(QStringLiteral("address"), int(c.settings ? c.settings->netAddress : c.address));
        QJsonArray groups;
        for (const std::string& section : written.written)
            groups.append(QString::fromStdString(section));
        d.insert(QStringLiteral("written"), groups);
        d.insert(QStringLiteral("values"), json::settingValues(names, after));
        QJsonArray differing;
        for (const Difference& difference : differences)
            differing.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(difference.name->name)},
                                         {QStringLiteral("written"), QString::fromStdString(difference.written)},
                                         {QStringLiteral("read"), QString::fromStdString(difference.read)}});
        d.insert(QStringLiteral("differences"), differing);
        if (exit != kExitOk)
            d.insert(QStringLiteral("error"),
                     json::messageError("read back, the device holds other values than were written"));
        json::print(c.out, d);
        return exit;
    }
    if (!differences.empty()) {
        c.err << "kvectl: set: read back, the device holds other values:\n";
        for (const Difference& d : differences)
            c.err << d.name->name << ": written=" << Printable(d.written) << " read=" << Printable(d.read) << '\n';
        return exit;
    }
    for (const SettingName* n : names)
        c.out << n->name << '=' << Printable(SettingValueLine(ReadSetting(*n, after))) << '\n';
    c.out << "written and read back\n";
    return exit;
}

} // namespace

constexpr const char* kSetHelp = "set NAME=VALUE... writes values by name (kvectl names lists the writable ones\n"
                                 "with their ranges). Every value is checked before anything is sent: a name that\n"
                                 "does not exist or is read-only, a number out of its range or not finite, a text\n"
                                 "too long or with a character Windows-1251 cannot carry is refused with its\n"
                                 "reason (exit 2) and nothing is written. A choice takes its entry as names shows\n"
                                 "it, or its code as #N: sensor.unit=кПа or sensor.unit=#2; adc.gain=4 is the\n"
                                 "gain 4, adc.gain=#4 the gain 16. A number may carry its unit (\"10 мс\"); trim\n"
                                 "offsets are in kPa. Then, as the window writes a page: the groups of the names\n"
                                 "are read (their writes send the group's other values as the device holds them),\n"
                                 "the device's identity is checked (--force writes to a device that does not\n"
                                 "confirm it), writes are unlocked, the groups written with their labels, locked\n"
                                 "again (also after a failed write) and read back: the values are printed as\n"
                                 "read, or the names the device does not hold as written (exit 1). link.address,\n"
                                 "link.baud and link.parity move the device: kvectl follows it, and keeps its new\n"
                                 "link in dev.dat when this run's link came from there.\n";

Command setCommand()
{
    Command command{"set", "set NAME=VALUE... [--force]",
                    "write values by name with the window's unlock, lock and read-back", &check, &run};
    command.help = kSetHelp;
    return command;
}

} // namespace kve::cli
