// SPDX-License-Identifier: MIT
// The Modbus master on a real pseudo-terminal, the test playing the device.
#include "support/link_test_support.h"
#include "support/pty_pair.h"

#include "link/modbus_master.h"
#include "link/port_keeper.h"
#include "link/posix_serial_port.h"
#include "view/report_exchange.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <poll.h>
#include <termios.h>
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

// Waits for a request of the given length on the master side, then sends the
// pieces of the answer, the later ones after a short gap each.
class Device
{
public:
    Device(PtyPair& pty, size_t requestLength, std::vector<Bytes> pieces)
        : m_thread([&pty, requestLength, pieces] {
              Bytes request;
              const auto deadline = Clock::now() + std::chrono::seconds(10);
              while (request.size() < requestLength && Clock::now() < deadline) {
                  pollfd pfd{pty.master(), POLLIN, 0};
                  if (::poll(&pfd, 1, 20) > 0) {
                      uint8_t buf[256];
                      const ssize_t n = ::read(pty.master(), buf, sizeof buf);
                      if (n > 0)
                          request.insert(request.end(), buf, buf + n);
                  }
              }
              for (size_t i = 0; i < pieces.size(); ++i) {
                  if (i > 0)
                      std::this_thread::sleep_for(milliseconds(30)); // a gap inside the answer
                  pty.writeMaster(pieces[i]);
              }
          })
    {
    }
    ~Device() { m_thread.join(); }

private:
    std::thread m_thread;
};

struct PtyRig
{
    PtyPair pty;
    PosixSerialPort port;
    LinkSettings settings;
    std::vector<std::string> calls;
    RecordingWaiter waiter{calls};
    ExchangeLog log;
    ModbusMaster master{port, settings, waiter, log};

    PtyRig()
    {
        settings.attempts = 1;
        // An inter-character time-out far longer than any answer here takes:
        // a read that ends before it ended on the answer itself.
        settings.timeouts.interval[timeoutSlotOfIndex(settings.baudIndex)] = 1500;
        settings.timeOut = 5000;
        if (pty.valid() && port.open(pty.slavePath()))
            port.configure({19200, 8, Parity::None});
    }
};

} // namespace

