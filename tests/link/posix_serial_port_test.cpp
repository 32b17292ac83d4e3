// SPDX-License-Identifier: MIT
#include "link/device_entry.h"
#include "link/link_codes.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/port_keeper.h"
#include "link/port_map.h"
#include "link/posix_serial_port.h"
#include "support/link_test_support.h"
#include "support/pty_pair.h"
#include "view/report_exchange.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <poll.h>
#include <termios.h>

using namespace kve;
using namespace kve::test;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

// Reads what the port sent, waiting up to a deadline for count bytes.
Bytes readMaster(int fd, size_t count)
{
    Bytes bytes;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (bytes.size() < count && Clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 50) > 0) {
            uint8_t buf[256];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                bytes.insert(bytes.end(), buf, buf + n);
        }
    }
    return bytes;
}

struct OpenPty
{
    PtyPair pty;
    PosixSerialPort port;
    OpenPty(Parity parity = Parity::None)
    {
        if (!pty.valid() || !port.open(pty.slavePath()))
            return;
        LineSettings line;
        line.baudRate = 9600;
        line.parity = parity;
        port.configure(line);
    }
    bool ok() const { return port.isOpen(); }
};

} // namespace

TEST(PosixSerialPort, AppliesLineSettingsAndOpensExclusively)
{
    struct Row
    {
        Parity parity;
        bool parodd, inpck;
    };
    for (const Row& row :
         {Row{Parity::None, false, false}, Row{Parity::Odd, true, true}, Row{Parity::Even, false, true}}) {
        OpenPty p(row.parity);
        ASSERT_TRUE(p.ok());
        termios tio{};
        ASSERT_EQ(::tcgetattr(p.pty.master(), &tio), 0); // the master sees the slave's settings
        // The pty driver itself clears PARENB (a pty has no parity); the
        // odd/even choice and the input check show that it was asked for.
        EXPECT_EQ((tio.c_cflag & PARODD) != 0, row.parodd);
        EXPECT_EQ((tio.c_iflag & INPCK) != 0, row.inpck);
        EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        EXPECT_EQ(tio.c_cflag & (CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ISTRIP | ICRNL), 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_EQ(::cfgetospeed(&tio), speed_t(B9600));
        // No modem lines and no error counters on a pty: nothing to report.
        EXPECT_FALSE(p.port.takeLineError());

        EXPECT_FALSE(PosixSerialPort::canOpenExclusively(p.pty.slavePath()));
        PosixSerialPort second;
        EXPECT_FALSE(second.open(p.pty.slavePath()));
        p.port.close();
        EXPECT_TRUE(PosixSerialPort::canOpenExclusively(p.pty.slavePath()));
    }
}

TEST(PosixSerialPort, OpenSaysWhyItFailed)
{
    QTemporaryDir dir;
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    PosixSerialPort holder;
    ASSERT_TRUE(holder.open(pty.slavePath()));
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    struct Row
    {
        const char* what;
        std::string path;
        int error;
    };
    const Row rows[] = {
        {"no such device", dir.filePath("no-such-tty").toStdString(), ENOENT},
        {"held by another port", pty.slavePath(), EBUSY},
        {"not a terminal", dir.filePath("plain").toStdString(), ENOTTY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PosixSerialPort port;
        EXPECT_FALSE(port.open(row.path));
        EXPECT_EQ(port.openError(), row.error);
        const PortOpenResult result = openPortPath(port, row.path, kBaudIndex19200, 8, kParityNone, 2000, nullptr);
        EXPECT_TRUE(result.message().startsWith(QStringLiteral("Невозможно открыть последовательный порт\n")
                                                + QString::fromStdString(row.path) + u':'));
    }
}

// A ports.dat entry that names something other than a terminal is no serial
// port, and says so both when it is opened and when an exchange meets it; an
// adapter that is missing is still the unplugged one.
TEST(PosixSerialPort, WhatIsNoTerminalIsNoSerialPort)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    struct Row
    {
        const char* what;
        std::string path;
        QString reason; // after the path
        QString report; // after "Последовательный порт COM3 (path) "
    };
    const QString notSerial = QStringLiteral("недоступен: устройство в ports.dat — не последовательный порт.");
    const Row rows[] = {
        {"regular file", dir.filePath("plain").toStdString(), QStringLiteral(": не последовательный порт"), notSerial},
        {"directory", dir.filePath("folder").toStdString(), QStringLiteral(": не последовательный порт"), notSerial},
        {"/dev/null", "/dev/null", QStringLiteral(": не последовательный порт"), notSerial},
        {"unplugged adapter", dir.filePath("ttyUSB9").toStdString(),
         QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT)),
         QStringLiteral("недоступен: адаптер отключен или порт закрыт.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = QString::fromStdString(row.path);
        PosixSerialPort port;
        EXPECT_EQ(openPortPath(port, row.path, kBaudIndex19200, 8, kParityNone, 2000, nullptr).message(),
                  QStringLiteral("Невозможно открыть последовательный порт\n") + path + row.reason);

        LinkSettings settings;
        settings.attempts = 1;
        std::vector<std::string> calls;
        RecordingWaiter waiter(calls);
        ExchangeLog log;
        ModbusMaster master(port, settings, waiter, log);
        PortKeeper keeper(port, settings, [&path] { return PortIdentity{QStringLiteral("COM3"), path}; });
        master.setPortKeeper(&keeper);
        uint16_t values[1];
        uint16_t exception = 0;
        const ExchangeStatus status = master.ReadRegisters(0, 1, values, exception);
        EXPECT_NE(status & kPortGone, 0);
        const auto message = exchangeMessage(status, exception, keeper.identity());
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->text,
                  QStringLiteral("Последовательный порт COM3 (") + path + QStringLiteral(") ") + row.report);
    }
}

