// SPDX-License-Identifier: MIT
#include "link/network_entry.h"

#include <algorithm>
#include <cctype>

namespace kve {

namespace {

constexpr std::string_view kTcp = "tcp:";
constexpr std::string_view kRfc2217 = "rfc2217:";
constexpr std::string_view kModbusTcp = "mbtcp:";

// Compares bytes case-insensitively after the size check, so std::equal never reads past the text;
// the uint8_t cast keeps std::tolower defined for bytes above 127.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b));
           });
}

std::optional<uint16_t> portNumber(std::string_view text)
{
    // Digits only and at most five of them, so std::stoul can neither throw nor overflow; signs,
    // spaces and an empty port are refused here. "65536" gets through this check and fails the
    // range check below, and so does "0".
    if (text.empty() || text.size() > 5
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const unsigned long n = std::stoul(std::string(text));
    if (n == 0 || n > 65535)
        return std::nullopt;
    return uint16_t(n);
}

} // namespace

const char* NetworkEntry::scheme() const
{
    switch (protocol) {
    case Protocol::Rfc2217:
        return "rfc2217";
    case Protocol::ModbusTcp:
        return "mbtcp";
    case Protocol::RawTcp:
        break;
    }
    return "tcp";
}

std::string NetworkEntry::address() const
{
    // Any colon in the host is taken as IPv6, which is bracketed so that the port's colon stays
    // separate: host "::1", port 4001 gives "[::1]:4001".
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool isNetworkEntry(std::string_view entry)
{
    return startsWithNoCase(entry, kTcp) || startsWithNoCase(entry, kRfc2217) || startsWithNoCase(entry, kModbusTcp);
}

std::optional<NetworkEntry> parseNetworkEntry(std::string_view entry)
{
    NetworkEntry parsed;
    std::string_view rest;
    if (startsWithNoCase(entry, kTcp)) {
        parsed.protocol = NetworkEntry::Protocol::RawTcp;
        rest = entry.substr(kTcp.size());
    } else if (startsWithNoCase(entry, kRfc2217)) {
        parsed.protocol = NetworkEntry::Protocol::Rfc2217;
        rest = entry.substr(kRfc2217.size());
    } else if (startsWithNoCase(entry, kModbusTcp)) {
        parsed.protocol = NetworkEntry::Protocol::ModbusTcp;
        rest = entry.substr(kModbusTcp.size());
    } else {
        return std::nullopt;
    }
    std::string_view host;
    std::string_view port;
    // In the bracketed form the ']' must be followed at once by ':'. For "[::1]:502", close is 4,
    // so the host is "::1" and the port is "502".
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
    } else {
        // Splits at the last colon, so "box:4001" gives host "box". Any colon left in the host
        // means an IPv6 address without brackets, which is refused.
        const size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (host.find(':') != std::string_view::npos)
            return std::nullopt; // an IPv6 address needs its brackets
    }
    // The host is kept only if it is non-empty and has no whitespace, slash or bracket, so
    // "[]:502" fails here.
    const bool hostOk = !host.empty() && std::none_of(host.begin(), host.end(), [](char c) {
        return std::isspace(uint8_t(c)) || c == '/' || c == '[' || c == ']';
    });
    const std::optional<uint16_t> number = portNumber(port);
    if (!hostOk || !number)
        return std::nullopt;
    parsed.host = std::string(host);
    parsed.port = *number;
    return parsed;
}

PortKind portKindOf(std::string_view entry)
{
    if (startsWithNoCase(entry, kRfc2217))
        return PortKind::Rfc2217;
    if (startsWithNoCase(entry, kTcp))
        return PortKind::RawTcp;
    if (startsWithNoCase(entry, kModbusTcp))
        return PortKind::ModbusTcp;
    // Any entry without one of the three schemes counts as a device path. A malformed entry that
    // still has a scheme keeps its network kind.
    return PortKind::Device;
}

} // namespace kve
