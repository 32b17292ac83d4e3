// The Modbus master on a real pseudo-terminal, the test playing the device.
#include "link_test_support.h"
#include "pty_pair.h"

#include "link/modbus_master.h"
#include "link/posix_serial_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <poll.h>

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
        {"one surplus byte within the silence", {hex("01 03 04 00 0A 00 0B 9B F6 00")}, 0x0002, 0},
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
