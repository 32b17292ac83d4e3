#include "cli/cli.h"

#include "cli/command.h"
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

#include <chrono>
#include <iostream>
#include <thread>

#include <unistd.h>

namespace kve::cli {

namespace {

// No window here: a wait simply sleeps.

void printHelp(std::ostream& out)
{
    out << "Usage: kvectl [OPTIONS] COMMAND ARGS...\n"
           "\n"
           "Talks Modbus RTU to one transmitter with the link settings of the working\n"
           "directory: dev.dat, to.dat and ports.dat (created with their first values\n"
           "when missing, as the configurator does). Options override them for this run\n"
           "only and are never saved. One command changes dev.dat: restore --link, when\n"
           "the device moves to another link and this run took its link from dev.dat (no\n"
           "--port, --baud, --parity or --address), keeps the new link there.\n"
           "\n"
           "Commands:\n";
    for (const Command& c : commands())
        out << "  " << c.usage << "\n      " << c.summary << "\n";
    out << "\n"
           "Numbers are decimal or hexadecimal with 0x.\n"
           "\n"
           "Options:\n"
           "  --port PATH|COMn   serial device path, a serial device server as\n"
           "                     tcp:HOST:PORT or rfc2217:HOST:PORT, or a port number\n"
           "                     of ports.dat\n"
           "                     (default: COM_SETTINGS/Number of dev.dat)\n"
           "  --baud RATE        1200 2400 4800 9600 19200 38400 57600 115200\n"
           "  --parity P         none, odd or even\n"
           "  --address N        network address 0..255; 0 and 255 for write only:\n"
           "                     0 is a broadcast, sent once with no answer expected,\n"
           "                     at 255 the answer is not checked\n"
           "  --address LIST     measure only: devices 1..247 as 1,3,5-7\n"
           "  --log FILE         append the exchange log to FILE (relative names are\n"
           "                     taken in the working directory); a FILE that is no\n"
           "                     regular file (a FIFO, a device) is refused\n"
           "  --help             this text\n"
           "\n"
           "Attempts, retry mask, time-outs and reply delay come from dev.dat and to.dat.\n"
           "\n"
           "read prints one line per register: number, decimal value, hexadecimal value.\n"
           "\n"
           "dump reads every group a transmitter lets us read (identity, link, sensor,\n"
           "trimming, ADC, polynomial, Metran and user registers, one measurement and the\n"
           "diagnostics) and prints it as a settings file: a [SECTION] per group, keys\n"
           "named after the device's registers, UTF-8 on stdout. -o FILE writes the same\n"
           "text to FILE in Windows-1251 with CR LF, replacing it as a whole. A group that\n"
           "cannot be read gets a line error=MESSAGE and the dump goes on; the exit status\n"
           "is then 1. When the first group gets no answer at all, the dump stops there\n"
           "with that message (exit 1) instead of asking every group in vain; --keep-going\n"
           "asks them all anyway. The first section, [DUMP], holds the format of the file.\n"
           "\n"
           "diff FILE reads the device as dump does and prints every key whose value\n"
           "differs from the saved dump FILE, as [SECTION] key: file=... device=...; the\n"
           "live measurement sections are left out. Exit 0 when nothing differs.\n"
           "\n"
           "restore FILE writes the configuration saved in FILE (by dump -o or from its\n"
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
           "read back (set the server's line by hand).\n"
           "\n"
           "measure reads the measurement block once and prints one line: value and unit,\n"
           "share of the range, sensor temperature, measurement state, closed contacts and\n"
           "the raw IZMERR, STATP and BTN words (\"; переспрос\" when a retry was needed).\n"
           "--watch [SECONDS] repeats it every SECONDS (default 1, 0.1..86400) on a fixed\n"
           "schedule, each line led by the local time with milliseconds, until SIGINT or\n"
           "SIGTERM (exit 0); a failed reading prints its message and the watch goes on.\n"
           "-n N stops after N readings (exit 1 if any of them failed). --csv prints a\n"
           "header and time,value,unit,percent,temperature,IZMERR,STATP,BTN,status lines;\n"
           "a failed reading leaves the values empty and gives its status.\n"
           "With --address LIST every device of the list is read in turn, one line per\n"
           "device per cycle, its address first (CSV: address,time,...); a device that\n"
           "fails prints its message and the others go on (exit 1 when any failed).\n"
           "\n"
           "scan tries every combination of the rates of --bauds (a comma list of the\n"
           "rates above, or all; default 9600,19200), the parities of --parities (none,\n"
           "odd, even or all; default all) and the addresses --from..--to (default\n"
           "1..247): rate first, then address, then parity, as the search page does. A\n"
           "device counts as found when it answers the measurement read cleanly at the\n"
           "first attempt; each is printed at once as a CSV line baud,parity,address. By\n"
           "default each combination gets the attempts and time-outs of dev.dat and to.dat\n"
           "(about 6.4 s for a silent address with the shipped files); --fast asks once and\n"
           "waits only as long as the longest reply delay (255 ms) allows. On a terminal a\n"
           "progress line on stderr shows the combination, the devices found and the time\n"
           "left. SIGINT or SIGTERM stops after the probe under way. Exit 0 when at least\n"
           "one device was found, 1 when none. --baud, --parity and --address do not apply.\n"
           "\n"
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
           "when every file was written, 1 when one was not.\n"
           "check runs a calibration check against a reference instrument. --points LIST\n"
           "gives the points in percent of the device's range diap_min..diap_max (3 to 21,\n"
           "separated by blanks, \";\" or \",\"; default \"0 25 50 75 100 75 50 25 0\":\n"
           "up to the highest point, then down). For each point the pressure to apply is\n"
           "announced on stderr, and one line is read from stdin: the reference\n"
           "instrument's reading in the device's unit (\".\" or \",\" as the decimal\n"
           "point), or \"-\" or an empty line to take the nominal pressure. Then the\n"
           "measured value is read every --period SECONDS (default 0.5) until the last\n"
           "--readings N (default 10) of them lie within --stable LIMIT of each other (in\n"
           "the device's unit; default a fifth of the permitted error), and those N are\n"
           "averaged; a point that has not settled after --max-readings (default 200) is\n"
           "left unmeasured. The permitted error in percent of span is the device's\n"
           "accuracy class, or --class K when the class the device holds is not a number;\n"
           "--variation KV sets the permitted variation (default K). stdout gets the\n"
           "results per point (reference, mean, spread, error, error in % of span,\n"
           "variation on the downward point of a pair, verdict) and the verdict, or with\n"
           "--csv the header point,stroke,percent,nominal,reference,mean,spread,error,\n"
           "gamma,variation,verdict and a line per point. --certificate FILE.pdf writes\n"
           "the certificate and FILE.csv beside it with every raw reading; neither may\n"
           "exist yet. It names the --technician, the --reference instrument with its\n"
           "--reference-serial, --reference-certificate and --reference-due, the\n"
           "--conditions, the --interval in months to the next check (default 12) and the\n"
           "--number (default the file's name); --as-left marks the check as made after\n"
           "an adjustment. Exit 0 when the device passes, 3 when it does not or the\n"
           "check was not finished (the input ended, a reference was no number).\n"
           "\n"
           "Exit status: 0 success, 1 port or exchange failure (the message tells which),\n"
           "2 bad arguments, 3 a check the device did not pass.\n";
}

} // namespace

int runKvectl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    return runKvectl(args, std::cin, out, err);
}

