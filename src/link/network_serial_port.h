// SPDX-License-Identifier: MIT
#pragma once

#include "link/network_entry.h"
#include "link/serial_port.h"
#include "link/telnet_com_port.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kve {

// SerialPort on a serial device server: "tcp:HOST:PORT" passes the bytes
// through, "rfc2217:HOST:PORT" adds telnet's com-port control, with which
// configure() sets the server's line and checks what it acknowledges;
// "mbtcp:HOST:PORT" is a Modbus TCP gateway, a raw connection whose frames
// the master builds with the MBAP header (framing()). The
// read time-outs, the frame end, settle() and the pump keep the meaning they
// have on a device; a server that closes the connection is dropped like an
// unplugged adapter. Connecting and every wait for the server run the pump,
// so nothing here blocks a window.
class NetworkSerialPort final : public SerialPort
{
public:
    // Long enough for a server across a slow VPN, short enough that a port
    // nobody answers is given up while the user still waits for it.
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{3000};

    NetworkSerialPort() = default;
    ~NetworkSerialPort() override;
    NetworkSerialPort(const NetworkSerialPort&) = delete;
    NetworkSerialPort& operator=(const NetworkSerialPort&) = delete;

    // Connects to the entry's server; for RFC 2217 also agrees the com-port
    // option with it.
    bool open(const std::string& entry) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    int openError() const override { return m_openError; }
    std::string openFailureText() const override { return m_failureText; }
    Framing framing() const override
    {
        return m_entry.protocol == NetworkEntry::Protocol::ModbusTcp ? Framing::Mbap : Framing::Rtu;
    }

    // Raw TCP and Modbus TCP: nothing to set, the server holds the line. RFC 2217: sets
    // baud rate, data size, parity and one stop bit on the server and waits
    // for its acknowledgements; a server that does not confirm the values
    // asked is dropped, with the reason in openFailureText().
    bool configure(const LineSettings& line) override;
    void setTimeouts(const ReadTimeouts& timeouts) override { m_timeouts = timeouts; }
    ReadTimeouts timeouts() const override { return m_timeouts; }
    void purge() override;
    void settle(std::chrono::nanoseconds silence, std::chrono::milliseconds limit) override;
    void setQueueSizes(size_t, size_t) override {}
    void setDtr(bool on) override;
    void setRts(bool on) override;

    size_t send(const uint8_t* bytes, size_t count) override;
    using SerialPort::receive;
    size_t receive(uint8_t* buffer, size_t maxBytes, const FrameEnd& end) override;
    // RFC 2217: a line-state notice of an overrun, parity, framing or break
    // error since the last call. Raw TCP carries none.
    bool takeLineError() override;

    // The time allowed to connect, and to a server for each of its answers
    // to the option and the line settings.
    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }

    // The entry of the open (or last opened) server.
    const NetworkEntry& entry() const { return m_entry; }

private:
    class Source;

    bool rfc2217() const { return m_entry.protocol == NetworkEntry::Protocol::Rfc2217; }
    bool fail(int error, std::string text);
    void dropVanished();
    void callPump();
    // Takes whatever the socket holds into the line data; false when the
    // server is gone (the port is then dropped).
    bool pull();
    // Sends bytes as they go on the wire (telnet escaping already done).
    size_t sendRaw(const uint8_t* bytes, size_t count);
    size_t sendRaw(const std::vector<uint8_t>& bytes) { return sendRaw(bytes.data(), bytes.size()); }
    enum class Await
    {
        Done,
        TimedOut,
        ServerClosed,
        Interrupted, // the pump closed or reopened the port
    };
    // Reads from the server until `done` holds or the connect time-out has
    // passed, with the pump running.
    template <class Done>
    Await awaitServer(Done done);
    bool agreeComPort();
    std::string lineMismatch(const LineSettings& line) const;

    int m_fd = -1;
    int m_openError = 0;
    std::string m_failureText;
    NetworkEntry m_entry;
    ReadTimeouts m_timeouts;
    std::chrono::milliseconds m_connectTimeout = kDefaultConnectTimeout;
    TelnetComPort m_telnet;
    // Line data taken from the socket and not yet handed to a receive.
    std::vector<uint8_t> m_data;
    size_t m_dataStart = 0;
    // Counts opens and closes, so a wait can tell that the pump reopened or
    // closed the port under it.
    uint64_t m_generation = 0;
};

// "узел 10.0.0.5, порт 4001 (tcp)": how the messages name a server.
std::string describeServer(const NetworkEntry& entry);

} // namespace kve
