// SPDX-License-Identifier: MIT
#pragma once

#include "link/serial_port.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kve {

// Each wait is cut into slices no longer than this, so the pump runs often
// enough for a window to repaint while a silent device is awaited.
inline constexpr auto kPumpSlice = std::chrono::milliseconds(4);

// What the timed reception needs of a port, whatever carries its bytes (a
// terminal device, a socket). The port drops itself when its peer is gone.
class ReceiveSource
{
public:
    virtual ~ReceiveSource() = default;

    // Takes what has arrived, up to `max` bytes, without waiting: the count,
    // 0 when nothing is there yet, or -1 when the port is gone (dropped).
    virtual ptrdiff_t readAvailable(uint8_t* into, size_t max) = 0;

    enum class Wait
    {
        Ready,  // something may be read now, or the slice ran out
        HungUp, // the peer hung up: what is left can be read once
        Gone,   // the port is gone (dropped)
    };
    // Waits for input, at most `slice`.
    virtual Wait waitReadable(std::chrono::nanoseconds slice) = 0;
    // The peer hung up and its last bytes are taken: drop the port.
    virtual void dropHungUp() = 0;
    // Runs the owner's pump; false when the pump closed or reopened the port.
    virtual bool pump() = 0;
};

// Waits at most `slice` for input on a descriptor: Ready (bytes, or the slice
// ran out), HungUp (the peer hung up with no bytes left to wake for) or Gone
// (the descriptor failed). Dropping the port is the caller's.
ReceiveSource::Wait waitForInput(int fd, std::chrono::nanoseconds slice);

// Receives up to maxBytes under the read time-outs and the frame end, with
// the meaning SerialPort::receive documents.
size_t timedReceive(ReceiveSource& source, uint8_t* buffer, size_t maxBytes, const ReadTimeouts& timeouts,
                    const FrameEnd& end);

// SerialPort::settle over a source.
void settleInput(ReceiveSource& source, std::chrono::nanoseconds silence, std::chrono::milliseconds limit);

} // namespace kve
