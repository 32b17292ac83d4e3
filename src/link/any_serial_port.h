// SPDX-License-Identifier: MIT
#pragma once

#include "link/network_serial_port.h"
#include "link/posix_serial_port.h"
#include "link/serial_port.h"

namespace kve {

// The port of a ports.dat entry, whatever the entry is: a device path opens a
// terminal device, "tcp:…" and "rfc2217:…" a serial device server, "mbtcp:…"
// a Modbus TCP gateway. The link
// holds this one object for the whole run, so the master, the port keeper and
// a reopen from the link bar all keep their reference while the entry behind
// it changes kind. Both kinds live as long as it does: a reopen from inside
// a pump never pulls a port out from under a wait that is still running in it.
class AnySerialPort final : public SerialPort
{
public:
    AnySerialPort();

    bool open(const std::string& entry) override;
    void close() override { m_active->close(); }
    bool isOpen() const override { return m_active->isOpen(); }
    int openError() const override { return m_active->openError(); }
    std::string openFailureText() const override { return m_active->openFailureText(); }

    Framing framing() const override { return m_active->framing(); }
    bool configure(const LineSettings& line) override { return m_active->configure(line); }
    void setTimeouts(const ReadTimeouts& timeouts) override;
    ReadTimeouts timeouts() const override { return m_active->timeouts(); }
    void purge() override { m_active->purge(); }
    void settle(std::chrono::nanoseconds silence, std::chrono::milliseconds limit) override
    {
        m_active->settle(silence, limit);
    }
    void setQueueSizes(size_t receive, size_t transmit) override { m_active->setQueueSizes(receive, transmit); }
    void setDtr(bool on) override { m_active->setDtr(on); }
    void setRts(bool on) override { m_active->setRts(on); }

    size_t send(const uint8_t* bytes, size_t count) override { return m_active->send(bytes, count); }
    using SerialPort::receive;
    size_t receive(uint8_t* buffer, size_t maxBytes, const FrameEnd& end) override
    {
        return m_active->receive(buffer, maxBytes, end);
    }
    bool takeLineError() override { return m_active->takeLineError(); }

    NetworkSerialPort& network() { return m_network; }

private:
    void callPump();

    PosixSerialPort m_device;
    NetworkSerialPort m_network;
    SerialPort* m_active = &m_device;
};

} // namespace kve
