// SPDX-License-Identifier: MIT
#include "sim/sim_options.h"

#include <charconv>
#include <cmath>

namespace kve::sim {
namespace {

// Always returns at least one part, so separators at the ends or side by side give empty parts: ""
// gives {""}, and "a,,b," gives {"a", "", "b", ""}. The parts are views into text, so they live
// only as long as text does.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        // When no separator is left, substr takes everything from from to the end and the loop
        // returns after this push.
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

// Accepts the full word or its one-letter initial in either case, and leaves parity unchanged when
// the text matches none of them.
bool parseParity(std::string_view text, Parity& parity)
{
    if (text == "none" || text == "N" || text == "n")
        parity = Parity::None;
    else if (text == "odd" || text == "O" || text == "o")
        parity = Parity::Odd;
    else if (text == "even" || text == "E" || text == "e")
        parity = Parity::Even;
    else
        return false;
    return true;
}

// Splits SETUP at commas and applies each key=value item to setup in turn, so a repeated key keeps
// its last value. The parity item writes straight into setup.line.parity through parseParity,
// which is why its branch has an empty body. An empty SETUP yields one empty item and fails.
bool parseDevice(std::string_view text, DeviceSetup& setup, std::string& error)
{
    for (std::string_view item : split(text, ',')) {
        const size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        // An item without '=' gets an empty value, which parseUnsigned rejects, so "address" alone
        // is an error rather than a default.
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        uint32_t number = 0;
        // Each numeric key must parse in full and lie in range, otherwise the item falls through
        // to the error. For example, "address=0x10" gives 16 and "address=248" fails.
        if (key == "address" && parseUnsigned(value, number) && number >= 1 && number <= 247) {
            setup.address = static_cast<uint8_t>(number);
        } else if (key == "baud" && parseUnsigned(value, number) && speedCodeOf(number) != 0) {
            setup.line.baud = number;
        } else if (key == "parity" && parseParity(value, setup.line.parity)) {
        } else if (key == "dely" && parseUnsigned(value, number) && number <= 0xFFFF) {
            setup.replyDelayMs = static_cast<uint16_t>(number);
        } else if (item == "shared") {
            setup.shared = true;
        } else {
            error = "bad --device item \"" + std::string(item)
                    + "\" (expected address=1..247, baud=1200..115200, parity=none|odd|even, dely=0..65535, shared)";
            return false;
        }
    }
    return true;
}

// Requires exactly n comma-separated numbers and fills out[0..n-1]. On failure, the entries
// already parsed stay written.
bool parseDoubles(std::string_view text, size_t n, double* out)
{
    const auto parts = split(text, ',');
    if (parts.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!parseDouble(parts[i], out[i]))
            return false;
    return true;
}

} // namespace

// Hexadecimal needs a 0x or 0X prefix with at least one digit after it. Because the prefix is
// stripped only when the text is longer than 2, "0x" parses as decimal, stops after "0", and fails
// the full-consumption check.
bool parseUnsigned(std::string_view text, uint32_t& value)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty())
        return false;
    // from_chars takes no sign, so "-1" fails. A value above 4294967295 gives result_out_of_range
    // and fails. For example, "0xFFFF" gives 65535.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be consumed, so "12abc" and "12 " are rejected.
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool parseDouble(std::string_view text, double& value)
{
    // from_chars does not accept a leading '+', so one is stripped by hand. "+" alone then becomes
    // empty and fails.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan", and isfinite rejects them, so every accepted value is a
    // finite number.
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value);
}

std::string usageText()
{
    return "Usage: kvesim [options]\n"
           "A virtual pressure transmitter (Modbus RTU slave, functions 3 and 16).\n"
           "\n"
           "Line:\n"
           "  --pty                 serve a new pseudo-terminal (default); its device\n"
           "                        side is printed on the first line of stdout\n"
           "  --link PATH           also make a symbolic link PATH to it\n"
           "  --port PATH           serve a real serial port instead\n"
           "  --device SETUP        a device on the line: address=N,baud=B,parity=none|odd|even\n"
           "                        and optionally dely=MS, its reply delay (DELY), and\n"
           "                        shared: it shares the address and line of a device\n"
           "                        before it, and the two answer together (garbled)\n"
           "                        (repeatable; default address=1,baud=19200,parity=none)\n"
           "  --no-line-check       answer whatever baud rate and parity the master uses\n"
           "                        (on a pty the parity is read from the master's\n"
           "                        parity check flag, INPCK; pyserial, and so\n"
           "                        pymodbus, leaves it off and is seen as no parity:\n"
           "                        use this option for such masters)\n"
           "  --realtime            pace the answer bytes at the baud rate\n"
           "  --init                start in INIT mode (19200 baud, no parity, address 1)\n"
           "  --guard D1,D2,UNLOCK,ID3\n"
           "                        designator pair, unlock word, third identity word\n"
           "                        (hex with 0x or decimal)\n"
           "  --head-read-seconds N silence after HEAD_READ_ASK (default 55)\n"
           "\n"
           "Pressure (kPa):\n"
           "  --pressure KPA        constant (default 100)\n"
           "  --ramp FROM,TO,SECONDS  linear, then holds TO\n"
           "  --sine MEAN,AMPLITUDE,PERIOD\n"
           "  --noise SIGMA         standard deviation of the noise (default 0.02; 0 = exact)\n"
           "\n"
           "Faults and control:\n"
           "  --fault KIND[:COUNT]  for COUNT answers or until cleared; KIND is one of\n"
           "                        "
           + faultKinds()
           + "\n"
             "  --control PATH        text control channel on a Unix socket (see README)\n"
             "  --help                this text\n";
}