// ports.dat may add options after the device's path.
TEST(DeviceEntry, PathAndOptions)
{
    struct Row
    {
        const char* entry;
        const char* path;
        bool rs485;
        const char* unknown;
    };
    const Row rows[] = {
        {"/dev/ttyS1", "/dev/ttyS1", false, ""},
        {"/dev/ttyS1;rs485", "/dev/ttyS1", true, ""},
        {" /dev/ttyS1 ; RS485 ;", "/dev/ttyS1", true, ""},
        {"/dev/ttyS1;;rs485", "/dev/ttyS1", true, ""},
        {"/dev/ttyS1;rs-485;rs485;half", "/dev/ttyS1", true, "rs-485"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        const DeviceEntry parsed = parseDeviceEntry(row.entry);
        EXPECT_EQ(parsed.path, row.path);
        EXPECT_EQ(parsed.rs485, row.rs485);
        EXPECT_EQ(parsed.unknownOption, row.unknown);
    }
}

// A pseudo-terminal has no RS-485 mode: the open fails and says so, naming
// the device, without calling it no terminal; the device is not left held,
// and the link's exchange says the same. An unknown option is refused too.
TEST(PosixSerialPort, Rs485OptionOnADriverWithoutIt)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    const QString path = QString::fromStdString(pty.slavePath());
    const QString noMode = QStringLiteral("драйвер порта не поддерживает режим RS-485 с передатчиком по RTS (")
                           + QString::fromLocal8Bit(std::strerror(ENOTTY))
                           + QStringLiteral(
                               "); уберите «;rs485» из ports.dat, если адаптер переключает передатчик сам");
    struct Row
    {
        const char* what;
        std::string entry;
        int error;
        QString reason;
    };
    const Row rows[] = {
        {"rs485 on a pty", pty.slavePath() + ";rs485", EOPNOTSUPP, noMode},
        {"unknown option", pty.slavePath() + ";rts-toggle", EINVAL,
         QStringLiteral("неизвестный параметр «rts-toggle» в ports.dat (допустим только rs485)")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PosixSerialPort port;
        EXPECT_EQ(openPortPath(port, row.entry, kBaudIndex19200, 8, kParityNone, 2000, nullptr).message(),
                  QStringLiteral("Невозможно открыть последовательный порт\n") + path + QStringLiteral(": ")
                      + row.reason);
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.openError(), row.error);
        EXPECT_TRUE(PosixSerialPort::canOpenExclusively(pty.slavePath()));

        LinkSettings settings;
        settings.attempts = 1;
        std::vector<std::string> calls;
        RecordingWaiter waiter(calls);
        ExchangeLog log;
        ModbusMaster master(port, settings, waiter, log);
        const QString entry = QString::fromStdString(row.entry);
        PortKeeper keeper(port, settings, [&entry] { return PortIdentity{QStringLiteral("COM3"), entry}; });
        master.setPortKeeper(&keeper);
        uint16_t values[1];
        uint16_t exception = 0;
        EXPECT_NE(master.ReadRegisters(0, 1, values, exception) & kPortGone, 0);
        const auto message = exchangeMessage(kPortGone, 0, keeper.identity());
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->text, QStringLiteral("Последовательный порт COM3 (") + entry
                                     + QStringLiteral(") недоступен: ") + row.reason + u'.');
    }
    // Without options the same pty opens as always.
    PosixSerialPort port;
    EXPECT_TRUE(port.open(pty.slavePath() + " ; "));
}

