// SPDX-License-Identifier: MIT
#include "cli/cli.h"

#include "cli/command.h"
#include "cli/json_output.h"
#include "cli/options.h"
#include "cli/printable.h"
#include "link/any_serial_port.h"
#include "link/exchange_log.h"
#include "link/link_codes.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/modbus_protocol.h"
#include "link/open_port.h"
#include "link/port_keeper.h"
#include "link/port_map.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include <unistd.h>

namespace kve::cli {

namespace {

constexpr const char* kJsonHelp = "--json prints the outcome as one JSON document on stdout instead of the text\n"
                                  "(with measure --watch, one object per line), UTF-8; progress and notices stay\n"
                                  "text on stderr. Every document holds \"command\", \"ok\" and \"exit\" (the exit\n"
                                  "status), and a failure \"error\": the \"message\" the text mode prints and, for\n"
                                  "an exchange, its \"status\" word, the names of its \"bits\" and the device's\n"
                                  "\"exception\" code. The schemas are in docs/schema/kvectl of the sources.\n";

// Shared by both help printers; it tells a script how to read the value runKvectl returns, so the
// wording must match the statuses the code below hands back.
constexpr const char* kExitHelp = "Exit status: 0 success, 1 port or exchange failure (the message tells which),\n"
                                  "2 bad arguments, 3 a check the device did not pass.\n";

// Prints the general usage, then each command's usage and summary in the order commands() yields
// them, then the options, the JSON note, each command's own help text and the exit statuses.
void printHelp(std::ostream& out)
{
    out << "Usage: kvectl [OPTIONS] COMMAND ARGS...\n"
           "\n"
           "Talks Modbus RTU to one transmitter with the link settings of the working\n"
           "directory: dev.dat, to.dat and ports.dat. Options override them for this run\n"
           "only and are never saved. A missing dev.dat or to.dat is created with its\n"
           "first values, as the configurator does, unless --port, --baud, --parity and\n"
           "--address all are given: then it is read as those values and not written.\n"
           "ports.dat is read and updated only for a port given as a number (COMn, or\n"
           "dev.dat's). One command changes dev.dat: restore --link, when the device\n"
           "moves to another link and this run took its link from dev.dat (no --port,\n"
           "--baud, --parity or --address), keeps the new link there.\n"
           "\n"
           "Commands:\n";
    for (const Command& c : commands())
        out << "  " << c.usage << "\n      " << c.summary << "\n";
    out << "\n"
           "Numbers are decimal or hexadecimal with 0x.\n"
           "\n"
           "Options:\n"
           "  --port PATH|COMn   serial device path, a serial device server as\n"
           "                     tcp:HOST:PORT or rfc2217:HOST:PORT, a Modbus TCP\n"
           "                     gateway as mbtcp:HOST:PORT, or a port number of\n"
           "                     ports.dat\n"
           "                     (default: COM_SETTINGS/Number of dev.dat)\n"
           "  --baud RATE        1200 2400 4800 9600 19200 38400 57600 115200\n"
           "  --parity P         none, odd or even\n"
           "  --address N        network address 0..255; 0 and 255 for write only:\n"
           "                     0 is a broadcast, sent once with no answer expected,\n"
           "                     at 255 the answer is not checked\n"
           "  --address LIST     measure, read, dump, get: devices 1..247 as 1,3,5-7\n"
           "  --log FILE         append the exchange log to FILE (relative names are\n"
           "                     taken in the working directory); a FILE that is no\n"
           "                     regular file (a FIFO, a device) is refused\n"
           "  --json             the outcome as a JSON document (see below)\n"
           "  --help             this text; after a command, that command's help\n"
           "\n"
           "Attempts, retry mask, time-outs and reply delay come from dev.dat and to.dat.\n"
           "\n";
    out << kJsonHelp << '\n';
    // A command whose help string is empty adds nothing here; *c.help tests its first character,
    // so help must point to a valid C string, even if empty.
    for (const Command& c : commands())
        if (*c.help)
            out << c.help << '\n';
    out << kExitHelp;
}

// kvectl COMMAND --help: that command alone, with the options every command takes.
void printCommandHelp(std::ostream& out, const Command& command)
{
    // A full stop is appended to the summary, so summaries are written without one.
    out << "Usage: kvectl [OPTIONS] " << command.usage << "\n\n" << command.summary << ".\n";
    if (*command.help)
        out << '\n' << command.help;
    // The shared options are only named here; their details stay in the full help.
    out << "\nOptions of every command: --port, --baud, --parity, --address, --log, --json\n"
           "(kvectl --help tells them).\n\n"
        << kJsonHelp << '\n'
        << kExitHelp;
}

// dev.dat and to.dat as the window reads them, but a missing one is made
// only when the run takes part of its link from the folder: a run whose
// options name the whole link (port, rate, parity, address) reads a missing
// file as the values the window would create it with, and leaves the folder
// as it found it. A file that exists is read (and normalised) as always: its
// time-outs, attempts and logging serve every run.
void loadLinkFiles(LinkSettings& settings, const LinkOptions& o, std::ostream& err)
{
    // Example: --port COM3 --baud 9600 --parity even --address 5 makes this true, since COMn fills
    // portNumber; dropping --parity makes it false, and both files are then loaded and made if
    // missing, as the window does.
    const bool wholeLinkGiven = (o.portPath || o.portNumber) && o.baudIndex && o.parity && o.address;
    // needed() is true for every file when part of the link comes from the folder; otherwise it is
    // true only for a file that already exists, so a complete command line never creates one.
    const auto needed = [wholeLinkGiven](const char* name) {
        return !wholeLinkGiven || QFileInfo::exists(QString::fromLatin1(name));
    };
    // A load error is reported on err but does not end the run; the command goes on with settings
    // as they stand.
    if (needed(kDevFileName)) {
        QString refusedLogName;
        if (const FileResult r = LoadLinkSettings(settings, QString::fromLatin1(kDevFileName), &refusedLogName); !r)
            err << "kvectl: " << r.message.toStdString() << '\n';
        // A non-empty refusedLogName from LoadLinkSettings is reported on its own line, passed
        // through Printable because its text comes from the file.
        if (!refusedLogName.isEmpty())
            err << "kvectl: " << Printable(refusedLogName.toStdString()) << '\n';
    }
    if (needed(kTimeoutFileName))
        if (const FileResult r = LoadTimeoutTable(settings); !r)
            err << "kvectl: " << r.message.toStdString() << '\n';
}

} // namespace

int runKvectl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    return runKvectl(args, std::cin, out, err);
}