TEST(ModbusMasterOnPty, AnswerEndsAtTheWire)
{
    struct Row
    {
        const char* what;
        std::vector<Bytes> pieces;
        ExchangeStatus status;
        uint16_t exception;
    };
    const Row rows[] = {
        {"whole answer", {hex("01 03 04 00 0A 00 0B 9B F6")}, 0x0000, 0},
        {"answer with a gap inside", {hex("01 03 04 00"), hex("0A 00 0B 9B F6")}, 0x0000, 0},
        {"exception", {hex("01 83 02 C0 F1")}, 0x001A, 2},
        {"one surplus byte that came with it", {hex("01 03 04 00 0A 00 0B 9B F6 00")}, 0x0002, 0},
        {"bad CRC, then silence", {hex("01 03 04 00 0A 00 0B 9B F7")}, 0x0020, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PtyRig rig;
        ASSERT_TRUE(rig.port.isOpen());
        Device device(rig.pty, 8, row.pieces);
        uint16_t values[2] = {};
        uint16_t exception = 0;
        const auto start = Clock::now();
        EXPECT_EQ(rig.master.ReadRegisters(1298, 2, values, exception), row.status);
        EXPECT_LT(msSince(start), 1500); // never waited out the inter-character time-out
        EXPECT_EQ(exception, row.exception);
        if (row.status == 0) {
            EXPECT_EQ(values[1], 0x000B);
        }
    }
}

// The device goes away in the middle of a read (the pty's peer closes, as an
// unplugged adapter would) and comes back under the same path, here a link
// repointed to a new pty as kvesim --link does. The loss is reported as the
// port's, and the next exchange opens the port again by itself.
TEST(ModbusMasterOnPty, PortThatGoesAwayAndComesBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string link = dir.filePath("kve0").toStdString();
    auto first = std::make_unique<PtyPair>();
    ASSERT_TRUE(first->valid());
    ASSERT_EQ(::symlink(first->slavePath().c_str(), link.c_str()), 0);

    LinkSettings settings;
    settings.attempts = 1;
    settings.baudIndex = 6; // 9600, even parity: a reopen must bring them back
    settings.parity = 2;
    std::vector<std::string> calls;
    RecordingWaiter waiter(calls);
    ExchangeLog log;
    PosixSerialPort port;
    ModbusMaster master(port, settings, waiter, log);
    PortKeeper keeper(port, settings, [&link] {
        return PortIdentity{QStringLiteral("COM1"), QString::fromStdString(link)};
    });
    master.setPortKeeper(&keeper);
    ASSERT_TRUE(keeper.ensureOpen());

    uint16_t values[2] = {};
    uint16_t exception = 0;
    {
        std::thread unplug([&first] {
            Bytes request;
            while (request.size() < 8) {
                pollfd pfd{first->master(), POLLIN, 0};
                if (::poll(&pfd, 1, 20) > 0) {
                    uint8_t buf[64];
                    const ssize_t n = ::read(first->master(), buf, sizeof buf);
                    if (n <= 0)
                        break;
                    request.insert(request.end(), buf, buf + n);
                }
            }
            first->writeMaster(hex("01 03"));
            first->closeMaster();
        });
        const ExchangeStatus status = master.ReadRegisters(1298, 2, values, exception);
        unplug.join();
        EXPECT_NE(status & kPortGone, 0) << std::hex << status;
        EXPECT_FALSE(port.isOpen());
        const auto message = exchangeMessage(status, exception, keeper.identity());
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->text, QStringLiteral("Последовательный порт COM1 (") + QString::fromStdString(link)
                                     + QStringLiteral(") недоступен: адаптер отключен или порт закрыт."));
    }
    // Still gone: reported as such again, without waiting for an answer.
    first.reset();
    EXPECT_EQ(master.ReadRegisters(1298, 2, values, exception) & kPortGone, kPortGone);

    PtyPair second;
    ASSERT_TRUE(second.valid());
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink(second.slavePath().c_str(), link.c_str()), 0);
    {
        Device device(second, 8, {hex("01 03 04 00 0A 00 0B 9B F6")});
        EXPECT_EQ(master.ReadRegisters(1298, 2, values, exception), 0x0000);
    }
    EXPECT_EQ(values[1], 0x000B);
    termios tio{};
    ASSERT_EQ(::tcgetattr(second.master(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B9600));
    EXPECT_NE(tio.c_iflag & INPCK, 0u);
    EXPECT_EQ(tio.c_cflag & PARODD, 0u);
}

// The rest of an earlier answer is still coming in (a device that went on
// after the read stopped): the request waits for the line to go quiet rather
// than collide with it, and the answer that follows is read in step.
TEST(ModbusMasterOnPty, RequestWaitsForAQuietLine)
{
    PtyRig rig;
    ASSERT_TRUE(rig.port.isOpen());
    // The line is quiet again after the inter-character time-out: 40 ms here,
    // far more than the gaps between the stale bytes below.
    rig.settings.timeouts.interval[timeoutSlotOfIndex(rig.settings.baudIndex)] = 40;

    std::promise<void> talking;
    Clock::time_point lastStale;
    Clock::time_point requestSeen;
    std::thread device([&] {
        Bytes request;
        const auto lookForRequest = [&] {
            pollfd pfd{rig.pty.master(), POLLIN, 0};
            if (::poll(&pfd, 1, 0) > 0) {
                uint8_t buf[64];
                const ssize_t n = ::read(rig.pty.master(), buf, sizeof buf);
                if (n > 0 && request.empty())
                    requestSeen = Clock::now();
                if (n > 0)
                    request.insert(request.end(), buf, buf + n);
            }
        };
        for (int i = 0; i < 15; ++i) {
            rig.pty.writeMaster(hex("55"));
            lastStale = Clock::now();
            if (i == 0)
                talking.set_value();
            std::this_thread::sleep_for(milliseconds(3));
            lookForRequest();
        }
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (request.size() < 8 && Clock::now() < deadline) {
            lookForRequest();
            std::this_thread::sleep_for(milliseconds(1));
        }
        rig.pty.writeMaster(hex("01 03 04 00 0A 00 0B 9B F6"));
    });
    talking.get_future().wait();
    uint16_t values[2] = {};
    uint16_t exception = 0;
    const ExchangeStatus status = rig.master.ReadRegisters(1298, 2, values, exception);
    device.join();
    EXPECT_EQ(status, 0x0000);
    EXPECT_GT(requestSeen, lastStale);
    EXPECT_EQ(values[1], 0x000B);
}
