// SPDX-License-Identifier: MIT
// Serial ports on a serial device server: the entries of ports.dat, the
// telnet com-port control written and read as bytes by hand, and the socket
// port against servers the test plays on the loopback address.
#include "link/any_serial_port.h"
#include "link/link_codes.h"
#include "link/modbus_master.h"
#include "link/network_entry.h"
#include "link/network_serial_port.h"
#include "link/open_port.h"
#include "link/port_map.h"
#include "link/telnet_com_port.h"
#include "support/link_test_support.h"
#include "support/pty_pair.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kve;
using namespace kve::test;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

// A listening socket on 127.0.0.1 at a port of the system's choosing. The
// kernel completes connections on its own; accept() takes them when the test
// wants to play the server.
class Listener
{
public:
    explicit Listener(int backlog = 8)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, backlog) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        for (int fd : m_accepted)
            ::close(fd);
        ::close(m_fd);
    }
    uint16_t port() const { return m_port; }
    std::string entry(const char* scheme) const { return std::string(scheme) + ":127.0.0.1:" + std::to_string(m_port); }
    // The next connection, waiting up to 5 s; -1 if none came.
    int accept()
    {
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, 5000) <= 0)
            return -1;
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            m_accepted.push_back(fd);
        return fd;
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
    std::vector<int> m_accepted;
};

bool writeAll(int fd, const Bytes& bytes)
{
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// Exactly `count` bytes from the client, or what came within 5 s.
Bytes readExactly(int fd, size_t count)
{
    Bytes bytes;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (bytes.size() < count && Clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 50) > 0) {
            uint8_t buf[256];
            const ssize_t n = ::recv(fd, buf, std::min(sizeof buf, count - bytes.size()), 0);
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), buf, buf + n);
        }
    }
    return bytes;
}

// Counts the pump's calls while something waits.
struct PumpCount
{
    long long calls = 0;
    void operator()() { ++calls; }
};

} // namespace