// Reads args in order, then checks the combination: --link only with a pty, at least one device,
// and no unshared duplicate. --help only sets a flag, so a later bad option still makes parsing
// fail. Options seen before a failure remain written into options.
bool parseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error)
{
    // Tracks whether any source option was seen, so a second --pressure, --ramp or --sine is
    // refused whichever comes first.
    bool sourceGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Consumes the next argument as this option's value by advancing i, so the loop skips it.
        // When the option is the last argument, it fails with "<option> needs a value".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--pty") {
            options.usePty = true;
        } else if (arg == "--link") {
            if (!value(options.linkPath))
                return false;
        } else if (arg == "--port") {
            if (!value(options.portPath))
                return false;
            // The last of --pty and --port wins, since each one sets usePty.
            options.usePty = false;
        } else if (arg == "--control") {
            if (!value(options.controlPath))
                return false;
        } else if (arg == "--device") {
            if (!value(v))
                return false;
            DeviceSetup setup;
            if (!parseDevice(v, setup, error))
                return false;
            options.devices.push_back(setup);
        } else if (arg == "--no-line-check") {
            options.lineCheck = false;
        } else if (arg == "--realtime") {
            options.realtime = true;
        } else if (arg == "--init") {
            options.init = true;
        } else if (arg == "--guard") {
            if (!value(v))
                return false;
            const auto parts = split(v, ',');
            uint32_t w[4] = {};
            // Needs exactly four words, each at most 0xFFFF. For example, "0x1234,0x5678,0xABCD,7"
            // gives the designators 0x1234 and 0x5678, the unlock word 0xABCD and the identity
            // word 7.
            bool ok = parts.size() == 4;
            for (size_t k = 0; ok && k < 4; ++k)
                ok = parseUnsigned(parts[k], w[k]) && w[k] <= 0xFFFF;
            if (!ok) {
                error = "bad --guard \"" + v + "\" (expected four 16-bit words D1,D2,UNLOCK,ID3)";
                return false;
            }
            options.guard = GuardWords{{static_cast<uint16_t>(w[0]), static_cast<uint16_t>(w[1])},
                                       static_cast<uint16_t>(w[2]),
                                       static_cast<uint16_t>(w[3])};
        } else if (arg == "--head-read-seconds") {
            uint32_t n = 0;
            if (!value(v))
                return false;
            // 0 is allowed; anything above 3600 seconds is refused.
            if (!parseUnsigned(v, n) || n > 3600) {
                error = "bad --head-read-seconds \"" + v + "\" (0..3600)";
                return false;
            }
            options.headReadSeconds = static_cast<int>(n);
        } else if (arg == "--pressure" || arg == "--ramp" || arg == "--sine") {
            if (!value(v))
                return false;
            double d[3] = {};
            PressureSource& s = options.source;
            // Only the field set that matches arg is parsed, so a value of the wrong shape, such
            // as "--ramp 5", reaches the generic error.
            if (arg == "--pressure" && parseDouble(v, d[0])) {
                s.kind = PressureSource::Kind::Constant;
                s.value = d[0];
            } else if (arg == "--ramp" && parseDoubles(v, 3, d)) {
                s.kind = PressureSource::Kind::Ramp;
                s.value = d[0], s.target = d[1], s.seconds = d[2];
            } else if (arg == "--sine" && parseDoubles(v, 3, d)) {
                s.kind = PressureSource::Kind::Sine;
                s.value = d[0], s.target = d[1], s.seconds = d[2];
            } else {
                error = "bad " + arg + " \"" + v + "\"";
                return false;
            }
            // Checked after the value parses, so a malformed second source reports the bad value
            // rather than the duplicate.
            if (sourceGiven) {
                error = "give only one of --pressure, --ramp, --sine";
                return false;
            }
            sourceGiven = true;
        } else if (arg == "--noise") {
            if (!value(v))
                return false;
            // Sets only the noise field of the source, so --noise may come before or after the
            // source option. Zero is allowed and negative values are refused.
            if (!parseDouble(v, options.source.noise) || options.source.noise < 0) {
                error = "bad --noise \"" + v + "\"";
                return false;
            }
        } else if (arg == "--fault") {
            if (!value(v))
                return false;
            const auto fault = parseFault(v);
            if (!fault) {
                error = "bad --fault \"" + v + "\" (kinds: " + faultKinds() + ")";
                return false;
            }
            // Faults are kept in command-line order and are given to every device.
            options.faults.push_back(*fault);
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    // Checked after the loop because --link and --port may come in either order.
    if (!options.linkPath.empty() && !options.usePty) {
        error = "--link goes with --pty, not with --port";
        return false;
    }
    // With no --device, a single device with DeviceSetup's defaults is added.
    if (options.devices.empty())
        options.devices.push_back(DeviceSetup{});
    // Compares each device with every later one. Only the later device of a matching pair needs
    // shared, so three devices on one address and line need shared on the second and the third.
    for (size_t a = 0; a < options.devices.size(); ++a)
        for (size_t b = a + 1; b < options.devices.size(); ++b)
            if (options.devices[a].address == options.devices[b].address
                && options.devices[a].line == options.devices[b].line && !options.devices[b].shared) {
                error = "two devices with the same address and line settings (add shared to the second to make them "
                        "collide)";
                return false;
            }
    return true;
}

} // namespace kve::sim
