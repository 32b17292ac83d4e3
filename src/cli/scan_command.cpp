// kvectl scan: the bus search of the search page from the shell. One CSV line
// per device found on stdout as soon as it is found; on a terminal, a
// progress line on stderr.
#include "cli/command.h"

#include "cli/cli.h"
#include "cli/options.h"
#include "cli/printable.h"
#include "device/device_context.h"
#include "link/open_port.h"
#include "view/bus_search.h"
#include "view/text_tables.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>

namespace kve::cli {

namespace {

using Clock = std::chrono::steady_clock;

struct ScanArgs
{
    SearchSettings settings;
    bool fast = false;
    std::string error;
};

const char* const kParityWords[] = {"none", "odd", "even"};

// "9600,19200" or "all" into flags by position; an empty text on failure.
template <size_t N>
std::string parseList(const std::string& text, const char* const (&words)[N], std::array<bool, N>& flags,
                      const char* option)
{
    flags = {};
    if (text == "all") {
        flags.fill(true);
        return {};
    }
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        size_t i = 0;
        while (i < N && item != words[i])
            ++i;
        if (i == N)
            return std::string("scan: ") + option + ": not one of the choices: '" + item + "'";
        flags[i] = true;
    }
    if (std::find(flags.begin(), flags.end(), true) == flags.end())
        return std::string("scan: ") + option + " needs at least one choice";
    return {};
}

ScanArgs scanArgs(const std::vector<std::string>& args)
{
    static const char* const kRates[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    ScanArgs s;
    s.settings.last = kLastSearchAddress;
    for (size_t i = 0; i < args.size() && s.error.empty(); ++i) {
        const std::string& a = args[i];
        if (a == "--fast") {
            s.fast = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            s.error = "scan: unexpected argument '" + a + "'";
            break;
        }
        const std::string& value = args[++i];
        if (a == "--bauds") {
            s.error = parseList(value, kRates, s.settings.bauds, "--bauds");
        } else if (a == "--parities") {
            s.error = parseList(value, kParityWords, s.settings.parities, "--parities");
        } else if (a == "--from" || a == "--to") {
            const auto n = parseNumber(value, 0, kLastSearchAddress);
            if (!n)
                s.error = "scan: " + a + ": an address 0..247: " + value;
            else
                (a == "--from" ? s.settings.first : s.settings.last) = uint16_t(*n);
        } else {
            s.error = "scan: unexpected argument '" + a + "'";
        }
    }
    return s;
}

std::string checkScan(const std::vector<std::string>& args)
{
    return scanArgs(args).error;
}

volatile std::sig_atomic_t g_stop = 0;

// SIGINT and SIGTERM end the scan after the probe under way, with what was
// found printed, for the life of a scan.
class StopOnSignals
{
public:
    StopOnSignals()
    {
        g_stop = 0;
        struct sigaction action
        {
        };
        action.sa_handler = [](int) { g_stop = 1; };
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_oldInt);
        ::sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~StopOnSignals()
    {
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    struct sigaction m_oldInt
    {
    };
    struct sigaction m_oldTerm
    {
    };
};

// The port follows the combination tried; only the first failure to open it
// is told.
class ScanLink final : public LinkControl
{
public:
    explicit ScanLink(CommandContext& c) : m_c(c) {}
    bool ReopenPort(bool report) override
    {
        const LinkSettings& s = *m_c.settings;
        const PortOpenResult opened = openPortPath(*m_c.serialPort, m_c.devicePath, s.baudIndex, s.dataBits, s.parity,
                                                   s.timeOut, nullptr);
        if (!opened && report)
            m_c.err << "kvectl: " << PrintableLines(opened.message().toStdString()) << '\n';
        return bool(opened);
    }

private:
    CommandContext& m_c;
};

class ScanOutput final : public SearchHost
{
public:
    explicit ScanOutput(CommandContext& c) : m_c(c), m_start(Clock::now()) {}

    void ShowProbe(const SearchProbe& p) override
    {
        if (!m_c.errTerminal)
            return;
        const double elapsed = std::chrono::duration<double>(Clock::now() - m_start).count();
        const SearchLeft left = EstimateSearchLeft(p, elapsed);
        char line[160];
        std::snprintf(line, sizeof line, "\r%6s %-4s address %3u  probe %zu/%zu  found %zu  left %s ",
                      BaudRateText(p.baudIndex), ParityName(p.parity), unsigned(p.address), p.number, p.total, p.found,
                      left.seconds ? HoursMinutesSeconds(*left.seconds).c_str() : "?");
        m_c.err << line << std::flush;
        m_progressShown = true;
    }

    void ShowFound(const FoundList& found, size_t count) override
    {
        endProgressLine();
        m_c.out << FoundDeviceCsv(found[count - 1]) << std::endl;
    }

    bool StopRequested() override { return g_stop != 0; }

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
    ScanLink link(c);
    ScanOutput output(c);
    const StopOnSignals stop;
    BusSearch search(device, *c.settings, link, output);
    FoundList found{};
    size_t count = 0;
    const SearchEnd end = search.Run(parsed.settings, parsed.fast ? SearchMode::Fast : SearchMode::Standard, found,
                                     count);
    output.endProgressLine();
    if (end == SearchEnd::StoppedByUser)
        c.err << "kvectl: scan: stopped\n";
    else if (end == SearchEnd::TooManyDevices)
        c.err << "kvectl: scan: stopped at " << kFoundListSize << " devices: too many on the line\n";
    return count > 0 ? kExitOk : kExitFailed;
}

} // namespace

Command scanCommand()
{
    Command command{"scan", "scan [--bauds LIST] [--parities LIST] [--from N] [--to N] [--fast]",
                    "find transmitters on the line: a CSV line (baud,parity,address) per device found", checkScan,
                    runScan};
    command.searchesLink = true;
    return command;
}

} // namespace kve::cli
