// SPDX-License-Identifier: MIT
// The control channel's commands: one line in, one line out ("ok ..." or
// "error ...").
#include "sim/simulator.h"

#include "sim/register_map.h"

#include <string>

namespace kve::sim {
namespace {

// Splits on runs of spaces and tabs with no quoting, so a file name holding a space becomes two
// tokens. The views point into line and live only as long as it does. For example, " get  1032\t2
// " gives "get", "1032" and "2", and an empty or all-blank line gives no tokens.
std::vector<std::string_view> tokens(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t from = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > from)
            out.push_back(line.substr(from, i - from));
    }
    return out;
}

// Built from the device's net address register, its answer line and its init mode; address 5 at
// 19200 baud in init mode reads "5@19200/<parity name>/init".
std::string deviceName(SimDevice& device)
{
    const LineSettings line = device.answerLine();
    return std::to_string(device.word(reg::kNetAddress)) + "@" + std::to_string(line.baud) + "/"
           + parityName(line.parity) + (device.initMode() ? "/init" : "");
}

// Starts with "ok" so that help answers like any other successful command.
constexpr const char* kHelp =
    "ok get ADDR [COUNT] | set ADDR VALUE... | pressure KPA | pressure ramp FROM TO SECONDS | "
    "pressure sine MEAN AMPLITUDE PERIOD | noise SIGMA | temperature C | fault [KIND [COUNT] | clear] | "
    "init on|off | stats | save FILE | load FILE | device [ADDR [N]]";

} // namespace

