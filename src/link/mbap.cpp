// SPDX-License-Identifier: MIT
#include "link/mbap.h"

#include "link/modbus_protocol.h"

#include <cstring>

namespace kve::mbap {

namespace {

uint16_t wordAt(const uint8_t* bytes, size_t at)
{
    // High byte first: the bytes 0x01, 0x02 give 0x0102.
    return uint16_t(bytes[at] << 8 | bytes[at + 1]);
}

} // namespace

size_t wrap(uint16_t id, const uint8_t* rtu, size_t rtuLength, uint8_t* out)
{
    // The address and the request stay, the two CRC bytes go.
    const size_t unitAndRequest = rtuLength - 2;
    out[0] = uint8_t(id >> 8);
    out[1] = uint8_t(id & 0xFF);
    out[2] = uint8_t(kProtocol >> 8);
    out[3] = uint8_t(kProtocol & 0xFF);
    out[4] = uint8_t(unitAndRequest >> 8);
    out[5] = uint8_t(unitAndRequest & 0xFF);
    std::memcpy(out + 6, rtu, unitAndRequest);
    return 6 + unitAndRequest;
}

Scan scan(const uint8_t* bytes, size_t count, uint16_t id)
{
    Scan s;
    for (;;) {
        const size_t left = count - s.at;
        if (left < kHeaderLength) {
            // Fewer bytes than a header end the scan as Partial. cutShort marks that some bytes
            // are in, not none.
            s.cutShort = left > 0;
            return s;
        }
        const uint8_t* frame = bytes + s.at;
        const uint16_t length = wordAt(frame, 4);
        // A protocol other than 0, or a length outside 2..254, ends the scan, since nothing after
        // it can be framed.
        if (wordAt(frame, 2) != kProtocol || length < kShortestLength || length > kLongestLength) {
            s.found = Scan::Found::BadHeader;
            return s;
        }
        if (left < size_t(6) + length) {
            s.cutShort = true;
            return s;
        }
        const uint16_t frameId = wordAt(frame, 0);
        s.length = size_t(6) + length;
        if (frameId == id) {
            s.found = Scan::Found::Answer;
            return s;
        }
        // Counted modulo 65536. For id 2, a frame id of 65535 is 3 behind and stale; for id 10, a
        // frame id of 11 is 65535 behind and Foreign.
        const uint16_t behind = uint16_t(id - frameId);
        if (behind >= kStaleWindow) {
            s.found = Scan::Found::Foreign;
            return s;
        }
        ++s.stale;
        // A stale frame is stepped over, and scanning goes on at the next header.
        s.at += s.length;
        s.length = 0;
    }
}

bool lengthAgrees(const uint8_t* frame, size_t length)
{
    // Header, unit, function, then what the function says comes.
    const size_t request = length - 6 - 1;
    const uint8_t function = frame[kHeaderLength];
    if (function & modbus::kExceptionBit)
        return request == 2; // function, exception code
    if (function == modbus::kReadHoldingRegisters)
        return request >= 2 && request == size_t(2) + frame[kHeaderLength + 1];
    if (function == modbus::kWriteMultipleRegisters)
        return request == 5; // function, start, quantity
    return true;             // another function: the master's check names it
}

} // namespace kve::mbap
