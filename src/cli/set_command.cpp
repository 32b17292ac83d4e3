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
#include "view/named_write.h"
#include "view/restore_plan.h"
#include "view/setting_names.h"
#include "view/text_tables.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace kve::cli {

namespace {

using Assignment = NamedAssignment;

// The assignments in command-line order, whether --force was given, and the first error found.
struct SetArgs
{
    std::vector<Assignment> assignments;
    bool force = false;
    std::string error;
};

// Each argument is either --force or NAME=VALUE, split at the first '=' so that the value may
// itself contain '='. For example, "sensor.unit=#2" gives the name "sensor.unit" and the value
// "#2". Parsing stops at the first bad argument, and every value passes CheckSettingText before
// anything reaches the device.
SetArgs setArgs(const std::vector<std::string>& args)
{
    SetArgs parsed;
    for (const std::string& arg : args) {
        if (arg == "--force") {
            parsed.force = true;
            continue;
        }
        const size_t eq = arg.find('=');
        // eq == 0 catches an empty name such as "=5".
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
        // Duplicates are found by comparing the SettingName pointers that FindSettingName
        // returned.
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
    // Arguments holding only --force, or no arguments at all, leave nothing to write and are
    // refused.
    if (parsed.assignments.empty())
        parsed.error = "set: NAME=VALUE... expected (kvectl names lists the names)";
    return parsed;
}

std::string check(const std::vector<std::string>& args)
{
    return setArgs(args).error;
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

int run(CommandContext& c, const std::vector<std::string>& args)
{
    const SetArgs parsed = setArgs(args);
    GuardWords guard = kDefaultGuard;
    // A failure to load the guard words is printed, and the run goes on with guard as it stands,
    // which starts as kDefaultGuard.
    if (const FileResult result = LoadGuardWords(guard); !result)
        c.err << "kvectl: " << result.message.toStdString() << '\n';
    // Behind a raw TCP server kvectl cannot follow the device to another
    // rate or parity.
    NamedWriteHooks hooks;
    // Asked with the exchange group about to be written: it weighs the run's current settings and
    // port kind against the group's new rate and parity.
    hooks.outOfReach = [&c](const ExchangeGroup& newLink) {
        return LineChangeOutOfReach(*c.settings, portKindOf(c.devicePath), newLink.ser_spd_new, newLink.ser_parity_new);
    };
    // said collects what followDevice reports. It is printed to stdout only in text mode, after
    // the sections written.
    std::ostringstream said;
    hooks.followDevice = [&](const DeviceImage& target) { return followDevice(c, target, said); };
    SleepWaiter waiter;
    const NamedWriteResult r = WriteNamedSettings(c.transport, waiter, guard, parsed.assignments, parsed.force, hooks);

    // Refused adds "Nothing was written." to the reason, while GroupRefused passes the reason
    // unchanged.
    switch (r.end) {
    case NamedWriteEnd::ReadFailed:
    case NamedWriteEnd::NoIdentity:
    case NamedWriteEnd::ReadBackFailed:
        return fail(c, "set", r.status, r.exception);
    case NamedWriteEnd::Refused:
        return refuse(c, kExitBadUsage, r.reason.toStdString() + " Nothing was written.");
    case NamedWriteEnd::GroupRefused:
        return refuse(c, kExitBadUsage, r.reason.toStdString());
    case NamedWriteEnd::OutOfReach:
        return refuse(c, kExitFailed,
                      Printable(c.devicePath)
                          + " is a raw TCP server, which sets the line itself: kvectl could not follow the device to"
                            " its new rate or parity; nothing was written (--force writes anyway)");
    case NamedWriteEnd::NotConfirmed:
        return refuse(c, kExitFailed,
                      "the device did not confirm that it is a KVE 10/20 MB / Varnek100 (identity words); nothing "
                      "was written (--force writes anyway)");
    // LostDevice, WriteFailed, NotReadBack and a full success continue below.
    default:
        break;
    }
    // The sections that did go out are listed before any failure message, so the text shows which
    // groups were written even when a later step fails.
    if (!c.json) {
        for (const std::string& section : r.written)
            c.out << "written [" << section << "]\n";
        c.out << said.str();
    }
    if (r.end == NamedWriteEnd::LostDevice)
        return refuse(c, kExitFailed, "the port cannot be opened at the device's new link");
    if (r.end == NamedWriteEnd::WriteFailed) {
        if (!c.json) {
            // An empty failedSection is reported as the unlock.
            c.err << "kvectl: set: [" << (r.failedSection.empty() ? "unlock" : r.failedSection)
                  << "] not written; the device is locked again\n";
            return reportFailure(c.err, r.status, r.exception, c.port);
        }
        QJsonObject d = json::document("set", kExitFailed);
        d.insert(QStringLiteral("error"), json::exchangeError(r.status, r.exception, c.port));
        json::print(c.out, d);
        return kExitFailed;
    }
    if (r.end == NamedWriteEnd::NotReadBack) {
        if (!c.json)
            c.out << "written, not read back: the server's line must be set by hand to the device's new one\n";
        return kExitOk;
    }

    std::vector<const SettingName*> names;
    for (const Assignment& a : parsed.assignments)
        names.push_back(a.name);
    // Exit 1 when any value read back differs from the one written.
    const int exit = r.differences.empty() ? kExitOk : kExitFailed;
    if (c.json) {
        QJsonObject d = json::document("set", exit);
        // The address comes from c.settings when present, which followDevice moves to the device's
        // new link, and otherwise from c.address.
        d.insert(QStringLiteral("address"), int(c.settings ? c.settings->netAddress : c.address));
        QJsonArray groups;
        for (const std::string& section : r.written)
            groups.append(QString::fromStdString(section));
        d.insert(QStringLiteral("written"), groups);
        d.insert(QStringLiteral("values"), json::settingValues(names, r.after));
        QJsonArray differing;
        for (const NamedDifference& difference : r.differences)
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
    if (!r.differences.empty()) {
        c.err << "kvectl: set: read back, the device holds other values:\n";
        for (const NamedDifference& d : r.differences)
            c.err << d.name->name << ": written=" << Printable(d.written) << " read=" << Printable(d.read) << '\n';
        return exit;
    }
    // The values are printed from r.after, the read-back image, in the order the names were given.
    for (const SettingName* n : names)
        c.out << n->name << '=' << Printable(SettingValueLine(ReadSetting(*n, r.after))) << '\n';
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