// The session keeps the selected device index from one command to the next; every other change
// goes to the device or its sensor directly.
std::string Simulator::command(std::string_view line, Session& session)
{
    const auto t = tokens(line);
    if (t.empty())
        return "error empty command";
    // A session index past the end of the device list falls back to the first device.
    if (session.device >= m_devices.size())
        session.device = 0;
    SimDevice& device = *m_devices[session.device];
    // Taken once, so that a peek, a poke or the start of a ramp within one command all see the
    // same time.
    const auto now = Clock::now();
    const std::string_view verb = t[0];

    // True only when the token exists, parses as unsigned and is at most limit; out is written
    // even when the limit check then fails.
    auto number = [&](size_t index, uint32_t limit, uint32_t& out) {
        return index < t.size() && parseUnsigned(t[index], out) && out <= limit;
    };

    if (verb == "help")
        return kHelp;

    if (verb == "get") {
        uint32_t address = 0, count = 1;
        // COUNT runs from 1 to 65536 - ADDR so the block never passes register 65535; ADDR 65530
        // allows up to 6 words. A fourth token is refused.
        if (!number(1, 65535, address) || (t.size() > 2 && !number(2, 65536 - address, count)) || count == 0
            || t.size() > 3)
            return "error usage: get ADDR [COUNT]";
        std::string reply = "ok";
        for (uint16_t value : device.peek(static_cast<uint16_t>(address), count, now))
            reply += " " + std::to_string(value);
        return reply;
    }

    if (verb == "set") {
        uint32_t address = 0;
        // ADDR plus the number of values may reach at most 65536: "set 65535 1 2" gives 65537 and
        // is refused.
        if (!number(1, 65535, address) || t.size() < 3 || address + (t.size() - 2) > 65536)
            return "error usage: set ADDR VALUE...";
        // Every value is parsed before any word is poked, so one bad value leaves the device
        // untouched.
        std::vector<uint16_t> values;
        for (size_t i = 2; i < t.size(); ++i) {
            uint32_t v = 0;
            if (!number(i, 0xFFFF, v))
                return "error bad value \"" + std::string(t[i]) + "\"";
            values.push_back(static_cast<uint16_t>(v));
        }
        for (size_t i = 0; i < values.size(); ++i)
            device.poke(static_cast<uint16_t>(address + i), values[i], now);
        return "ok";
    }

    if (verb == "pressure" || verb == "noise" || verb == "temperature") {
        std::vector<double> d;
        // Numbers start at token 2 after "pressure ramp" or "pressure sine", otherwise at token 1:
        // "pressure 50" gives 1 and "pressure ramp 0 100 10" gives 2. All of them are parsed
        // before anything changes.
        const size_t first = verb == "pressure" && t.size() > 1 && (t[1] == "ramp" || t[1] == "sine") ? 2 : 1;
        for (size_t i = first; i < t.size(); ++i) {
            double v = 0;
            if (!parseDouble(t[i], v))
                return "error bad number \"" + std::string(t[i]) + "\"";
            d.push_back(v);
        }
        PressureSource& source = device.sensor().source();
        if (verb == "noise") {
            if (d.size() != 1 || d[0] < 0)
                return "error usage: noise SIGMA";
            source.noise = d[0];
        } else if (verb == "temperature") {
            if (d.size() != 1)
                return "error usage: temperature C";
            device.sensor().temperature = d[0];
        } else if (first == 1) {
            if (d.size() != 1)
                return "error usage: pressure KPA";
            source.kind = PressureSource::Kind::Constant;
            source.value = d[0];
        } else {
            if (d.size() != 3)
                return "error usage: pressure ramp FROM TO SECONDS | pressure sine MEAN AMPLITUDE PERIOD";
            // Ramp stores FROM, TO and SECONDS, and sine stores MEAN, AMPLITUDE and PERIOD, in the
            // same three fields; start = now makes the shape begin at this command.
            source.kind = t[1] == "ramp" ? PressureSource::Kind::Ramp : PressureSource::Kind::Sine;
            source.value = d[0];
            source.target = d[1];
            source.seconds = d[2];
            source.start = now;
        }
        return "ok";
    }

    if (verb == "fault") {
        if (t.size() == 1) {
            std::string reply = "ok";
            for (const Fault& fault : device.faults())
                reply += " " + faultName(fault);
            return reply;
        }
        // "clear" counts only as exactly two tokens; "fault clear 3" reaches parseFault as
        // "clear:3" and is refused as an unknown kind.
        if (t[1] == "clear" && t.size() == 2) {
            device.faults().clear();
            return "ok";
        }
        // COUNT is joined with ':' so parseFault sees one spec: "fault badcrc 2" becomes
        // "badcrc:2". A KIND that already ends in ":N" and also has COUNT yields "N:COUNT", which
        // parseFault refuses. More than three tokens are refused without parsing.
        std::string kind(t[1]);
        if (t.size() == 3)
            kind += ":" + std::string(t[2]);
        const auto fault = t.size() <= 3 ? parseFault(kind) : std::nullopt;
        if (!fault)
            return "error usage: fault KIND [COUNT] | fault clear; KIND: " + faultKinds();
        // Appended at the end; takeFault uses the first match, so faults of one kind are used up
        // in the order they were given.
        device.faults().push_back(*fault);
        return "ok";
    }

    if (verb == "init") {
        if (t.size() != 2 || (t[1] != "on" && t[1] != "off"))
            return "error usage: init on|off";
        device.setInitMode(t[1] == "on");
        return "ok";
    }

    if (verb == "stats") {
        const DeviceStats& s = device.stats();
        // The line counters come from the simulator as a whole, not from the selected device.
        return "ok received=" + std::to_string(s.received) + " answered=" + std::to_string(s.answered) + " read="
               + std::to_string(s.reads) + " write=" + std::to_string(s.writes) + " other=" + std::to_string(s.other)
               + " exceptions=" + std::to_string(s.exceptions) + " blinks=" + std::to_string(s.blinks)
               + " refused=" + std::to_string(s.writesRefused) + " line_frames=" + std::to_string(m_lineStats.frames)
               + " bad_frames=" + std::to_string(m_lineStats.badFrames)
               + " ignored=" + std::to_string(m_lineStats.ignored) + " unlocked=" + (device.unlocked() ? "1" : "0");
    }

    if (verb == "save" || verb == "load") {
        if (t.size() != 2)
            return "error usage: " + std::string(verb) + " FILE";
        std::string error;
        const std::string path(t[1]);
        // Works on the selected device only, and the error text comes from the device.
        const bool ok = verb == "save" ? device.saveImage(path, error) : device.loadImage(path, error);
        return ok ? "ok" : "error " + error;
    }

    if (verb == "device") {
        if (t.size() == 1) {
            std::string reply = "ok";
            for (size_t i = 0; i < m_devices.size(); ++i)
                reply += " " + deviceName(*m_devices[i]) + (i == session.device ? "*" : "");
            return reply;
        }
        // Devices that share an address are told apart by their order: the
        // second at address 5 is "device 5 2".
        uint32_t address = 0, nth = 1;
        // ADDR may be 0 to 255 and N 1 to 255; N = 0 is refused.
        if (!number(1, 255, address) || t.size() > 3 || (t.size() == 3 && (!number(2, 255, nth) || nth == 0)))
            return "error usage: device [ADDR [N]]";
        for (size_t i = 0; i < m_devices.size(); ++i)
            if (m_devices[i]->word(reg::kNetAddress) == address && --nth == 0) {
                session.device = i;
                return "ok " + deviceName(*m_devices[i]);
            }
        // Also returned when fewer than N devices share the address.
        return "error no device at address " + std::to_string(address);
    }

    return "error unknown command \"" + std::string(verb) + "\" (try help)";
}

} // namespace kve::sim