TEST(PosixSerialPort, SendsAndPurges)
{
    OpenPty p;
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(p.pty.writeMaster(hex("AA BB")));
    // Let the stale bytes arrive, then purge them away.
    p.port.setTimeouts({0, 0, 2000});
    uint8_t probe[1];
    ASSERT_EQ(p.port.receive(probe, 1), 1u);
    p.port.purge();
    p.port.setTimeouts({UINT32_MAX, 0, 0}); // take what is there, do not wait
    uint8_t buf[4];
    EXPECT_EQ(p.port.receive(buf, 4), 0u);

    const Bytes frame = hex("01 03 05 12 00 02 64 C2");
    EXPECT_EQ(p.port.send(frame.data(), frame.size()), frame.size());
    EXPECT_EQ(readMaster(p.pty.master(), 8), frame);
}

TEST(PosixSerialPort, ReadEndsByTheRightTimeout)
{
    // Inter-character gap: three bytes, then nothing until the read is over.
    {
        OpenPty p;
        ASSERT_TRUE(p.ok());
        p.port.setTimeouts({50, 0, 3000});
        ASSERT_TRUE(p.pty.writeMaster(hex("01 02 03")));
        uint8_t buf[16] = {};
        const auto start = Clock::now();
        EXPECT_EQ(p.port.receive(buf, 10), 3u);
        const auto elapsed = msSince(start);
        EXPECT_GE(elapsed, 50);
        EXPECT_LT(elapsed, 2500); // long before the total time-out
        EXPECT_EQ(Bytes(buf, buf + 3), hex("01 02 03"));
    }
    // Total: multiplier x requested + constant, from the start of the read.
    {
        OpenPty p;
        ASSERT_TRUE(p.ok());
        p.port.setTimeouts({0, 20, 100});
        uint8_t buf[5];
        const auto start = Clock::now();
        EXPECT_EQ(p.port.receive(buf, 5), 0u);
        const auto elapsed = msSince(start);
        EXPECT_GE(elapsed, 200);
        EXPECT_LT(elapsed, 2000);
    }
    // The total limit also cuts a device that keeps trickling bytes.
    {
        OpenPty p;
        ASSERT_TRUE(p.ok());
        p.port.setTimeouts({1000, 0, 150});
        std::atomic<bool> stop{false};
        std::thread trickle([&] {
            while (!stop) {
                p.pty.writeMaster(hex("55"));
                std::this_thread::sleep_for(milliseconds(20));
            }
        });
        uint8_t buf[200];
        const auto start = Clock::now();
        const size_t got = p.port.receive(buf, 200);
        const auto elapsed = msSince(start);
        stop = true;
        trickle.join();
        EXPECT_GT(got, 0u);
        EXPECT_LT(got, 200u);
        EXPECT_GE(elapsed, 150);
        EXPECT_LT(elapsed, 1000); // the 1000 ms gap never passed
    }
    // All requested bytes in: the read ends at once.
    {
        OpenPty p;
        ASSERT_TRUE(p.ok());
        p.port.setTimeouts({5000, 0, 5000});
        ASSERT_TRUE(p.pty.writeMaster(hex("01 02 03 04")));
        uint8_t buf[4];
        const auto start = Clock::now();
        EXPECT_EQ(p.port.receive(buf, 4), 4u);
        EXPECT_LT(msSince(start), 4000);
    }
}

// The first-byte limit ends a read that gets nothing, but never one whose
// answer has begun: the rest comes under the interval.
TEST(PosixSerialPort, FirstByteLimitOnlyForSilence)
{
    {
        OpenPty p;
        ASSERT_TRUE(p.ok());
        p.port.setTimeouts({50, 0, 5000, 100});
        uint8_t buf[8];
        const auto start = Clock::now();
        EXPECT_EQ(p.port.receive(buf, 8), 0u);
        const auto elapsed = msSince(start);
        EXPECT_GE(elapsed, 100);
        EXPECT_LT(elapsed, 4000);
    }
    {
        OpenPty p;
        ASSERT_TRUE(p.ok());
        p.port.setTimeouts({2000, 0, 5000, 100});
        ASSERT_TRUE(p.pty.writeMaster(hex("01")));
        std::thread rest([&] {
            std::this_thread::sleep_for(milliseconds(250));
            p.pty.writeMaster(hex("02 03"));
        });
        uint8_t buf[3];
        EXPECT_EQ(p.port.receive(buf, 3), 3u);
        rest.join();
        EXPECT_EQ(Bytes(buf, buf + 3), hex("01 02 03"));
    }
}

