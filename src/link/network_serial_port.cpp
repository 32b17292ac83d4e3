// SPDX-License-Identifier: MIT
#include "link/network_serial_port.h"

#include "link/tcp_connect.h"
#include "link/timed_receive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kve {

namespace {

using Clock = std::chrono::steady_clock;

std::string durationText(std::chrono::milliseconds time)
{
    if (time.count() % 1000 == 0)
        return std::to_string(time.count() / 1000) + " с";
    return std::to_string(time.count()) + " мс";
}

void setOption(int fd, int level, int name, int value)
{
    ::setsockopt(fd, level, name, &value, sizeof value);
}

// A request goes out the moment it is written (no coalescing of small
// writes), and a server that vanished without a word (a switched-off box, a
// pulled cable) is noticed within seconds, by an unacknowledged request or
// by keepalive on an idle link, instead of the system's quarter of an hour.
void tuneSocket(int fd)
{
    setOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
    setOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, 10);
    setOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, 5);
    setOption(fd, IPPROTO_TCP, TCP_KEEPCNT, 3);
    setOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, 10000);
    setOption(fd, IPPROTO_TCP, TCP_QUICKACK, 1);
}

const char* parityName(uint8_t code)
{
    switch (code) {
    case TelnetComPort::kParityNone:
        return "без паритета";
    case TelnetComPort::kParityOdd:
        return "нечетный паритет";
    case TelnetComPort::kParityEven:
        return "четный паритет";
    default:
        return "паритет с кодом ";
    }
}

std::string parityText(uint8_t code)
{
    std::string text = parityName(code);
    if (code < TelnetComPort::kParityNone || code > TelnetComPort::kParityEven)
        text += std::to_string(code);
    return text;
}

} // namespace

std::string describeServer(const NetworkEntry& entry)
{
    return "узел " + entry.host + ", порт " + std::to_string(entry.port) + " (" + entry.scheme() + ")";
}

// The socket as the timed reception sees it, for one receive or settle: the
// port counts as gone once it was closed or reopened under the wait.
class NetworkSerialPort::Source final : public ReceiveSource
{
public:
    explicit Source(NetworkSerialPort& port) : m_port(port), m_generation(port.m_generation) {}

    ptrdiff_t readAvailable(uint8_t* into, size_t max) override
    {
        if (m_port.m_dataStart == m_port.m_data.size()) {
            if (m_port.m_fd < 0)
                return -1;
            m_port.pull(); // line data that came before a hang-up is still handed out
        }
        const size_t available = m_port.m_data.size() - m_port.m_dataStart;
        if (available == 0)
            return m_port.m_fd < 0 ? -1 : 0;
        const size_t n = std::min(available, max);
        std::memcpy(into, m_port.m_data.data() + m_port.m_dataStart, n);
        m_port.m_dataStart += n;
        if (m_port.m_dataStart == m_port.m_data.size()) {
            m_port.m_data.clear();
            m_port.m_dataStart = 0;
        }
        return ptrdiff_t(n);
    }

    Wait waitReadable(std::chrono::nanoseconds slice) override
    {
        const Wait wait = waitForInput(m_port.m_fd, slice);
        if (wait == Wait::Gone && m_port.m_fd >= 0)
            m_port.dropVanished();
        return wait;
    }

    void dropHungUp() override { m_port.dropVanished(); }

    bool pump() override
    {
        m_port.callPump();
        return m_generation == m_port.m_generation && m_port.m_fd >= 0;
    }

private:
    NetworkSerialPort& m_port;
    const uint64_t m_generation;
};

NetworkSerialPort::~NetworkSerialPort()
{
    close();
}

bool NetworkSerialPort::fail(int error, std::string text)
{
    close();
    m_openError = error;
    m_failureText = std::move(text);
    return false;
}

