// SPDX-License-Identifier: MIT
#pragma once

#include "link/serial_port.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kve {

// The client's side of telnet with the com-port control option (RFC 2217),
// without any I/O: it turns the server's byte stream into line data, answers
// option requests and keeps what the server acknowledged; it builds the
// commands that set the server's line. Data bytes 0xFF travel doubled in both
// directions.
class TelnetComPort
{
public:
    using Bytes = std::vector<uint8_t>;

    // The option requests a client opens with: the com-port option, and
    // binary transmission both ways (an 8-bit frame must not be read as
    // telnet text, where CR would travel as CR NUL). Noted as asked.
    Bytes greeting();
    // Appends the data with every 0xFF doubled.
    static void appendEscaped(const uint8_t* data, size_t count, Bytes& out);
    // The four line commands, in the order the option lists them.
    static Bytes lineCommands(const LineSettings& line);
    // SET-CONTROL: DTR or RTS on or off; no flow control.
    static Bytes setDtr(bool on);
    static Bytes setRts(bool on);
    static Bytes noFlowControl();
    // Asks for line-state notices of overrun, parity, framing and break.
    static Bytes lineStateMask();

    // Starts over for a new connection.
    void reset() { *this = TelnetComPort{}; }
    // Whether the parser is inside a telnet command (a frame's data can only
    // follow once it is done).
    bool idle() const { return m_state == State::Data; }

    // Takes bytes from the server: line data goes to `data`, answers to the
    // server's option requests go to `replies`.
    void take(const uint8_t* bytes, size_t count, Bytes& data, Bytes& replies);

    // Whether the server agreed to the com-port option (DO), refused it
    // (DONT), or has not said yet.
    std::optional<bool> comPortAccepted() const { return m_comPort; }

    // The server's acknowledgements since forgetAcknowledgements().
    struct Acknowledged
    {
        std::optional<uint32_t> baudRate;
        std::optional<uint8_t> dataSize;
        std::optional<uint8_t> parity;   // 1 none, 2 odd, 3 even (the option's codes)
        std::optional<uint8_t> stopSize; // 1 one stop bit
        bool complete() const { return baudRate && dataSize && parity && stopSize; }
    };
    const Acknowledged& acknowledged() const { return m_acknowledged; }
    void forgetAcknowledgements() { m_acknowledged = {}; }

    // Whether the server reported an overrun, parity, framing or break error
    // since the last call; clears it.
    bool takeLineError();

    static constexpr uint8_t kParityNone = 1;
    static constexpr uint8_t kParityOdd = 2;
    static constexpr uint8_t kParityEven = 3;
    static uint8_t parityCode(Parity parity);

private:
    enum class State
    {
        Data,
        Iac,    // after IAC
        Verb,   // after IAC WILL/WONT/DO/DONT: the option follows
        Sub,    // inside IAC SB ... IAC SE
        SubIac, // IAC inside a subnegotiation
    };
    void option(uint8_t verb, uint8_t code, Bytes& replies);
    void subnegotiation();

    State m_state = State::Data;
    uint8_t m_verb = 0;
    Bytes m_sub;
    // Options in force on our side (WILL sent and not withdrawn) and on the
    // server's (DO sent), by option code; only the few we take are tracked.
    bool m_weBinary = false;
    bool m_weSga = false;
    bool m_weComPort = false;
    bool m_theyBinary = false;
    bool m_theySga = false;
    std::optional<bool> m_comPort;
    Acknowledged m_acknowledged;
    bool m_lineError = false;
};

} // namespace kve
