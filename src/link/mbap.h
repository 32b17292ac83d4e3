// SPDX-License-Identifier: MIT
#pragma once

// Modbus TCP's framing: the MBAP header in front of the request a serial
// line carries between its address and its CRC. Transaction identifier,
// protocol identifier (0), length (the unit identifier and the request that
// follow), unit identifier; all high byte first. TCP's own checksum takes the
// CRC's place.

#include <cstddef>
#include <cstdint>

namespace kve::mbap {

inline constexpr size_t kHeaderLength = 7; // identifier, protocol, length, unit
// The length counts the unit and the request: at least the unit and a
// function code, at most the unit and the longest request (253 bytes).
inline constexpr uint16_t kShortestLength = 2;
inline constexpr uint16_t kLongestLength = 254;
inline constexpr uint16_t kProtocol = 0;
// Answers to the requests this many identifiers back are late answers to
// earlier attempts (one that timed out): they are read past. Any other
// identifier is nobody's answer here.
inline constexpr uint16_t kStaleWindow = 256;

// Wraps a serial frame (address, request, CRC) as a Modbus TCP frame with
// the identifier, the address as unit and without the CRC; returns the
// length written to `out`, which holds at least rtuLength + 4 bytes.
size_t wrap(uint16_t id, const uint8_t* rtu, size_t rtuLength, uint8_t* out);

// What the bytes received so far hold, read frame by frame from the start.
struct Scan
{
    enum class Found
    {
        Partial,   // no frame of ours yet (stale ones may have been read past)
        Answer,    // a whole frame with our identifier at `at`
        Foreign,   // a whole frame with an identifier that is no answer of ours
        BadHeader, // a header whose protocol or length cannot be: the stream is out of step
    };
    Found found = Found::Partial;
    size_t at = 0;         // where the frame found, or the partial rest, begins
    size_t length = 0;     // the whole frame's, header included (Answer, Foreign)
    size_t stale = 0;      // late answers to earlier requests read past
    bool cutShort = false; // Partial: some of a frame's bytes are in, not all its length announced
};
Scan scan(const uint8_t* bytes, size_t count, uint16_t id);

// Whether a frame's length agrees with its own request: the byte count of a
// read answer, the fixed size of a write answer or an exception. A frame
// whose announced length cuts its answer short or runs past it fails here.
bool lengthAgrees(const uint8_t* frame, size_t length);

} // namespace kve::mbap
