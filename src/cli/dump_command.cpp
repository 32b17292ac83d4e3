// SPDX-License-Identifier: MIT
#include "cli/command.h"

#include "cli/cli.h"
#include "cli/json_output.h"
#include "cli/printable.h"
#include "files/cp1251.h"
#include "files/settings_file.h"
#include "files/whole_file.h"
#include "view/device_dump.h"

#include <QFileInfo>
#include <QString>

#include <string>
#include <vector>

namespace kve::cli {

namespace {

struct DumpArgs
{
    bool valid = true;
    std::string file; // empty: stdout
    bool keepGoing = false;
};

// "-o FILE" (or "--output FILE") and "--keep-going", each at most once, in any order.
DumpArgs dumpArgs(const std::vector<std::string>& args)
{
    DumpArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "-o" || args[i] == "--output") && parsed.file.empty() && i + 1 < args.size()
            && !args[i + 1].empty()) {
            parsed.file = args[++i];
        } else if (args[i] == "--keep-going" && !parsed.keepGoing) {
            parsed.keepGoing = true;
        } else {
            parsed.valid = false;
        }
    }
    return parsed;
}

std::string check(const std::vector<std::string>& args)
{
    return dumpArgs(args).valid ? std::string() : "dump: only -o FILE (or --output FILE) and --keep-going may follow";
}

// FILE with "_ADDR" before its extension: one file per device of a list.
QString fileOfDevice(const QString& file, uint16_t address)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? file : file.left(file.size() - suffix.size() - 1);
    return base + QLatin1Char('_') + QString::number(address) + (suffix.isEmpty() ? QString() : '.' + suffix);
}

// Whether fileName can be written, told on err (or in error with --json) when not.
bool outputWritable(CommandContext& c, const QString& fileName, QJsonObject& error)
{
    // Tried before the first exchange, so a wrong path is known at once and
    // not after every group of the device has been read. A FIFO or a device
    // is refused: the file is replaced as a whole, which would put a regular
    // file in its place.
    std::string message;
    if (const QFileInfo info(fileName); info.exists() && !info.isFile())
        message = Printable(fileName.toStdString()) + ": not a regular file; nothing was read";
    else if (!CanSaveWholeFile(fileName))
        message = FileResult::failure(fileName).message.toStdString();
    if (message.empty())
        return true;
    if (!c.json)
        c.err << "kvectl: " << message << '\n';
    error = json::messageError(message);
    return false;
}

// One device read and written out: the text on out (or to fileName), or its
// part of the JSON document in entry. Returns the device's exit code.
int dumpDevice(CommandContext& c, bool keepGoing, const QString& fileName, const std::string& who, QJsonObject& entry)
{
    SleepWaiter waiter;
    const DeviceDump dump = ReadDeviceDump(c.transport, waiter, keepGoing, c.port);
    if (dump.silent) {
        if (!c.json)
            c.err << "kvectl: dump: " << who << PrintableLines(dump.silence)
                  << " Nothing more was asked (--keep-going reads every group anyway).\n";
        entry.insert(QStringLiteral("ok"), false);
        entry.insert(QStringLiteral("error"), json::exchangeError(dump.silentStatus, 0, c.port));
        return kExitFailed;
    }
    const std::vector<std::string> failed = dump.failed();
    if (!c.json)
        for (const std::string& section : failed)
            c.err << "kvectl: dump: " << who << '[' << section << "] not read\n";
    int exitCode = failed.empty() ? kExitOk : kExitFailed;
    QJsonObject error;
    if (fileName.isEmpty()) {
        if (!c.json)
            c.out << DumpText(dump, &Printable);
    } else if (!SaveWholeFile(fileName, DumpFileBytes(dump))) {
        // A settings file like every other the tool writes: Windows-1251 with
        // CR LF, replaced as a whole or not at all.
        const std::string message = FileResult::failure(fileName).message.toStdString();
        if (!c.json)
            c.err << "kvectl: " << message << '\n';
        error = json::messageError(message);
        exitCode = kExitFailed;
    } else {
        entry.insert(QStringLiteral("file"), fileName);
    }
    QJsonArray notRead;
    for (const std::string& section : failed)
        notRead.append(json::text(section));
    entry.insert(QStringLiteral("ok"), exitCode == kExitOk);
    entry.insert(QStringLiteral("sections"), json::dumpSections(dump));
    entry.insert(QStringLiteral("not_read"), notRead);
    if (!error.isEmpty())
        entry.insert(QStringLiteral("error"), error);
    return exitCode;
}

