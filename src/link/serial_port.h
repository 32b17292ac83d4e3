// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kve {

enum class Parity
{
    None,
    Odd,  // with parity checking
    Even, // with parity checking
};

// Line settings of an open port. Stop bits are always one and there is no
// flow control of any kind.
struct LineSettings
{
    uint32_t baudRate = 19200;
    uint8_t dataBits = 8; // 5..8
    Parity parity = Parity::None;
};

// Read time-outs in milliseconds, with the meaning the transactions rely on: a
// read ends when all requested bytes are in, when `interval` has passed after
// a received byte with no further byte, or when multiplier x requested bytes +
// constant has passed since the read began. A zero interval, or a zero
// multiplier and constant together, disables that limit. There is never a
// write time-out. A non-zero `firstByte` also ends a read that has received
// nothing at all when that many milliseconds have passed since it began; once
// a byte is in, only the other limits apply.
struct ReadTimeouts
{
    uint32_t interval = 0;
    uint32_t multiplier = 0;
    uint32_t constant = 0;
    uint32_t firstByte = 0;
};

// How far the bytes in hand go towards a whole frame.
enum class FrameProgress
{
    Partial,  // not yet: the time-outs govern the gaps
    Complete, // as long as a frame should be, but not proven whole
    Checked,  // as long as a frame should be and proven whole by its own check
};

// When a receive may end before it has all the bytes it asked for. A checked
// frame ends it at once (bytes that came along with it are kept). A frame
// that is only complete ends it once the line has stayed silent for
// `silence`; a byte within the silence is taken and the silence starts again,
// so surplus bytes show in the count. Without `progress` only the time-outs
// end a receive.
struct FrameEnd
{
    std::function<FrameProgress(const uint8_t* bytes, size_t count)> progress;
    std::chrono::nanoseconds silence{0};
};

// How the transactions' frames travel on a port.
enum class Framing
{
    Rtu,  // address, request, CRC: a serial line, or a server that passes its bytes
    Mbap, // MBAP header with the address as unit, request, no CRC: a Modbus TCP gateway
};

// The serial service the link needs. A port that cannot be reached answers
// every call harmlessly: sends write nothing and reads receive nothing.
class SerialPort
{
public:
    virtual ~SerialPort() = default;

    // Opens a device exclusively for reading and writing; closes any open one first.
    virtual bool open(const std::string& devicePath) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Why the last open failed, as an errno value (EBUSY when another program
    // holds the port); 0 when not known.
    virtual int openError() const { return 0; }
    // Why the last open or configure failed, in the user's words, when the
    // port can say more than errno does (a network port names its server and
    // what it did); empty otherwise. A port whose line settings could not be
    // made is closed by configure() and says why here.
    virtual std::string openFailureText() const { return {}; }

    virtual Framing framing() const { return Framing::Rtu; }

    // Also lowers DTR and RTS.
    virtual bool configure(const LineSettings& line) = 0;
    virtual void setTimeouts(const ReadTimeouts& timeouts) = 0;
    virtual ReadTimeouts timeouts() const = 0;
    // Discards unread input and unsent output.
    virtual void purge() = 0;
    // When input is still coming in (a device finishing an answer that was
    // not read to its end), takes and drops it until the line has been quiet
    // for `silence`, but no longer than `limit`; returns at once when nothing
    // is coming in.
    virtual void settle(std::chrono::nanoseconds silence, std::chrono::milliseconds limit)
    {
        (void)silence;
        (void)limit;
    }
    virtual void setQueueSizes(size_t receive, size_t transmit) = 0;
    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;

    // Returns the number of bytes handed to the line.
    virtual size_t send(const uint8_t* bytes, size_t count) = 0;
    // Receives up to maxBytes under the read time-outs, or until the frame
    // has ended as `end` says; returns how many arrived.
    virtual size_t receive(uint8_t* buffer, size_t maxBytes, const FrameEnd& end) = 0;
    size_t receive(uint8_t* buffer, size_t maxBytes) { return receive(buffer, maxBytes, FrameEnd{}); }
    // Whether a parity, framing, overrun or break error occurred since the last
    // call; clears the state.
    virtual bool takeLineError() = 0;

    // Called often (at least every 15 ms) while receive() waits, so a window
    // stays alive. An empty function disables it.
    void setPump(std::function<void()> pump) { m_pump = std::move(pump); }
    const std::function<void()>& pump() const { return m_pump; }

protected:
    std::function<void()> m_pump;
};

} // namespace kve
