// SPDX-License-Identifier: MIT
// kvectl scan: the bus search of the search page from the shell. One CSV line
// per device found on stdout as soon as it is found; on a terminal, a
// progress line on stderr.
#include "cli/command.h"

#include "cli/cli.h"
#include "cli/json_output.h"
#include "cli/options.h"
#include "cli/printable.h"
#include "cli/search_support.h"
#include "device/device_context.h"
#include "view/bus_search.h"
#include "view/text_tables.h"

#include <chrono>
#include <cstdio>

namespace kve::cli {

namespace {

using Clock = std::chrono::steady_clock;

// The parsed search options together with the first parse error found; an empty error means every
// argument was accepted.
struct ScanArgs
{
    SearchArgs search = DefaultSearchArgs();
    std::string error;
};

// Walks the arguments once and hands each one to TakeSearchOption, which may consume the next
// argument as its value by advancing i. The loop stops at the first error, so only the first
// problem is reported. Anything TakeSearchOption does not recognise is an error here, including
// --baud, --parity and --address.
ScanArgs scanArgs(const std::vector<std::string>& args)
{
    ScanArgs s;
    for (size_t i = 0; i < args.size() && s.error.empty(); ++i)
        if (!TakeSearchOption(args, i, s.search, s.error, "scan"))
            s.error = "scan: unexpected argument '" + args[i] + "'";
    return s;
}

// The check step only needs the message, so it parses the arguments and drops the result; runScan
// parses the same arguments again instead of receiving them.
std::string checkScan(const std::vector<std::string>& args)
{
    return scanArgs(args).error;
}

// The host the bus search reports to: each probe goes to ShowProbe, each new device to ShowFound,
// and StopRequested is polled for SIGINT and SIGTERM. m_progressShown records whether a
// carriage-return progress line is open on stderr, so that a CSV line or the end of the run can
// close it with a newline first.
class ScanOutput final : public SearchHost
{
public:
    explicit ScanOutput(CommandContext& c) : m_c(c), m_start(Clock::now()) {}

    void ShowProbe(const SearchProbe& p) override
    {
        // Progress is drawn only when stderr is a terminal; redirected stderr gets none of the
        // carriage-return lines.
        if (!m_c.errTerminal)
            return;
        // The seconds since this object was built, which is just before the search starts;
        // EstimateSearchLeft weighs them against the probe counts.
        const double elapsed = std::chrono::duration<double>(Clock::now() - m_start).count();
        const SearchLeft left = EstimateSearchLeft(p, elapsed);
        char line[160];
        // The leading \r makes each probe overwrite the previous line. snprintf cuts the text at
        // the buffer size rather than overrunning it. When no estimate is available yet, "?"
        // stands in for the time left.
        std::snprintf(line, sizeof line, "\r%6s %-4s address %3u  probe %zu/%zu  found %zu  left %s ",
                      BaudRateText(p.baudIndex), ParityName(p.parity), unsigned(p.address), p.number, p.total, p.found,
                      left.seconds ? HoursMinutesSeconds(*left.seconds).c_str() : "?");
        m_c.err << line << std::flush;
        m_progressShown = true;
    }

    // found[count - 1] is the device just added, so this expects count to be at least 1.
    void ShowFound(const FoundList& found, size_t count) override
    {
        // With --json the list comes whole at the end.
        if (m_c.json)
            return;
        // The progress line is closed before the CSV goes out, so the two stay on separate lines
        // when stdout and stderr share a terminal.
        endProgressLine();
        m_c.out << FoundDeviceCsv(found[count - 1]) << std::endl;
    }

    bool StopRequested() override { return StopOnSignals::requested(); }

    // Calling this twice is harmless: the newline is written only while a progress line is open.
    // runScan calls it again after the search ends.
    void endProgressLine()
    {
        if (m_progressShown)
            m_c.err << '\n';
        m_progressShown = false;
    }

private:
    CommandContext& m_c;
    Clock::time_point m_start;
    bool m_progressShown = false;
};

int runScan(CommandContext& c, const std::vector<std::string>& args)
{
    const ScanArgs parsed = scanArgs(args);
    SleepWaiter waiter;
    DeviceParams params;
    DeviceContext device{c.transport, waiter, params};
    CliLinkControl link(c);
    ScanOutput output(c);
    // The signal handlers are installed for the life of runScan and the previous ones are put back
    // when it returns.
    const StopOnSignals stop;
    BusSearch search(device, *c.settings, link, output);
    // The list starts zeroed, and count tells how many of its entries the search filled.
    FoundList found{};
    size_t count = 0;
    const SearchEnd end = search.Run(parsed.search.settings,
                                     parsed.search.fast ? SearchMode::Fast : SearchMode::Standard, found, count);
    // The progress line is closed before any stopped or too-many message is printed to stderr.
    output.endProgressLine();
    const bool tooMany = end == SearchEnd::TooManyDevices;
    if (!c.json) {
        if (end == SearchEnd::StoppedByUser)
            c.err << "kvectl: scan: stopped\n";
        else if (tooMany)
            c.err << "kvectl: scan: stopped at " << kFoundListSize << " devices: too many on the line\n";
        // In text mode a stop by the user or by too many devices does not change the exit code: it
        // is 0 whenever at least one device was found.
        return count > 0 ? kExitOk : kExitFailed;
    }
    QJsonArray devices;
    // Each device is written with its rate converted from the baud index to the rate itself, and
    // its parity as its name.
    for (size_t i = 0; i < count; ++i)
        devices.append(QJsonObject{{QStringLiteral("baud"), int(baudRateOfIndex(found[i].baudIndex))},
                                   {QStringLiteral("parity"), QString::fromLatin1(ParityName(found[i].parity))},
                                   {QStringLiteral("address"), found[i].address}});
    QJsonObject d = json::document("scan", kExitOk);
    d.insert(QStringLiteral("devices"), devices);
    d.insert(QStringLiteral("stopped"), end == SearchEnd::StoppedByUser);
    d.insert(QStringLiteral("too_many"), tooMany);
    // With no device found, the document still carries the empty list and the stopped flags,
    // together with an error and exit 1.
    if (count == 0)
        return finish(c, d, kExitFailed, json::messageError("no device answered"));
    return finish(c, d, kExitOk);
}

} // namespace

constexpr const char* kScanHelp = "scan tries every combination of the rates of --bauds (a comma list of the\n"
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
                                  "The JSON document lists the devices found when the search ends, and whether it\n"
                                  "was stopped; the progress line stays on stderr.\n";

Command scanCommand()
{
    Command command{"scan", "scan [--bauds LIST] [--parities LIST] [--from N] [--to N] [--fast]",
                    "find transmitters on the line: a CSV line (baud,parity,address) per device found", checkScan,
                    runScan};
    command.searchesLink = true;
    command.help = kScanHelp;
    return command;
}

} // namespace kve::cli
