// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kve::sim {

// Line faults a device can be told to produce, for a number of answers or
// until cleared.
enum class FaultKind
{
    NoAnswer,      // the request is lost: not executed, nothing sent
    BadCrc,        // last CRC byte inverted
    Surplus,       // one byte more after the CRC
    Truncated,     // the last three bytes are missing
    WrongAddress,  // answer from the next address (CRC valid)
    WrongFunction, // function code plus one (CRC valid)
    Exception,     // the request is not executed; exception `param` instead
    Gap,           // a pause of `param` ms in the middle of the answer
    Noise,         // `param` noise bytes before the answer
    StrayByte,     // one byte (FF) `param` ms after the answer
    Silence,       // from the first request touching `address` on, nothing is answered: a device lost halfway
};

struct Fault
{
    FaultKind kind = FaultKind::NoAnswer;
    int param = 0;
    int remaining = -1; // answers left; -1 = until cleared
    int address = -1;   // exception, noanswer and silence: just requests whose registers include it; -1 = any
};

// "badcrc", "exception=4", "gap=250", "noise=5", "straybyte=3", optionally followed by
// ":COUNT"; an exception or a lost request may name a register,
// "exception=3@1287", "noanswer@1287", to fail only the requests that touch
// it (and to count only those). Returns nothing for an unknown kind or a bad
// number.
std::optional<Fault> parseFault(std::string_view text);
std::string faultName(const Fault& fault);
std::string faultKinds(); // for help texts

// One piece of an answer on the wire, sent `delayMs` after the piece before.
struct WirePiece
{
    std::vector<uint8_t> bytes;
    int delayMs = 0;
};

// Applies the active faults to a complete answer frame (address .. CRC) and
// counts them down; expired faults are removed.
std::vector<WirePiece> applyFaults(std::vector<uint8_t> frame, std::vector<Fault>& faults);

// Takes one count of the first fault of the kind, if any is active; a fault
// bound to a register only for a request [first, first + count) holding it.
std::optional<Fault> takeFault(std::vector<Fault>& faults, FaultKind kind);
std::optional<Fault> takeFault(std::vector<Fault>& faults, FaultKind kind, uint16_t first, uint16_t count);

} // namespace kve::sim