// --address LIST: every device in turn, each under a line naming it (or into
// its own file); a device that fails is reported and the others are read.
int runList(CommandContext& c, const DumpArgs& output)
{
    const QString file = QString::fromStdString(output.file);
    QJsonObject d = json::document("dump", kExitOk);
    for (const uint16_t address : c.addresses)
        if (QJsonObject error; !file.isEmpty() && !outputWritable(c, fileOfDevice(file, address), error))
            return finish(c, d, kExitFailed, error);
    const uint16_t barAddress = c.settings->netAddress;
    QJsonArray devices;
    bool anyFailed = false;
    for (const uint16_t address : c.addresses) {
        c.settings->netAddress = address;
        if (!c.json && file.isEmpty())
            c.out << "address " << address << '\n' << std::flush;
        QJsonObject entry{{QStringLiteral("address"), address}};
        const std::string who = "address " + std::to_string(address) + ": ";
        anyFailed |= dumpDevice(c, output.keepGoing, file.isEmpty() ? QString() : fileOfDevice(file, address), who,
                                entry)
                     != kExitOk;
        devices.append(entry);
    }
    c.settings->netAddress = barAddress;
    d.insert(QStringLiteral("devices"), devices);
    return finish(c, d, anyFailed ? kExitFailed : kExitOk);
}

int run(CommandContext& c, const std::vector<std::string>& args)
{
    const DumpArgs output = dumpArgs(args);
    if (!c.addresses.empty() && c.settings)
        return runList(c, output);
    const QString fileName = QString::fromStdString(output.file);
    QJsonObject d = json::document("dump", kExitOk);
    if (QJsonObject error; !output.file.empty() && !outputWritable(c, fileName, error))
        return finish(c, d, kExitFailed, error);
    const int exitCode = dumpDevice(c, output.keepGoing, fileName, "", d);
    const QJsonObject error = d.value(QStringLiteral("error")).toObject();
    d.remove(QStringLiteral("error"));
    return finish(c, d, exitCode, error);
}

} // namespace

constexpr const char* kDumpHelp = "dump reads every group a transmitter lets us read (identity, link, sensor,\n"
                                  "trimming, ADC, polynomial, Metran and user registers, one measurement and the\n"
                                  "diagnostics) and prints it as a settings file: a [SECTION] per group, keys\n"
                                  "named after the device's registers, UTF-8 on stdout. -o FILE writes the same\n"
                                  "text to FILE in Windows-1251 with CR LF, replacing it as a whole. A group that\n"
                                  "cannot be read gets a line error=MESSAGE and the dump goes on; the exit status\n"
                                  "is then 1. When the first group gets no answer at all, the dump stops there\n"
                                  "with that message (exit 1) instead of asking every group in vain; --keep-going\n"
                                  "asks them all anyway. The first section, [DUMP], holds the format of the file.\n"
                                  "With --address LIST every device of the list is read in turn, each led by a\n"
                                  "line \"address N\"; -o FILE then writes one file per device, FILE with \"_N\"\n"
                                  "before its extension (device_3.ini); a device that fails is reported and the\n"
                                  "others are still read (exit 1 when any failed). The JSON document holds the\n"
                                  "sections as objects of key and value, each value the text of its line, the\n"
                                  "sections not read and the file written (with a list, per device: \"devices\").\n";

Command dumpCommand()
{
    Command command{"dump", "dump [-o FILE] [--keep-going]",
                    "read every readable register group and print it as a settings file; -o writes it to FILE", &check,
                    &run};
    command.takesAddressList = true;
    command.help = kDumpHelp;
    return command;
}

} // namespace kve::cli
