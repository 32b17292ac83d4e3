// SPDX-License-Identifier: MIT
#pragma once

#include "link/serial_port.h"

#include <cstdint>
#include <string>

namespace kve {

// SerialPort on a POSIX terminal device (termios). The read time-outs keep the
// meaning of ReadTimeouts exactly; they are timed with a monotonic clock over
// a non-blocking descriptor, never with VMIN/VTIME.
class PosixSerialPort final : public SerialPort
{
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    // A ports.dat device entry: the path, with options after ";"
    // (device_entry.h). With rs485 the kernel's RS-485 mode is switched on,
    // and a driver without one makes the open fail; openFailureText() then
    // says why, without the path.
    bool open(const std::string& entry) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    int openError() const override { return m_openError; }
    std::string openFailureText() const override { return m_failureText; }

    bool configure(const LineSettings& line) override;
    void setTimeouts(const ReadTimeouts& timeouts) override { m_timeouts = timeouts; }
    ReadTimeouts timeouts() const override { return m_timeouts; }
    void purge() override;
    void settle(std::chrono::nanoseconds silence, std::chrono::milliseconds limit) override;
    void setQueueSizes(size_t receive, size_t transmit) override;
    void setDtr(bool on) override;
    void setRts(bool on) override;

    size_t send(const uint8_t* bytes, size_t count) override;
    using SerialPort::receive;
    size_t receive(uint8_t* buffer, size_t maxBytes, const FrameEnd& end) override;
    bool takeLineError() override;

    const std::string& devicePath() const { return m_path; }

    // Whether the device of an entry answers as a tty that this process could
    // open exclusively right now (it is closed again at once).
    static bool canOpenExclusively(const std::string& entry);

private:
    class Source;

    void setModemLine(int line, bool on);
    // The device went away (unplugged, hung up): drop it so nothing spins on it.
    void dropVanished();
    uint64_t lineErrorCount() const;
    void callPump();

    int m_fd = -1;
    int m_openError = 0;
    std::string m_failureText;
    std::string m_path;
    ReadTimeouts m_timeouts;
    uint64_t m_lineErrors = 0;
    // Counts opens and closes, so a wait can tell that the pump reopened or
    // closed the port under it.
    uint64_t m_generation = 0;
};

} // namespace kve