// A frame proven whole ends the read at once; a frame only as long as one
// ends it after the silence, counting any byte that comes within it.
TEST(PosixSerialPort, FrameEndsTheReadBeforeTheTimeouts)
{
    struct Row
    {
        const char* what;
        FrameProgress atThree; // what three bytes in hand make
        size_t received;
    };
    const Row rows[] = {
        {"checked: ends at once, the later byte is left", FrameProgress::Checked, 3},
        {"complete: the byte within the silence is counted", FrameProgress::Complete, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OpenPty p;
        ASSERT_TRUE(p.ok());
        p.port.setTimeouts({5000, 0, 8000});
        // The silence is far longer than the gap before the fourth byte and far
        // shorter than the inter-character time-out.
        const FrameEnd end{
            [&row](const uint8_t*, size_t count) { return count >= 3 ? row.atThree : FrameProgress::Partial; },
            std::chrono::milliseconds(1000)};
        std::promise<void> reading;
        std::thread device([&] {
            reading.get_future().wait();
            p.pty.writeMaster(hex("01 02"));
            std::this_thread::sleep_for(milliseconds(20));
            p.pty.writeMaster(hex("03"));
            std::this_thread::sleep_for(milliseconds(200)); // a gap, then one surplus byte
            p.pty.writeMaster(hex("04"));
        });
        uint8_t buf[16] = {};
        const auto start = Clock::now();
        reading.set_value();
        const size_t got = p.port.receive(buf, 16, end);
        const auto elapsed = msSince(start);
        device.join();
        EXPECT_EQ(got, row.received);
        EXPECT_LT(elapsed, 4000); // long before the inter-character time-out
    }
}

TEST(PosixSerialPort, PumpRunsWhileWaitingAndMayCloseThePort)
{
    OpenPty p;
    ASSERT_TRUE(p.ok());
    p.port.setTimeouts({0, 0, 300});
    int pumps = 0;
    p.port.setPump([&] { ++pumps; });
    uint8_t buf[4];
    const auto start = Clock::now();
    EXPECT_EQ(p.port.receive(buf, 4), 0u);
    EXPECT_GE(pumps, 300 / 15 / 2);           // loose: a loaded machine may stretch the slices
    EXPECT_LE(pumps, msSince(start) / 4 + 1); // never more often than every 4 ms

    // A link change inside the pump closes the port: the read ends quietly.
    p.port.setTimeouts({0, 0, 5000});
    p.port.setPump([&] { p.port.close(); });
    const auto again = Clock::now();
    EXPECT_EQ(p.port.receive(buf, 4), 0u);
    EXPECT_LT(msSince(again), 4000);
    EXPECT_FALSE(p.port.isOpen());
}

TEST(PosixSerialPort, VanishedDeviceEndsTheReadAndClosesThePort)
{
    OpenPty p;
    ASSERT_TRUE(p.ok());
    const std::string path = p.pty.slavePath();
    p.port.setTimeouts({0, 0, 5000});
    std::promise<void> reading;
    std::thread device([&] {
        reading.get_future().wait();
        p.pty.writeMaster(hex("01 03"));
        std::this_thread::sleep_for(milliseconds(30));
        p.pty.closeMaster(); // unplugged
    });
    uint8_t buf[16];
    const auto start = Clock::now();
    reading.set_value();
    const size_t got = p.port.receive(buf, 16);
    device.join();
    EXPECT_LT(msSince(start), 4000);
    EXPECT_LE(got, 2u);
    EXPECT_FALSE(p.port.isOpen());
    // Nothing spins and nothing crashes afterwards.
    const auto after = Clock::now();
    EXPECT_EQ(p.port.receive(buf, 16), 0u);
    EXPECT_EQ(p.port.send(buf, 2), 0u);
    EXPECT_LT(msSince(after), 100);
    EXPECT_FALSE(p.port.open(path)); // the device is gone
}

TEST(PortMapOnPty, HandMappedPtyIsListedWhileFree)
{
    QTemporaryDir dir;
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    QFile f(dir.filePath("ports.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[PORTS]\r\nCOM7=" + QByteArray::fromStdString(pty.slavePath()) + ";rs485\r\nCOM9=/nonexistent/tty\r\n");
    f.close();
    PortMap map(dir.filePath("ports.dat"), dir.filePath("no-sys"), dir.filePath("no-dev"));
    // Listed by its device, whatever the options after it say.
    EXPECT_EQ(map.devicePath(7), pty.slavePath() + ";rs485");
    EXPECT_EQ(map.EnumeratePorts(), (std::vector<uint16_t>{7}));
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath()));
    EXPECT_TRUE(map.EnumeratePorts().empty()); // in use: not offered
}
