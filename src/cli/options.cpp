// SPDX-License-Identifier: MIT
#include "cli/options.h"

#include "link/link_settings.h"
#include "view/address_list.h"
#include "view/text_tables.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kve::cli {

namespace {

std::string lower(std::string s)
{
    // Each char goes through unsigned char first, because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::optional<std::string> applyOption(const std::string& name, const std::string& value, LinkOptions& link)
{
    if (name == "--port") {
        const std::string l = lower(value);
        // The "com" prefix is matched case-insensitively, but the number is taken from the
        // original text: "COM3" gives 3. "COM" alone or "COM0" fails the 1..255 check; anything
        // without the prefix, such as "/dev/ttyUSB0", is kept as a path.
        if (l.rfind("com", 0) == 0) {
            const auto n = parseNumber(value.substr(3), 1, 255);
            if (!n)
                return "--port: COM number must be 1..255: " + value;
            link.portNumber = uint16_t(*n);
        } else {
            link.portPath = value;
        }
        return std::nullopt;
    }
    if (name == "--baud") {
        // The rate is parsed first and then matched against the rate of each speed code, so
        // "19200" selects the code whose baudRateOfIndex is 19200. When parsing fails, the loop
        // condition is false at once and the error text is returned.
        const auto rate = parseNumber(value, 0, UINT32_MAX);
        for (uint16_t code = kFirstSpeedCode; rate && code <= kLastSpeedCode; ++code)
            if (baudRateOfIndex(code) == *rate) {
                link.baudIndex = code;
                return std::nullopt;
            }
        return "--baud: one of 1200 2400 4800 9600 19200 38400 57600 115200: " + value;
    }
    if (name == "--parity") {
        const std::string l = lower(value);
        // The lower-cased value is compared with ParityName for every code from kParityNone up to
        // kParityCodes, so "ODD" and "odd" pick the same code.
        for (uint16_t code = kParityNone; code < kParityCodes; ++code)
            if (l == ParityName(code)) {
                link.parity = code;
                return std::nullopt;
            }
        return "--parity: none, odd or even: " + value;
    }
    if (name == "--address") {
        // A list or a range names devices only: 1..247, never the broadcast.
        if (value.find_first_of(",-") != std::string::npos) {
            const AddressList list = ParseAddressList(QString::fromStdString(value));
            if (!list.ok())
                return "--address: " + list.error.toStdString();
            link.addressList = list.addresses;
            link.address = list.addresses.front();
            return std::nullopt;
        }
        // Without a list, a single number 0..255 is accepted, the broadcast included.
        const auto a = parseNumber(value, 0, 255);
        if (!a)
            return "--address: 0..255: " + value;
        link.address = uint16_t(*a);
        return std::nullopt;
    }
    if (name == "--log") {
        // "--log=" gives an empty value and is refused here; "--log" with no following argument is
        // refused earlier in parseArgs.
        if (value.empty())
            return std::string("--log: a file name is needed");
        link.logFile = value;
        return std::nullopt;
    }
    return "unknown option " + name;
}

bool isLinkOption(const std::string& arg)
{
    // The name is the text before the first '='; without one, substr(0, npos) keeps the whole
    // argument.
    const std::string name = arg.substr(0, arg.find('='));
    return name == "--port" || name == "--baud" || name == "--parity" || name == "--address" || name == "--log";
}

} // namespace

std::optional<uint32_t> parseNumber(const std::string& text, uint32_t min, uint32_t max)
{
    int base = 10;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // A "0x" prefix is taken only when a digit could follow it. "0x" alone stays decimal:
    // from_chars reads "0", stops at 'x', and the end check rejects it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        first += 2;
    }
    // The value is parsed as 64 bits so that a number above the 32-bit range is still rejected by
    // the max check; a number beyond 64 bits sets ec to out of range.
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, base);
    // The whole text must be used, so "12a" fails; from_chars accepts no sign or leading space, so
    // "+5" and " 5" fail too.
    if (text.empty() || ec != std::errc() || end != last || value < min || value > max)
        return std::nullopt;
    return uint32_t(value);
}

std::optional<std::string> parseArgs(const std::vector<std::string>& args, ParsedArgs& parsed)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --help and --json are recognised anywhere in the list, before or after the command name.
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            continue;
        }
        if (arg == "--json") {
            parsed.json = true;
            continue;
        }
        // The link options; every other argument, options included, belongs
        // to the command, which checks it.
        if (isLinkOption(arg)) {
            std::string name = arg;
            std::string value;
            // "--baud=19200" is split at the first '='. In the form "--baud 19200" the next
            // argument is always taken as the value, even when it starts with "--".
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            } else {
                if (i + 1 >= args.size())
                    return name + ": value missing";
                value = args[++i];
            }
            // The first bad option ends parsing with its error; parsed may already hold what came
            // before it.
            if (auto error = applyOption(name, value, parsed.link))
                return error;
            continue;
        }
        // Command and arguments keep their order, so positional[0] is the command.
        parsed.positional.push_back(arg);
    }
    return std::nullopt;
}

} // namespace kve::cli
