// SPDX-License-Identifier: MIT
#include "cli/search_support.h"

#include "cli/options.h"
#include "cli/printable.h"
#include "link/open_port.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace kve::cli {

namespace {

const char* const kRates[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
const char* const kParityWords[] = {"none", "odd", "even"};

// "9600,19200" or "all" into flags by position; an empty text on success.
template <size_t N>
std::string parseList(const std::string& text, const char* const (&words)[N], std::array<bool, N>& flags,
                      const std::string& option)
{
    // The flags are cleared first, so only the words listed end up set; naming a word twice just
    // sets the same flag again.
    flags = {};
    if (text == "all") {
        flags.fill(true);
        return {};
    }
    std::istringstream items(text);
    std::string item;
    // The text is split at commas. For example, "9600,19200" sets positions 3 and 4 of kRates. A
    // leading or doubled comma gives an empty item and an error, and an empty text sets nothing
    // and ends in the "at least one choice" error.
    while (std::getline(items, item, ',')) {
        size_t i = 0;
        while (i < N && item != words[i])
            ++i;
        if (i == N)
            return option + ": not one of the choices: '" + item + "'";
        flags[i] = true;
    }
    if (std::find(flags.begin(), flags.end(), true) == flags.end())
        return option + " needs at least one choice";
    return {};
}

// Set by the signal handler and read by requested(); a volatile sig_atomic_t is the type a handler
// may write to.
volatile std::sig_atomic_t g_stop = 0;

} // namespace

SearchArgs DefaultSearchArgs()
{
    SearchArgs s;
    s.settings.last = kLastSearchAddress;
    return s;
}

// When the value is missing, this returns true with the error set and i left unchanged; otherwise
// i ends on the value. --from and --to are not compared with each other here.
bool TakeSearchOption(const std::vector<std::string>& args, size_t& i, SearchArgs& s, std::string& error,
                      const char* command)
{
    const std::string& a = args[i];
    if (a == "--fast") {
        s.fast = true;
        return true;
    }
    if (a != "--bauds" && a != "--parities" && a != "--from" && a != "--to")
        return false;
    const std::string prefix = std::string(command) + ": ";
    if (i + 1 >= args.size()) {
        error = prefix + a + ": value missing";
        return true;
    }
    const std::string& value = args[++i];
    if (a == "--bauds") {
        if (std::string e = parseList(value, kRates, s.settings.bauds, a); !e.empty())
            error = prefix + e;
    } else if (a == "--parities") {
        if (std::string e = parseList(value, kParityWords, s.settings.parities, a); !e.empty())
            error = prefix + e;
    } else {
        // The range is 0..kLastSearchAddress, while the message states 247 as a fixed figure.
        const auto n = parseNumber(value, 0, kLastSearchAddress);
        if (!n)
            error = prefix + a + ": an address 0..247: " + value;
        else
            (a == "--from" ? s.settings.first : s.settings.last) = uint16_t(*n);
    }
    return true;
}

PortKind CliLinkControl::portKind() const
{
    return portKindOf(m_c.devicePath);
}

// Opens the port at the rate index, data bits, parity and time-out the settings hold now. A
// failure is printed only when report is true.
bool CliLinkControl::ReopenPort(bool report)
{
    const LinkSettings& s = *m_c.settings;
    const PortOpenResult opened = openPortPath(*m_c.serialPort, m_c.devicePath, s.baudIndex, s.dataBits, s.parity,
                                               s.timeOut, nullptr);
    if (!opened && report)
        m_c.err << "kvectl: " << PrintableLines(opened.message().toStdString()) << '\n';
    return bool(opened);
}

StopOnSignals::StopOnSignals()
{
    // The flag is cleared so that a signal caught before this object existed cannot stop the new
    // search.
    g_stop = 0;
    struct sigaction action
    {
    };
    // The handler only sets the flag. The other fields of the action, sa_flags among them, stay at
    // their value-initialised zero.
    action.sa_handler = [](int) { g_stop = 1; };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &m_oldInt);
    ::sigaction(SIGTERM, &action, &m_oldTerm);
}

// Puts back the handlers that the constructor saved.
StopOnSignals::~StopOnSignals()
{
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
}

bool StopOnSignals::requested()
{
    return g_stop != 0;
}

} // namespace kve::cli
