// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kve::cli {

// Link options given on the command line; unset ones come from dev.dat.
struct LinkOptions
{
    std::optional<std::string> portPath; // --port /dev/ttyUSB0
    std::optional<uint16_t> portNumber;  // --port COM3
    std::optional<uint16_t> baudIndex;   // --baud 19200 -> kBaudIndex19200
    std::optional<uint16_t> parity;      // --parity none, odd, even: ParityCode
    std::optional<uint16_t> address;     // --address 0..255; with a list, its first address
    // --address 1,3,5-7: the addresses of a list, when the value was written as one.
    std::optional<std::vector<uint16_t>> addressList;
    std::optional<std::string> logFile; // --log FILE: turns the exchange log on
};

struct ParsedArgs
{
    bool help = false;
    bool json = false; // --json: the outcome as a JSON document
    LinkOptions link;
    std::vector<std::string> positional; // command first, then its arguments
};

// Fills parsed or returns an error text.
std::optional<std::string> parseArgs(const std::vector<std::string>& args, ParsedArgs& parsed);

// Decimal or 0x-hex, within [min, max].
std::optional<uint32_t> parseNumber(const std::string& text, uint32_t min, uint32_t max);

} // namespace kve::cli