bool NetworkSerialPort::open(const std::string& entry)
{
    close();
    m_openError = 0;
    m_failureText.clear();
    const std::optional<NetworkEntry> parsed = parseNetworkEntry(entry);
    if (!parsed)
        return fail(EINVAL, entry
                                + ": запись порта не понята — нужно tcp:УЗЕЛ:ПОРТ, rfc2217:УЗЕЛ:ПОРТ"
                                  " или mbtcp:УЗЕЛ:ПОРТ");
    m_entry = *parsed;
    const std::string where = describeServer(m_entry);

    const uint64_t generation = m_generation;
    const auto stillOurs = [this, generation] {
        callPump();
        return generation == m_generation;
    };
    using Failure = TcpConnectOutcome::Failure;
    const TcpConnectOutcome connected = connectTcp(m_entry.host, m_entry.port, m_connectTimeout, stillOurs);
    switch (connected.failure) {
    case Failure::None:
        break;
    case Failure::Abandoned:
        return isOpen(); // the pump opened or closed the port meanwhile: its doing stands
    case Failure::Resolve:
        return fail(EHOSTUNREACH, where + ": имя узла не найдено (" + ::gai_strerror(connected.error) + ")");
    case Failure::ResolveTime:
        return fail(ETIMEDOUT, where + ": имя узла не найдено за " + durationText(m_connectTimeout));
    case Failure::ConnectTime:
        return fail(ETIMEDOUT, where + ": сервер не ответил на подключение за " + durationText(m_connectTimeout));
    case Failure::Connect:
        if (connected.error == ECONNREFUSED)
            return fail(ECONNREFUSED, where + ": соединение отвергнуто — на этом порту никто не принимает подключений");
        return fail(connected.error, where + ": " + std::strerror(connected.error));
    }
    m_fd = connected.fd;
    tuneSocket(m_fd);
    return !rfc2217() || agreeComPort();
}

bool NetworkSerialPort::agreeComPort()
{
    const std::string where = describeServer(m_entry);
    m_telnet.reset();
    sendRaw(m_telnet.greeting());
    switch (awaitServer([this] { return m_telnet.comPortAccepted().has_value(); })) {
    case Await::Done:
        break;
    case Await::Interrupted:
        return isOpen();
    case Await::ServerClosed:
        return fail(ECONNRESET, where + ": сервер закрыл соединение при согласовании RFC 2217");
    case Await::TimedOut:
        return fail(ETIMEDOUT, where + ": сервер не ответил на согласование RFC 2217 за "
                                   + durationText(m_connectTimeout) + " (сервер без telnet подключается как tcp:)");
    }
    if (!*m_telnet.comPortAccepted())
        return fail(EPROTONOSUPPORT, where
                                         + ": сервер отказался управлять портом по RFC 2217"
                                           " (такой сервер подключается как tcp:)");
    sendRaw(TelnetComPort::lineStateMask());
    return isOpen();
}