// Parses, handles help, finds and checks the command, and returns early for offline commands
// before any file is read. Only link commands then load the folder's files, apply the overrides,
// resolve and open the port and hand a CommandContext to the command. Each refusal goes through
// stop, so in JSON mode it still produces one document.
int runKvectl(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    ParsedArgs parsed;
    const std::optional<std::string> parseError = parseArgs(args, parsed);
    // Asked for anywhere, even after the argument that failed: a script that
    // asked for JSON gets its refusal as JSON too.
    const bool json = parsed.json || std::find(args.begin(), args.end(), "--json") != args.end();
    // Stays empty until the command is known, so a refusal before that carries an empty command
    // name in its JSON document.
    std::string commandName;
    // A run ends early: text on err, or the document on out with --json.
    auto stop = [&](int exitCode, const std::string& message, const std::string& hint) {
        // In JSON mode the hint is dropped and the message goes to out instead of err.
        if (json) {
            QJsonObject d = json::document(commandName, exitCode);
            d.insert(QStringLiteral("error"), json::messageError(message));
            json::print(out, d);
        } else {
            err << "kvectl: " << message << '\n' << hint;
        }
        return exitCode;
    };
    if (parseError)
        return stop(kExitBadUsage, *parseError, "Try 'kvectl --help'.\n");
    const Command* command = nullptr;
    // Only the first positional word is compared with each command's name; with a repeated name
    // the last match wins, and with none command stays null.
    if (!parsed.positional.empty())
        for (const Command& c : commands())
            if (parsed.positional[0] == c.name)
                command = &c;
    // Help goes before the missing or unknown command checks: kvectl read --help prints read's
    // help, kvectl bogus --help the full help, both with status 0.
    if (parsed.help) {
        if (command)
            printCommandHelp(out, *command);
        else
            printHelp(out);
        return kExitOk;
    }
    if (parsed.positional.empty())
        return stop(kExitBadUsage, "no command given", "Try 'kvectl --help'.\n");
    if (!command)
        return stop(kExitBadUsage, "unknown command '" + parsed.positional[0] + "'", "Try 'kvectl --help'.\n");
    commandName = command->name;
    const std::vector<std::string> commandArgs(parsed.positional.begin() + 1, parsed.positional.end());
    // check returns an empty string for acceptable arguments; anything else is the message, with
    // the command's usage line as the hint.
    if (const std::string error = command->check(commandArgs); !error.empty())
        return stop(kExitBadUsage, error, "Usage: kvectl [OPTIONS] " + std::string(command->usage) + '\n');
    // Offline commands need neither port nor link files, so they return before anything is read
    // from the folder.
    if (command->offline)
        return runOffline(*command, commandArgs, out, err, json);

    const LinkOptions& o = parsed.link;
    LinkSettings settings;
    loadLinkFiles(settings, o, err);
    // Options override the values just loaded for this run only; nothing here writes settings
    // back.
    if (o.baudIndex)
        settings.baudIndex = *o.baudIndex;
    if (o.parity)
        settings.parity = *o.parity;
    if (o.address)
        settings.netAddress = *o.address;
    // --log turns logging on even if dev.dat had it off, and replaces any file name from there.
    if (o.logFile) {
        settings.useLogFile = 1;
        settings.logFileName = QString::fromStdString(*o.logFile);
    }

    // Only commands that set takesAddressList accept a list such as 1,3,5-7.
    if (o.addressList && !command->takesAddressList) {
        return stop(kExitBadUsage, commandName + ": --address takes one address here, not a list", "");
    }

    // Checked before the port is opened: nothing goes out for a refused read.
    const bool broadcast = settings.netAddress == modbus::kBroadcastAddress;
    // netAddress may come from dev.dat as well as from --address. Example: address 0 with a
    // reading command is refused here because no device answers a broadcast; the same address
    // passes for a writesOnly command or one that searches the link, and kUncheckedAddress is
    // treated the same way.
    if (!command->writesOnly && !command->searchesLink && (broadcast || settings.netAddress == kUncheckedAddress)) {
        return stop(kExitBadUsage,
                    commandName + ": address " + std::to_string(settings.netAddress)
                        + (broadcast ? " is a broadcast, which no device answers" : " takes any answer unchecked")
                        + "; reads need an address 1..247",
                    "");
    }

    std::string path;
    PortIdentity identity;
    if (o.portPath) {
        path = *o.portPath;
    } else {
        // Without a path, the number comes from --port COMn, or failing that from dev.dat.
        // Example: no --port and a dev.dat port of 3 gives PortName(3) and a ports.dat lookup for
        // 3.
        const uint16_t number = o.portNumber.value_or(settings.portNumber);
        identity.name = PortName(number);
        PortMap ports;
        ports.EnumeratePorts(); // numbers new devices in ports.dat, as the window does at start-up
        // A failure to update ports.dat is only reported; the run continues with the lookup.
        if (!ports.lastWriteResult())
            err << "kvectl: " << ports.lastWriteResult().message.toStdString() << '\n';
        path = ports.devicePath(number);
        // An empty path means the number has no device in ports.dat; this is a port failure, not
        // bad usage.
        if (path.empty()) {
            return stop(kExitFailed, identity.name.toStdString() + " is not in ports.dat", "");
        }
    }

    // For a --port path, identity carries no name, only this device path.
    identity.devicePath = QString::fromStdString(path);

    AnySerialPort port;
    // The port opens with the settings after the overrides, so an option's rate or parity is what
    // goes on the line.
    const PortOpenResult opened = openPortPath(port, path, settings.baudIndex, settings.dataBits, settings.parity,
                                               settings.timeOut, nullptr);
    if (!opened) {
        // In text mode the message is printed as is, without the kvectl: prefix that stop adds;
        // with --json it still goes through stop to become the document.
        const std::string message = PrintableLines(opened.message().toStdString());
        if (!json) {
            err << message << '\n';
            return kExitFailed;
        }
        return stop(kExitFailed, message, "");
    }
    SleepWaiter waiter;
    ExchangeLog log;
    // Exchange log notices go to err as kvectl: lines, so they never mix into a JSON document on
    // out.
    log.setNotice([&err](const QString& message) { err << "kvectl: " << Printable(message.toStdString()) << '\n'; });
    ModbusMaster master(port, settings, waiter, log);
    // A long dump or watch survives an adapter pulled out and put back.
    PortKeeper keeper(port, settings, [identity] { return identity; });
    master.setPortKeeper(&keeper);
    // master, port, settings, log and keeper are locals of this function, so the context and its
    // pointers are valid only until run returns.
    CommandContext context{master, out, err, identity, settings.netAddress, &master, &settings, &port, path};
    // True only when err is the process's std::cerr and stderr is a terminal; any other stream
    // passed as err gives false.
    context.errTerminal = &err == &std::cerr && ::isatty(STDERR_FILENO);
    // Set only when no link option was given; per the help text, restore --link uses it to decide
    // whether dev.dat keeps the new link.
    context.linkFromDevDat = !o.portPath && !o.portNumber && !o.baudIndex && !o.parity && !o.address;
    if (o.addressList)
        context.addresses = *o.addressList;
    // in is std::cin through the three-argument overload, or the stream a caller supplies.
    context.in = &in;
    context.json = json;
    // The command's return value becomes the exit status.
    return command->run(context, commandArgs);
}

} // namespace kve::cli
