// SPDX-License-Identifier: MIT
// kvectl names: every name get and set take, with its kind, unit, range and
// whether it is written. Needs no device.
#include "cli/cli.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "view/setting_names.h"

#include <cstdio>

namespace kve::cli {

namespace {

std::string check(const std::vector<std::string>& args)
{
    // Any argument at all is refused; an empty string is what tells the caller that the arguments
    // are acceptable.
    return args.empty() ? std::string() : "names: no arguments expected";
}

QJsonObject nameObject(const SettingName& n)
{
    // Name and kind are read as Latin-1 and the unit as UTF-8; the range comes from
    // SettingRangeText and may be empty, and writable is a JSON boolean.
    QJsonObject o{{QStringLiteral("name"), QString::fromLatin1(n.name)},
                  {QStringLiteral("kind"), QString::fromLatin1(SettingKindName(n.kind))},
                  {QStringLiteral("unit"), QString::fromUtf8(n.unit)},
                  {QStringLiteral("range"), QString::fromStdString(SettingRangeText(n))},
                  {QStringLiteral("writable"), n.writable()}};
    // Only names that carry a choices function get a "choices" array; the others have the five
    // keys above and nothing more.
    if (n.choices) {
        QJsonArray choices;
        const QStringList entries = n.choices();
        // Each entry's code is firstCode plus its position, so with firstCode 1 and entries "a",
        // "b" the codes are 1 and 2; the text is trimmed of surrounding whitespace.
        for (qsizetype i = 0; i < entries.size(); ++i)
            choices.append(QJsonObject{{QStringLiteral("code"), int(n.firstCode + i)},
                                       {QStringLiteral("text"), entries[i].trimmed()}});
        o.insert(QStringLiteral("choices"), choices);
    }
    return o;
}

int run(CommandContext& c, const std::vector<std::string>&)
{
    // The JSON document holds every name and returns before the text loop, so the two forms never
    // mix.
    if (c.json) {
        QJsonObject d = json::document("names", kExitOk);
        QJsonArray names;
        for (const SettingName& n : SettingNames())
            names.append(nameObject(n));
        d.insert(QStringLiteral("names"), names);
        json::print(c.out, d);
        return kExitOk;
    }
    for (const SettingName& n : SettingNames()) {
        char head[64];
        // Fixed columns: the name padded to 22, the kind to 7, then rw or ro; snprintf cuts a head
        // longer than the 64-byte buffer rather than overrunning it.
        std::snprintf(head, sizeof head, "%-22s %-7s %s", n.name, SettingKindName(n.kind), n.writable() ? "rw" : "ro");
        c.out << head;
        // The range and the unit are each appended only when they are non-empty, so a name without
        // them ends right after rw or ro.
        if (const std::string range = SettingRangeText(n); !range.empty())
            c.out << "  " << range;
        if (*n.unit)
            c.out << "  (" << n.unit << ')';
        c.out << '\n';
    }
    return kExitOk;
}

} // namespace

constexpr const char* kNamesHelp = "names prints every name get and set take, one line each: the name, its kind\n"
                                   "(number, float, text, choice, bits), rw for the names set writes or ro for the\n"
                                   "read-only ones, its range (a choice's entries with their codes, a text's\n"
                                   "length) and its unit in brackets. It needs no device and opens no port.\n";

Command namesCommand()
{
    Command command{"names", "names", "list the names of get and set with kind, unit, range and access", &check, &run};
    // Marked offline, matching the help text's promise that no device is needed and no port is
    // opened.
    command.offline = true;
    command.help = kNamesHelp;
    return command;
}

} // namespace kve::cli
