// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kve {

// A port of ports.dat that is a serial device server on the network rather
// than a device node: "tcp:HOST:PORT" passes bytes through and leaves the
// line settings to the server; "rfc2217:HOST:PORT" speaks telnet with the
// com-port option, so the tool sets the server's baud rate and parity itself;
// "mbtcp:HOST:PORT" is a Modbus TCP gateway: the same transactions framed
// with the MBAP header instead of the CRC, the unit identifier standing for
// the device's address, and the line behind it the gateway's own.
// HOST is a name, an IPv4 address or an IPv6 address in brackets.
struct NetworkEntry
{
    enum class Protocol
    {
        RawTcp,
        Rfc2217,
        ModbusTcp,
    };
    Protocol protocol = Protocol::RawTcp;
    std::string host; // without brackets
    uint16_t port = 0;

    const char* scheme() const;
    // "127.0.0.1:4001", "[::1]:4001": the address as the user wrote it.
    std::string address() const;
};

// Whether the entry names a network port at all (by its scheme, letter case
// aside), well formed or not; device paths never do.
bool isNetworkEntry(std::string_view entry);
// The parts of a well-formed network entry; nothing for anything else.
std::optional<NetworkEntry> parseNetworkEntry(std::string_view entry);

// What the link bar says about a port's line settings.
enum class PortKind
{
    Device,    // a serial device: the tool sets the line
    RawTcp,    // the server sets the line; baud and parity only choose the time-outs
    Rfc2217,   // the tool sets the server's line
    ModbusTcp, // a gateway: its own line; baud and parity only choose the time-outs
};
PortKind portKindOf(std::string_view entry);
// Whether the tool sets the line's rate and parity on a port of this kind.
// Behind a raw TCP server or a Modbus TCP gateway they belong to the
// server: a device moved to another rate or parity there is out of reach
// until the server is reconfigured by hand.
inline bool toolSetsLine(PortKind kind)
{
    return kind != PortKind::RawTcp && kind != PortKind::ModbusTcp;
}

} // namespace kve
