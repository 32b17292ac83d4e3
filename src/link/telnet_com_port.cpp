// SPDX-License-Identifier: MIT
#include "link/telnet_com_port.h"

namespace kve {

namespace {

// Telnet commands (RFC 854) and the options taken here.
constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kBinary = 0;
constexpr uint8_t kSuppressGoAhead = 3;
constexpr uint8_t kComPort = 44;

// Com-port commands from client to server; the server answers each with the
// same command + 100 and the value it has actually set.
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kSetLineStateMask = 10;
constexpr uint8_t kServerOffset = 100;
constexpr uint8_t kNotifyLineState = 6;

// Line-state bits that are errors of the reception.
constexpr uint8_t kLineStateErrors = 0x02 /* overrun */ | 0x04 /* parity */ | 0x08 /* framing */ | 0x10 /* break */;

// Far longer than any answer the option defines; what is beyond is dropped.
constexpr size_t kMaxSubnegotiation = 64;

TelnetComPort::Bytes comPortCommand(uint8_t command, const TelnetComPort::Bytes& value)
{
    TelnetComPort::Bytes out{kIac, kSb, kComPort, command};
    TelnetComPort::appendEscaped(value.data(), value.size(), out);
    out.insert(out.end(), {kIac, kSe});
    return out;
}

void append(TelnetComPort::Bytes& out, const TelnetComPort::Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

} // namespace

TelnetComPort::Bytes TelnetComPort::greeting()
{
    m_weComPort = m_weBinary = m_theyBinary = true;
    return {kIac, kWill, kComPort, kIac, kWill, kBinary, kIac, kDo, kBinary};
}

void TelnetComPort::appendEscaped(const uint8_t* data, size_t count, Bytes& out)
{
    for (size_t i = 0; i < count; ++i) {
        out.push_back(data[i]);
        if (data[i] == kIac)
            out.push_back(kIac);
    }
}

uint8_t TelnetComPort::parityCode(Parity parity)
{
    switch (parity) {
    case Parity::Odd:
        return kParityOdd;
    case Parity::Even:
        return kParityEven;
    default:
        return kParityNone;
    }
}

TelnetComPort::Bytes TelnetComPort::lineCommands(const LineSettings& line)
{
    const uint32_t baud = line.baudRate;
    Bytes out = comPortCommand(kSetBaudRate,
                               {uint8_t(baud >> 24), uint8_t(baud >> 16), uint8_t(baud >> 8), uint8_t(baud)});
    append(out, comPortCommand(kSetDataSize, {line.dataBits}));
    append(out, comPortCommand(kSetParity, {parityCode(line.parity)}));
    append(out, comPortCommand(kSetStopSize, {1}));
    return out;
}

TelnetComPort::Bytes TelnetComPort::setDtr(bool on)
{
    return comPortCommand(kSetControl, {uint8_t(on ? 8 : 9)});
}

TelnetComPort::Bytes TelnetComPort::setRts(bool on)
{
    return comPortCommand(kSetControl, {uint8_t(on ? 11 : 12)});
}

TelnetComPort::Bytes TelnetComPort::noFlowControl()
{
    return comPortCommand(kSetControl, {1});
}

TelnetComPort::Bytes TelnetComPort::lineStateMask()
{
    return comPortCommand(kSetLineStateMask, {kLineStateErrors});
}

bool TelnetComPort::takeLineError()
{
    const bool error = m_lineError;
    m_lineError = false;
    return error;
}

void TelnetComPort::take(const uint8_t* bytes, size_t count, Bytes& data, Bytes& replies)
{
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        switch (m_state) {
        case State::Data:
            if (b == kIac)
                m_state = State::Iac;
            else
                data.push_back(b);
            break;
        case State::Iac:
            if (b == kIac) {
                data.push_back(kIac);
                m_state = State::Data;
            } else if (b >= kWill && b <= kDont) {
                m_verb = b;
                m_state = State::Verb;
            } else if (b == kSb) {
                m_sub.clear();
                m_state = State::Sub;
            } else {
                m_state = State::Data; // NOP, go-ahead and the like carry nothing for us
            }
            break;
        case State::Verb:
            option(m_verb, b, replies);
            m_state = State::Data;
            break;
        case State::Sub:
            if (b == kIac)
                m_state = State::SubIac;
            else if (m_sub.size() < kMaxSubnegotiation)
                m_sub.push_back(b);
            break;
        case State::SubIac:
            if (b == kIac) {
                if (m_sub.size() < kMaxSubnegotiation)
                    m_sub.push_back(kIac);
                m_state = State::Sub;
            } else {
                // IAC SE ends it; anything else is a broken subnegotiation,
                // taken as ended all the same.
                if (b == kSe)
                    subnegotiation();
                m_state = State::Data;
            }
            break;
        }
    }
}

// Binary and suppress-go-ahead are welcome both ways, the com-port option on
// our side only; everything else is refused, echo above all (an echoing
// server would hand our own request back as the answer). A request for what
// is already in force is not answered, so no two sides can loop.
void TelnetComPort::option(uint8_t verb, uint8_t code, Bytes& replies)
{
    bool* ours = code == kBinary            ? &m_weBinary
                 : code == kSuppressGoAhead ? &m_weSga
                 : code == kComPort         ? &m_weComPort
                                            : nullptr;
    bool* theirs = code == kBinary ? &m_theyBinary : code == kSuppressGoAhead ? &m_theySga : nullptr;
    switch (verb) {
    case kDo:
        if (code == kComPort)
            m_comPort = true;
        if (!ours)
            replies.insert(replies.end(), {kIac, kWont, code});
        else if (!*ours) {
            *ours = true;
            replies.insert(replies.end(), {kIac, kWill, code});
        }
        break;
    case kDont:
        if (code == kComPort)
            m_comPort = false;
        if (ours && *ours) {
            *ours = false;
            replies.insert(replies.end(), {kIac, kWont, code});
        }
        break;
    case kWill:
        if (!theirs)
            replies.insert(replies.end(), {kIac, kDont, code});
        else if (!*theirs) {
            *theirs = true;
            replies.insert(replies.end(), {kIac, kDo, code});
        }
        break;
    case kWont:
        if (theirs && *theirs) {
            *theirs = false;
            replies.insert(replies.end(), {kIac, kDont, code});
        }
        break;
    default:
        break;
    }
}

void TelnetComPort::subnegotiation()
{
    if (m_sub.size() < 3 || m_sub[0] != kComPort)
        return;
    const uint8_t command = m_sub[1];
    const uint8_t* value = m_sub.data() + 2;
    const size_t length = m_sub.size() - 2;
    switch (command) {
    case kServerOffset + kSetBaudRate:
        if (length >= 4)
            m_acknowledged.baudRate = uint32_t(value[0]) << 24 | uint32_t(value[1]) << 16 | uint32_t(value[2]) << 8
                                      | value[3];
        break;
    case kServerOffset + kSetDataSize:
        m_acknowledged.dataSize = value[0];
        break;
    case kServerOffset + kSetParity:
        m_acknowledged.parity = value[0];
        break;
    case kServerOffset + kSetStopSize:
        m_acknowledged.stopSize = value[0];
        break;
    case kServerOffset + kNotifyLineState:
        if (value[0] & kLineStateErrors)
            m_lineError = true;
        break;
    default:
        break; // modem state, control echoes: nothing the link uses
    }
}

} // namespace kve