void NetworkSerialPort::close()
{
    // Counted even when nothing is open: a connect in progress gives up.
    ++m_generation;
    m_data.clear();
    m_dataStart = 0;
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

// Unlike close(), keeps the line data already taken (the bytes a server sent
// before it hung up still belong to the answer being read) and the
// generation: a wait tells the server's leaving from a close by the pump.
void NetworkSerialPort::dropVanished()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

void NetworkSerialPort::callPump()
{
    // A copy: the pump may start a nested transaction that installs its own
    // pump while this one is still running.
    if (const std::function<void()> pump = m_pump)
        pump();
}

bool NetworkSerialPort::pull()
{
    uint8_t raw[1024];
    std::vector<uint8_t> replies;
    while (m_fd >= 0) {
        const ssize_t n = ::recv(m_fd, raw, sizeof raw, MSG_DONTWAIT);
        if (n > 0) {
            // Acknowledge at once: a server that coalesces small writes (most
            // do, ser2net among them) holds the rest of an answer until its
            // first piece is acknowledged, and a delayed acknowledgement
            // would stretch the gap inside the answer to some 40 ms, beyond
            // the inter-character time-out. The system forgets the setting
            // after a while, so it is renewed with every piece.
            setOption(m_fd, IPPROTO_TCP, TCP_QUICKACK, 1);
            if (rfc2217())
                m_telnet.take(raw, size_t(n), m_data, replies);
            else
                m_data.insert(m_data.end(), raw, raw + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        dropVanished(); // closed by the server, or reset
        return false;
    }
    if (!replies.empty())
        sendRaw(replies);
    return m_fd >= 0;
}

template <class Done>
NetworkSerialPort::Await NetworkSerialPort::awaitServer(Done done)
{
    const uint64_t generation = m_generation;
    const Clock::time_point deadline = Clock::now() + m_connectTimeout;
    for (;;) {
        pull();
        if (generation != m_generation)
            return Await::Interrupted;
        if (m_fd < 0)
            return Await::ServerClosed;
        if (done())
            return Await::Done;
        if (Clock::now() >= deadline)
            return Await::TimedOut;
        callPump();
        if (generation != m_generation)
            return Await::Interrupted;
        if (m_fd < 0)
            return Await::ServerClosed;
        pollfd pfd{m_fd, POLLIN, 0};
        ::poll(&pfd, 1, int(kPumpSlice.count()));
    }
}

std::string NetworkSerialPort::lineMismatch(const LineSettings& line) const
{
    const TelnetComPort::Acknowledged& ack = m_telnet.acknowledged();
    if (*ack.baudRate != line.baudRate)
        return "сервер установил скорость " + std::to_string(*ack.baudRate) + " вместо "
               + std::to_string(line.baudRate);
    if (*ack.dataSize != line.dataBits)
        return "сервер установил " + std::to_string(*ack.dataSize) + " бит данных вместо "
               + std::to_string(line.dataBits);
    if (*ack.parity != TelnetComPort::parityCode(line.parity))
        return "сервер установил " + parityText(*ack.parity) + " вместо "
               + parityText(TelnetComPort::parityCode(line.parity));
    if (*ack.stopSize != 1)
        return "сервер установил стоповые биты с кодом " + std::to_string(*ack.stopSize) + " вместо одного";
    return {};
}

bool NetworkSerialPort::configure(const LineSettings& line)
{
    if (m_fd < 0)
        return false;
    if (!rfc2217())
        return true; // the server's own settings rule the line
    const std::string where = describeServer(m_entry);
    m_telnet.forgetAcknowledgements();
    std::vector<uint8_t> commands = TelnetComPort::lineCommands(line);
    for (const auto& more :
         {TelnetComPort::noFlowControl(), TelnetComPort::setDtr(false), TelnetComPort::setRts(false)})
        commands.insert(commands.end(), more.begin(), more.end());
    sendRaw(commands);
    switch (awaitServer([this] { return m_telnet.acknowledged().complete(); })) {
    case Await::Done:
        break;
    case Await::Interrupted:
        return isOpen(); // closed or reopened from inside the pump
    case Await::ServerClosed:
        return fail(ECONNRESET, where + ": сервер закрыл соединение, не подтвердив настройки линии");
    case Await::TimedOut:
        return fail(ETIMEDOUT, where + ": сервер не подтвердил настройки линии за " + durationText(m_connectTimeout));
    }
    if (const std::string mismatch = lineMismatch(line); !mismatch.empty())
        return fail(EINVAL, where + ": " + mismatch);
    return true;
}

void NetworkSerialPort::purge()
{
    pull();
    m_data.clear();
    m_dataStart = 0;
}

void NetworkSerialPort::settle(std::chrono::nanoseconds silence, std::chrono::milliseconds limit)
{
    if (m_fd < 0)
        return;
    Source source(*this);
    settleInput(source, silence, limit);
}

void NetworkSerialPort::setDtr(bool on)
{
    if (m_fd >= 0 && rfc2217())
        sendRaw(TelnetComPort::setDtr(on));
}

void NetworkSerialPort::setRts(bool on)
{
    if (m_fd >= 0 && rfc2217())
        sendRaw(TelnetComPort::setRts(on));
}

size_t NetworkSerialPort::sendRaw(const uint8_t* bytes, size_t count)
{
    size_t sent = 0;
    const uint64_t generation = m_generation;
    while (sent < count && m_fd >= 0) {
        // MSG_NOSIGNAL: a server gone away must not kill the program with SIGPIPE.
        const ssize_t n = ::send(m_fd, bytes + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{m_fd, POLLOUT, 0};
            ::poll(&pfd, 1, int(kPumpSlice.count()));
            callPump();
            if (generation != m_generation)
                break;
            continue;
        }
        dropVanished(); // reset or closed by the server
        break;
    }
    return sent;
}

size_t NetworkSerialPort::send(const uint8_t* bytes, size_t count)
{
    if (!rfc2217())
        return sendRaw(bytes, count);
    std::vector<uint8_t> escaped;
    escaped.reserve(count + 8);
    TelnetComPort::appendEscaped(bytes, count, escaped);
    size_t wire = sendRaw(escaped);
    if (wire == escaped.size())
        return count;
    // The data bytes whose whole escaped form went out.
    size_t handed = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t width = bytes[i] == 0xFF ? 2 : 1;
        if (wire < width)
            break;
        wire -= width;
        ++handed;
    }
    return handed;
}

size_t NetworkSerialPort::receive(uint8_t* buffer, size_t maxBytes, const FrameEnd& end)
{
    if (m_fd < 0)
        return 0;
    Source source(*this);
    return timedReceive(source, buffer, maxBytes, m_timeouts, end);
}

bool NetworkSerialPort::takeLineError()
{
    if (m_fd < 0 || !rfc2217())
        return false;
    pull();
    return m_telnet.takeLineError();
}

} // namespace kve