int runKvectl(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    ParsedArgs parsed;
    if (const auto error = parseArgs(args, parsed)) {
        err << "kvectl: " << *error << "\nTry 'kvectl --help'.\n";
        return kExitBadUsage;
    }
    if (parsed.help) {
        printHelp(out);
        return kExitOk;
    }
    if (parsed.positional.empty()) {
        err << "kvectl: no command given\nTry 'kvectl --help'.\n";
        return kExitBadUsage;
    }
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (parsed.positional[0] == c.name)
            command = &c;
    if (!command) {
        err << "kvectl: unknown command '" << parsed.positional[0] << "'\nTry 'kvectl --help'.\n";
        return kExitBadUsage;
    }
    const std::vector<std::string> commandArgs(parsed.positional.begin() + 1, parsed.positional.end());
    if (const std::string error = command->check(commandArgs); !error.empty()) {
        err << "kvectl: " << error << "\nUsage: kvectl [OPTIONS] " << command->usage << '\n';
        return kExitBadUsage;
    }

    LinkSettings settings;
    QString refusedLogName;
    if (const FileResult r = LoadLinkSettings(settings, QString::fromLatin1(kDevFileName), &refusedLogName); !r)
        err << "kvectl: " << r.message.toStdString() << '\n';
    if (!refusedLogName.isEmpty())
        err << "kvectl: " << Printable(refusedLogName.toStdString()) << '\n';
    if (const FileResult r = LoadTimeoutTable(settings); !r)
        err << "kvectl: " << r.message.toStdString() << '\n';
    const LinkOptions& o = parsed.link;
    if (o.baudIndex)
        settings.baudIndex = *o.baudIndex;
    if (o.parity)
        settings.parity = *o.parity;
    if (o.address)
        settings.netAddress = *o.address;
    if (o.logFile) {
        settings.useLogFile = 1;
        settings.logFileName = QString::fromStdString(*o.logFile);
    }

    if (o.addressList && !command->takesAddressList) {
        err << "kvectl: " << command->name << ": --address takes one address here, not a list\n";
        return kExitBadUsage;
    }

    // Checked before the port is opened: nothing goes out for a refused read.
    const bool broadcast = settings.netAddress == modbus::kBroadcastAddress;
    if (!command->writesOnly && !command->searchesLink && (broadcast || settings.netAddress == kUncheckedAddress)) {
        err << "kvectl: " << command->name << ": address " << settings.netAddress
            << (broadcast ? " is a broadcast, which no device answers" : " takes any answer unchecked")
            << "; reads need an address 1..247\n";
        return kExitBadUsage;
    }

    std::string path;
    PortIdentity identity;
    if (o.portPath) {
        path = *o.portPath;
    } else {
        const uint16_t number = o.portNumber.value_or(settings.portNumber);
        identity.name = PortName(number);
        PortMap ports;
        ports.EnumeratePorts(); // numbers new devices in ports.dat, as the window does at start-up
        if (!ports.lastWriteResult())
            err << "kvectl: " << ports.lastWriteResult().message.toStdString() << '\n';
        path = ports.devicePath(number);
        if (path.empty()) {
            err << "kvectl: " << identity.name.toStdString() << " is not in ports.dat\n";
            return kExitFailed;
        }
    }

    identity.devicePath = QString::fromStdString(path);

    AnySerialPort port;
    const PortOpenResult opened = openPortPath(port, path, settings.baudIndex, settings.dataBits, settings.parity,
                                               settings.timeOut, nullptr);
    if (!opened) {
        err << PrintableLines(opened.message().toStdString()) << '\n';
        return kExitFailed;
    }
    SleepWaiter waiter;
    ExchangeLog log;
    log.setNotice([&err](const QString& message) { err << "kvectl: " << Printable(message.toStdString()) << '\n'; });
    ModbusMaster master(port, settings, waiter, log);
    // A long dump or watch survives an adapter pulled out and put back.
    PortKeeper keeper(port, settings, [identity] { return identity; });
    master.setPortKeeper(&keeper);
    CommandContext context{master, out, err, identity, settings.netAddress, &master, &settings, &port, path};
    context.errTerminal = &err == &std::cerr && ::isatty(STDERR_FILENO);
    context.linkFromDevDat = !o.portPath && !o.portNumber && !o.baudIndex && !o.parity && !o.address;
    if (o.addressList)
        context.addresses = *o.addressList;
    context.in = &in;
    return command->run(context, commandArgs);
}

} // namespace kve::cli