TEST(NetworkEntry, ReadFromPortsDat)
{
    using P = NetworkEntry::Protocol;
    struct Row
    {
        const char* entry;
        bool network;
        bool valid;
        P protocol;
        const char* host;
        uint16_t port;
    };
    const Row rows[] = {
        {"tcp:10.0.0.5:4001", true, true, P::RawTcp, "10.0.0.5", 4001},
        {"rfc2217:gw.plant.local:4002", true, true, P::Rfc2217, "gw.plant.local", 4002},
        {"TCP:127.0.0.1:1", true, true, P::RawTcp, "127.0.0.1", 1},
        {"rfc2217:[::1]:65535", true, true, P::Rfc2217, "::1", 65535},
        {"mbtcp:gw.plant.local:502", true, true, P::ModbusTcp, "gw.plant.local", 502},
        {"MBTCP:[fe80::1]:1502", true, true, P::ModbusTcp, "fe80::1", 1502},
        {"mbtcp:10.0.0.5", true, false, {}, "", 0},
        {"tcp:10.0.0.5", true, false, {}, "", 0},
        {"tcp:10.0.0.5:0", true, false, {}, "", 0},
        {"tcp:10.0.0.5:65536", true, false, {}, "", 0},
        {"tcp:10.0.0.5:40x1", true, false, {}, "", 0},
        {"tcp::4001", true, false, {}, "", 0},
        {"tcp:::1:4001", true, false, {}, "", 0}, // IPv6 needs brackets
        {"rfc2217:[::1]4001", true, false, {}, "", 0},
        {"/dev/ttyUSB0", false, false, {}, "", 0},
        {"/dev/serial/by-id/usb-tcp:x", false, false, {}, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(isNetworkEntry(row.entry), row.network);
        const auto parsed = parseNetworkEntry(row.entry);
        ASSERT_EQ(parsed.has_value(), row.valid);
        if (!row.valid)
            continue;
        EXPECT_EQ(parsed->protocol, row.protocol);
        EXPECT_EQ(parsed->host, row.host);
        EXPECT_EQ(parsed->port, row.port);
    }
    EXPECT_EQ(parseNetworkEntry("rfc2217:[::1]:4002")->address(), "[::1]:4002");
    EXPECT_EQ(portKindOf("tcp:a:1"), PortKind::RawTcp);
    EXPECT_EQ(portKindOf("rfc2217:a:1"), PortKind::Rfc2217);
    EXPECT_EQ(portKindOf("/dev/ttyS0"), PortKind::Device);
    EXPECT_EQ(portKindOf("mbtcp:a:1"), PortKind::ModbusTcp);
    EXPECT_FALSE(toolSetsLine(PortKind::ModbusTcp));
}

// The commands as RFC 2217 spells them: IAC SB COM-PORT-OPTION command value
// IAC SE, a 0xFF in the value doubled.
TEST(TelnetComPort, CommandsOnTheWire)
{
    TelnetComPort telnet;
    EXPECT_EQ(telnet.greeting(), hex("FF FB 2C  FF FB 00  FF FD 00"));
    LineSettings line;
    line.baudRate = 9600;
    line.parity = Parity::Even;
    EXPECT_EQ(TelnetComPort::lineCommands(line), hex("FF FA 2C 01 00 00 25 80 FF F0"
                                                     "FF FA 2C 02 08 FF F0"
                                                     "FF FA 2C 03 03 FF F0"
                                                     "FF FA 2C 04 01 FF F0"));
    line.baudRate = 0x0001FFFF; // no such rate; shows the escaping inside a value
    line.parity = Parity::Odd;
    const Bytes odd = TelnetComPort::lineCommands(line);
    EXPECT_EQ(Bytes(odd.begin(), odd.begin() + 12), hex("FF FA 2C 01 00 01 FF FF FF FF FF F0"));
    EXPECT_EQ(Bytes(odd.begin() + 19, odd.begin() + 26), hex("FF FA 2C 03 02 FF F0"));
    EXPECT_EQ(TelnetComPort::setDtr(true), hex("FF FA 2C 05 08 FF F0"));
    EXPECT_EQ(TelnetComPort::setRts(false), hex("FF FA 2C 05 0C FF F0"));
    EXPECT_EQ(TelnetComPort::noFlowControl(), hex("FF FA 2C 05 01 FF F0"));
    EXPECT_EQ(TelnetComPort::lineStateMask(), hex("FF FA 2C 0A 1E FF F0"));
    Bytes escaped;
    const Bytes frame = hex("01 FF 02 FF FF");
    TelnetComPort::appendEscaped(frame.data(), frame.size(), escaped);
    EXPECT_EQ(escaped, hex("01 FF FF 02 FF FF FF FF"));
}

// What a server sends, split anywhere: data with its 0xFF doubled, option
// requests (answered or not), acknowledgements and line-state notices.
TEST(TelnetComPort, ServerStream)
{
    struct Row
    {
        const char* what;
        Bytes stream;
        Bytes data;
        Bytes replies;
        std::optional<bool> comPort;
    };
    const Row rows[] = {
        {"plain data", hex("01 03 02 00 0A"), hex("01 03 02 00 0A"), {}, std::nullopt},
        {"doubled 0xFF is one data byte", hex("01 FF FF 02"), hex("01 FF 02"), {}, std::nullopt},
        {"ser2net's opening",
         hex("FF FB 03 FF FD 03 FF FB 01 FF FE 01 FF FD 00 FF FB 00 FF FD 2C"),
         {},
         // SGA both ways is agreed, echo refused; binary and the com-port option were asked already
         hex("FF FD 03 FF FB 03 FF FE 01"),
         true},
        {"com-port option refused", hex("FF FE 2C"), {}, hex("FF FC 2C"), false},
        {"unknown option asked of us", hex("FF FD 18 07"), hex("07"), hex("FF FC 18"), std::nullopt},
        {"commands between data bytes", hex("01 FF F1 02 FF FA 2C 6B 00 FF F0 03"), hex("01 02 03"), {}, std::nullopt},
        {"a broken subnegotiation ends it", hex("FF FA 2C 65 FF 01 04"), hex("04"), {}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (size_t split = 0; split <= row.stream.size(); ++split) {
            TelnetComPort telnet;
            telnet.greeting();
            Bytes data;
            Bytes replies;
            telnet.take(row.stream.data(), split, data, replies);
            telnet.take(row.stream.data() + split, row.stream.size() - split, data, replies);
            EXPECT_EQ(data, row.data) << "split at " << split;
            EXPECT_EQ(replies, row.replies) << "split at " << split;
            EXPECT_EQ(telnet.comPortAccepted(), row.comPort);
            EXPECT_TRUE(telnet.idle());
        }
    }

    TelnetComPort telnet;
    Bytes data, replies;
    const Bytes acks = hex("FF FA 2C 65 00 00 4B 00 FF F0  FF FA 2C 66 08 FF F0  FF FA 2C 67 03 FF F0"
                           "FF FA 2C 68 01 FF F0  FF FA 2C 6A 04 FF F0");
    telnet.take(acks.data(), acks.size(), data, replies);
    const TelnetComPort::Acknowledged& ack = telnet.acknowledged();
    ASSERT_TRUE(ack.complete());
    EXPECT_EQ(*ack.baudRate, 19200u);
    EXPECT_EQ(*ack.dataSize, 8);
    EXPECT_EQ(*ack.parity, TelnetComPort::kParityEven);
    EXPECT_EQ(*ack.stopSize, 1);
    EXPECT_TRUE(telnet.takeLineError()); // 0x04: a parity error on the server's line
    EXPECT_FALSE(telnet.takeLineError());
    const Bytes dataReady = hex("FF FA 2C 6A 01 FF F0");
    telnet.take(dataReady.data(), dataReady.size(), data, replies);
    EXPECT_FALSE(telnet.takeLineError()); // "data ready" is no error
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(replies.empty());
}

TEST(NetworkSerialPort, RawTcpKeepsTheSerialContract)
{
    Listener server;
    NetworkSerialPort port;
    ASSERT_TRUE(port.open(server.entry("tcp")));
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    EXPECT_TRUE(port.configure(LineSettings{})); // the server's line: nothing to set

    // Bytes both ways, 0xFF untouched.
    const Bytes request = hex("01 03 05 12 00 FF 64 C2");
    EXPECT_EQ(port.send(request.data(), request.size()), request.size());
    EXPECT_EQ(readExactly(peer, 8), request);

    // Stale input is purged; a read with nothing coming ends by its total time-out.
    ASSERT_TRUE(writeAll(peer, hex("AA BB")));
    port.setTimeouts({0, 0, 2000});
    uint8_t probe[1];
    ASSERT_EQ(port.receive(probe, 1), 1u);
    port.purge();
    port.setTimeouts({0, 20, 100});
    uint8_t buf[16] = {};
    auto start = Clock::now();
    EXPECT_EQ(port.receive(buf, 5), 0u);
    EXPECT_GE(msSince(start), 200);
    EXPECT_LT(msSince(start), 2000);

    // The inter-character time-out after the last byte.
    port.setTimeouts({50, 0, 3000});
    ASSERT_TRUE(writeAll(peer, hex("01 02 03")));
    start = Clock::now();
    EXPECT_EQ(port.receive(buf, 10), 3u);
    EXPECT_GE(msSince(start), 50);
    EXPECT_LT(msSince(start), 2500);
    EXPECT_EQ(Bytes(buf, buf + 3), hex("01 02 03"));

    // A frame proven whole ends the read at once, whatever comes after it.
    port.setTimeouts({5000, 0, 8000});
    const FrameEnd end{
        [](const uint8_t*, size_t count) { return count >= 3 ? FrameProgress::Checked : FrameProgress::Partial; },
        milliseconds(1000)};
    ASSERT_TRUE(writeAll(peer, hex("04 05")));
    std::thread late([peer] {
        std::this_thread::sleep_for(milliseconds(20));
        writeAll(peer, hex("06 07"));
    });
    start = Clock::now();
    const size_t got = port.receive(buf, 16, end);
    late.join();
    EXPECT_GE(got, 3u); // the last two bytes may come in one piece
    EXPECT_LT(msSince(start), 4000);
    EXPECT_EQ(Bytes(buf, buf + 3), hex("04 05 06"));
    EXPECT_FALSE(port.takeLineError()); // raw TCP carries no line state

    // The pump runs while the read waits, and a link change inside it ends the read.
    PumpCount pumps;
    port.setPump([&] { pumps(); });
    port.setTimeouts({0, 0, 300});
    port.purge();
    start = Clock::now();
    EXPECT_EQ(port.receive(buf, 4), 0u);
    EXPECT_GE(pumps.calls, msSince(start) / 15 / 2); // loose: a loaded machine may stretch the slices
    port.setTimeouts({0, 0, 5000});
    port.setPump([&] { port.close(); });
    start = Clock::now();
    EXPECT_EQ(port.receive(buf, 4), 0u);
    EXPECT_LT(msSince(start), 4000);
    EXPECT_FALSE(port.isOpen());
}

// A server that writes an answer in pieces, as it takes them from its line,
// holds each piece after the first until the one before is acknowledged
// (Nagle). The pieces must still come within the inter-character time-out,
// exchange after exchange.
TEST(NetworkSerialPort, AnswerInPiecesComesWithinTheInterCharacterTimeout)
{
    Listener server;
    NetworkSerialPort port;
    ASSERT_TRUE(port.open(server.entry("tcp")));
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    std::thread device([peer] {
        for (int i = 0; i < 30; ++i) {
            if (readExactly(peer, 8).size() != 8)
                return;
            writeAll(peer, hex("01"));
            std::this_thread::sleep_for(milliseconds(2));
            writeAll(peer, hex("03 02"));
            std::this_thread::sleep_for(milliseconds(2));
            writeAll(peer, hex("00 00 B8 44"));
        }
    });
    const Bytes request = hex("01 03 05 3D 00 01 15 0A");
    int whole = 0;
    for (int i = 0; i < 30; ++i) {
        port.purge();
        port.setTimeouts({24, 24, 2000});
        port.send(request.data(), request.size());
        uint8_t buf[16] = {};
        const FrameEnd end{
            [](const uint8_t*, size_t count) { return count >= 7 ? FrameProgress::Checked : FrameProgress::Partial; },
            milliseconds(2)};
        if (port.receive(buf, 9, end) == 7)
            ++whole;
    }
    device.join();
    // Held for a delayed acknowledgement, nearly every answer breaks apart;
    // a loaded machine may stretch a pause of the device now and then.
    EXPECT_GE(whole, 25);
}

// A server that stops (or loses its connection) ends the read with what it
// sent before, and the port is closed: nothing spins, nothing raises SIGPIPE.
TEST(NetworkSerialPort, ServerGoneEndsTheReadAndClosesThePort)
{
    Listener server;
    NetworkSerialPort port;
    ASSERT_TRUE(port.open(server.entry("tcp")));
    const int peer = server.accept();
    ASSERT_GE(peer, 0);
    port.setTimeouts({0, 0, 5000});
    std::promise<void> reading;
    std::thread device([&] {
        reading.get_future().wait();
        writeAll(peer, hex("01 03"));
        std::this_thread::sleep_for(milliseconds(30));
        ::shutdown(peer, SHUT_RDWR);
    });
    uint8_t buf[16];
    const auto start = Clock::now();
    reading.set_value();
    const size_t got = port.receive(buf, 16);
    device.join();
    EXPECT_LT(msSince(start), 4000);
    EXPECT_EQ(got, 2u);
    EXPECT_FALSE(port.isOpen());
    const auto after = Clock::now();
    EXPECT_EQ(port.receive(buf, 16), 0u);
    EXPECT_EQ(port.send(buf, 2), 0u);
    EXPECT_LT(msSince(after), 100);
    // Open again, it reaches the server as before.
    EXPECT_TRUE(port.open(server.entry("tcp")));
}

// Nothing answers the connection: the port stays closed, the reason names the
// server, and the pump runs throughout, so a window would stay alive.
TEST(NetworkSerialPort, ConnectFailuresNameTheServer)
{
    // One connection fills a backlog of none; the kernel then drops further
    // handshakes, so the next connect never completes.
    Listener full(0);
    NetworkSerialPort filler;
    ASSERT_TRUE(filler.open(full.entry("tcp")));
    Listener silent;
    const uint16_t nobody = [] {
        Listener closed;
        return closed.port();
    }();

    struct Row
    {
        const char* what;
        std::string entry;
        uint16_t port;
        const char* says;
        bool timed; // takes the whole connect time-out
    };
    const Row rows[] = {
        {"nothing listens", "tcp:127.0.0.1:" + std::to_string(nobody), nobody, "соединение отвергнуто", false},
        {"connection never completes", full.entry("tcp"), full.port(), "сервер не ответил на подключение за 400 мс",
         true},
        {"RFC 2217 to a listener that never speaks", silent.entry("rfc2217"), silent.port(),
         "сервер не ответил на согласование RFC 2217 за 400 мс", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetworkSerialPort port;
        port.setConnectTimeout(milliseconds(400));
        PumpCount pumps;
        port.setPump([&] { pumps(); });
        const auto start = Clock::now();
        EXPECT_FALSE(port.open(row.entry));
        const auto elapsed = msSince(start);
        EXPECT_FALSE(port.isOpen());
        const std::string where = "узел 127.0.0.1, порт " + std::to_string(row.port);
        EXPECT_NE(port.openFailureText().find(where), std::string::npos) << port.openFailureText();
        EXPECT_NE(port.openFailureText().find(row.says), std::string::npos) << port.openFailureText();
        EXPECT_LT(elapsed, 3000);
        if (row.timed) {
            EXPECT_GE(elapsed, 400);
            EXPECT_GE(pumps.calls, elapsed / 15 / 2); // loose, as above
        }
        // The same reason through OpenPort's message, under the server's heading.
        const PortOpenResult result = openPortPath(port, row.entry, kBaudIndex19200, 8, kParityNone, 2000, nullptr);
        EXPECT_EQ(result.text, kServerFailureText);
        EXPECT_TRUE(result.reason.startsWith(QString::fromStdString(where))) << result.reason.toStdString();
    }

    NetworkSerialPort port;
    EXPECT_FALSE(port.open("tcp:10.0.0.5"));
    EXPECT_EQ(port.openFailureText(),
              "tcp:10.0.0.5: запись порта не понята — нужно tcp:УЗЕЛ:ПОРТ, rfc2217:УЗЕЛ:ПОРТ или mbtcp:УЗЕЛ:ПОРТ");
}

// A Modbus TCP gateway played by the test answers each read of two
// registers at 1298 with the row's frame (behind the request's own
// identifier, or its own), then, for some rows, hangs up. Each fault is a
// clean failure with its own status, within the time-outs, the pump running.
TEST(NetworkSerialPort, ModbusTcpGatewayFaultsAreCleanFailures)
{
    struct Row
    {
        const char* what;
        const char* answer; // after the identifier when ownId
        bool ownId;
        bool hangUp;
        ExchangeStatus status;
    };
    const Row rows[] = {
        {"the answer", "00 00 00 07 01 03 04 00 0A 00 0B", true, false, 0},
        {"another identifier", "12 34 00 00 00 07 01 03 04 00 0A 00 0B", false, false, 0x0202},
        {"MBAP length short of the answer", "00 00 00 05 01 03 04 00 0A 00 0B", true, false, 0x0402},
        {"MBAP length beyond what comes", "00 00 00 09 01 03 04 00 0A 00 0B", true, false, 0x0402},
        {"closed mid-answer", "00 00 00 07 01 03", true, true, 0x0482},
        {"silent gateway", "", true, false, 0x004E},
    };
    Listener server;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetworkSerialPort port;
        ASSERT_TRUE(port.open(server.entry("mbtcp")));
        EXPECT_EQ(port.framing(), Framing::Mbap);
        const int peer = server.accept();
        ASSERT_GE(peer, 0);
        std::thread gateway([&] {
            const Bytes request = readExactly(peer, 12);
            Bytes answer = hex(row.answer);
            if (row.ownId && !answer.empty())
                answer.insert(answer.begin(), request.begin(), request.begin() + 2);
            if (!answer.empty())
                writeAll(peer, answer);
            if (row.hangUp)
                ::shutdown(peer, SHUT_RDWR);
        });
        LinkSettings settings;
        settings.attempts = 1;
        settings.timeOut = 300;
        struct : Waiter
        {
            void PumpWait(WaitChannel, uint16_t) override {}
        } waiter;
        ExchangeLog log;
        ModbusMaster master(port, settings, waiter, log);
        PumpCount pumps;
        port.setPump([&] { pumps(); });
        uint16_t values[2] = {};
        uint16_t exception = 0;
        const auto start = Clock::now();
        // The hang-up may be seen only at the next exchange on a slow machine.
        const ExchangeStatus status = master.ReadRegisters(1298, 2, values, exception);
        EXPECT_EQ(row.hangUp ? ExchangeStatus(status | kPortGone) : status, row.status);
        const auto elapsed = msSince(start);
        gateway.join();
        EXPECT_LT(elapsed, 3000);
        if (std::string(row.what) == "silent gateway") {
            EXPECT_GE(pumps.calls, elapsed / 15 / 2); // loose, as above
        }
        if (row.status == 0) {
            EXPECT_EQ(values[1], 0x000B);
        }
    }

    // A gateway nobody runs is refused like any server.
    const uint16_t nobody = [] {
        Listener closed;
        return closed.port();
    }();
    NetworkSerialPort port;
    EXPECT_FALSE(port.open("mbtcp:127.0.0.1:" + std::to_string(nobody)));
    EXPECT_NE(port.openFailureText().find("(mbtcp): соединение отвергнуто"), std::string::npos)
        << port.openFailureText();
}

// The tool's side of RFC 2217 against a server the test plays byte by byte:
// the option agreed, the line set and checked against the acknowledgements,
// data escaped both ways, line errors from the server's notices.
TEST(NetworkSerialPort, Rfc2217SetsAndChecksTheServersLine)
{
    const Bytes opening = hex("FF FB 2C FF FB 00 FF FD 00");
    const Bytes agreed = hex("FF FD 2C FF FB 01");                      // DO com-port, WILL echo
    const Bytes afterAgreement = hex("FF FE 01  FF FA 2C 0A 1E FF F0"); // DONT echo, line-state mask
    const Bytes line9600Even = hex("FF FA 2C 01 00 00 25 80 FF F0  FF FA 2C 02 08 FF F0  FF FA 2C 03 03 FF F0"
                                   "FF FA 2C 04 01 FF F0"
                                   "FF FA 2C 05 01 FF F0  FF FA 2C 05 09 FF F0  FF FA 2C 05 0C FF F0");
    struct Row
    {
        const char* what;
        Bytes acks;
        bool configured;
        const char* says;
    };
    const Row rows[] = {
        {"all confirmed",
         hex("FF FA 2C 65 00 00 25 80 FF F0 FF FA 2C 66 08 FF F0 FF FA 2C 67 03 FF F0 FF FA 2C 68 01 FF F0"), true, ""},
        {"another rate set",
         hex("FF FA 2C 65 00 00 4B 00 FF F0 FF FA 2C 66 08 FF F0 FF FA 2C 67 03 FF F0 FF FA 2C 68 01 FF F0"), false,
         "сервер установил скорость 19200 вместо 9600"},
        {"no parity set",
         hex("FF FA 2C 65 00 00 25 80 FF F0 FF FA 2C 66 08 FF F0 FF FA 2C 67 01 FF F0 FF FA 2C 68 01 FF F0"), false,
         "сервер установил без паритета вместо четный паритет"},
        {"parity never confirmed", hex("FF FA 2C 65 00 00 25 80 FF F0 FF FA 2C 66 08 FF F0 FF FA 2C 68 01 FF F0"),
         false, "сервер не подтвердил настройки линии за 500 мс"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Listener server;
        std::promise<Bytes> seen;
        std::thread peerThread([&] {
            const int peer = server.accept();
            Bytes got = readExactly(peer, opening.size());
            writeAll(peer, agreed);
            const Bytes more = readExactly(peer, afterAgreement.size() + line9600Even.size());
            got.insert(got.end(), more.begin(), more.end());
            writeAll(peer, row.acks);
            seen.set_value(got);
        });
        NetworkSerialPort port;
        port.setConnectTimeout(milliseconds(500));
        const bool opened = port.open(server.entry("rfc2217"));
        LineSettings line;
        line.baudRate = 9600;
        line.parity = Parity::Even;
        const bool configured = opened && port.configure(line);
        Bytes expected = opening;
        expected.insert(expected.end(), afterAgreement.begin(), afterAgreement.end());
        expected.insert(expected.end(), line9600Even.begin(), line9600Even.end());
        EXPECT_EQ(seen.get_future().get(), expected);
        peerThread.join();
        EXPECT_TRUE(opened);
        EXPECT_EQ(configured, row.configured);
        EXPECT_EQ(port.isOpen(), row.configured);
        if (!row.configured) {
            EXPECT_NE(port.openFailureText().find(row.says), std::string::npos) << port.openFailureText();
        }
    }

    // Data after the agreement: 0xFF doubled on the way out and undoubled on
    // the way in, a parity notice in the middle of an answer.
    Listener server;
    int peer = -1;
    NetworkSerialPort port;
    std::thread agree([&] {
        peer = server.accept();
        readExactly(peer, opening.size());
        writeAll(peer, hex("FF FD 2C"));
        readExactly(peer, 7); // the line-state mask
    });
    ASSERT_TRUE(port.open(server.entry("rfc2217")));
    agree.join();
    const Bytes frame = hex("01 10 04 16 00 01 02 00 FF 20 A6");
    EXPECT_EQ(port.send(frame.data(), frame.size()), frame.size());
    EXPECT_EQ(readExactly(peer, 12), hex("01 10 04 16 00 01 02 00 FF FF 20 A6"));
    ASSERT_TRUE(writeAll(peer, hex("01 03 02 FF FF FF FA 2C 6A 04 FF F0 00 B8 44")));
    port.setTimeouts({50, 0, 2000});
    uint8_t buf[16] = {};
    EXPECT_EQ(port.receive(buf, 16), 7u);
    EXPECT_EQ(Bytes(buf, buf + 7), hex("01 03 02 FF 00 B8 44"));
    EXPECT_TRUE(port.takeLineError());
    EXPECT_FALSE(port.takeLineError());
}

// One object for the link, whatever the entry: a device path opens the
// terminal device, a network entry the server, and back.
TEST(AnySerialPort, FollowsTheEntry)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    Listener server;
    AnySerialPort port;
    int pumps = 0;
    port.setPump([&] { ++pumps; });
    port.setTimeouts({0, 0, 30});

    ASSERT_TRUE(openPortPath(port, server.entry("tcp"), kBaudIndex19200, 8, kParityNone, 30, nullptr));
    const int peer = server.accept();
    ASSERT_TRUE(writeAll(peer, hex("42")));
    uint8_t buf[4];
    port.setTimeouts({0, 0, 2000});
    EXPECT_EQ(port.receive(buf, 1), 1u);
    EXPECT_EQ(buf[0], 0x42);

    ASSERT_TRUE(openPortPath(port, pty.slavePath(), kBaudIndex19200, 8, kParityNone, 30, nullptr));
    ASSERT_TRUE(pty.writeMaster(hex("43")));
    port.setTimeouts({0, 0, 2000});
    EXPECT_EQ(port.receive(buf, 1), 1u);
    EXPECT_EQ(buf[0], 0x43);
    // The server's connection was closed by the switch.
    EXPECT_EQ(readExactly(peer, 1), Bytes{});

    port.setTimeouts({0, 0, 30});
    EXPECT_EQ(port.receive(buf, 1), 0u);
    EXPECT_GT(pumps, 0); // the owner's pump reaches whichever port is in use
}

// A server is listed without connecting to it: no probe, no wait.
TEST(PortMap, ListsNetworkEntriesWithoutConnecting)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("ports.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[PORTS]\r\nCOM2=/dev/pts/77\r\nCOM5=tcp:10.255.255.1:4001\r\nCOM6=rfc2217:[::1]:4002\r\nCOM7=tcp:broken\r\n");
    f.close();
    PortMap map(dir.filePath("ports.dat"), dir.filePath("no-sys"), dir.filePath("no-dev"));
    std::vector<std::string> probed;
    map.setProber([&](const std::string& path) {
        probed.push_back(path);
        return false;
    });
    EXPECT_EQ(map.EnumeratePorts(), (std::vector<uint16_t>{5, 6, 7}));
    EXPECT_EQ(probed, std::vector<std::string>{"/dev/pts/77"});
    EXPECT_EQ(map.devicePath(6), "rfc2217:[::1]:4002");
}
