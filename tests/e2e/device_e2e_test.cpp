// SPDX-License-Identifier: MIT
// The device operations over the real Modbus master and termios port, with
// kvesim as the transmitter.
#include "support/kvesim_process.h"
#include "support/link_test_support.h"
#include "support/working_folder.h"

#include "device/device_context.h"
#include "device/guard_words.h"
#include "device/operations.h"
#include "device/register_text.h"
#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/posix_serial_port.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kve;
using namespace kve::test;

namespace {

// The operations' waits space transactions for real hardware; kvesim does not
// need them, so they pass at once.
class InstantWaiter final : public Waiter
{
public:
    void PumpWait(WaitChannel, uint16_t) override {}
};

class DeviceE2e : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ready()) << "kvesim did not start: pty '" << sim.pty() << "'";
        ASSERT_TRUE(openPortPath(port, sim.pty(), settings.baudIndex, settings.dataBits, settings.parity,
                                 settings.timeOut, nullptr));
    }

    KvesimProcess sim{KVESIM_PATH};
    LinkSettings settings; // the first values of dev.dat: 19200, no parity, address 1
    PosixSerialPort port;
    InstantWaiter waiter;
    ExchangeLog log;
    ModbusMaster master{port, settings, waiter, log};
    DeviceParams params;
    DeviceContext device{master, waiter, params};
    uint16_t exception = 0;
};

TEST_F(DeviceE2e, SensorSettingsAndIdentityOfAFreshDevice)
{
    NoBusyDisplay busy;
    ASSERT_EQ(ReadSensorSettings(device, busy, exception), 0);
    EXPECT_EQ(exception, 0);
    EXPECT_EQ(params.unit, 2); // кПа
    EXPECT_EQ(params.diap_min, 0.0f);
    EXPECT_EQ(params.diap_max, 250.0f);
    EXPECT_EQ(params.konstrMin, 0.0f);
    EXPECT_EQ(params.konstrMax, 250.0f);
    EXPECT_EQ(params.XNUL, 0x0002);
    EXPECT_EQ(params.XBND, 0x0003);
    EXPECT_EQ(params.LINCUTOFF, 655);
    EXPECT_EQ(params.MAXOVLD, 6553);
    EXPECT_EQ(params.DIAP, 1.0f);
    EXPECT_EQ(params.fltype, 0);
    EXPECT_EQ(DecodeRegisterText(params.userText), QStringLiteral("kvesim          "));
    EXPECT_EQ(DecodeRegisterText(params.designText), QStringLiteral("КВЕ 20 MB 0-250 кПа").leftJustified(32));
    EXPECT_EQ(params.sensorUnit, 2);
    EXPECT_EQ(params.sensorNumber, 123456);
    EXPECT_EQ(DecodeAccuracyClass(params.accuracyClass), QStringLiteral("0.1"));
    EXPECT_EQ(params.displayDigits, 2);

    std::array<uint16_t, 3> words{};
    ASSERT_EQ(ReadIdentity(device, words, exception), 0);
    EXPECT_EQ(words, (std::array<uint16_t, 3>{0x4B56, 0x4532, 0x0014}));
    EXPECT_EQ(CheckIdentity(device), IdentityCheck::Match);
}

TEST_F(DeviceE2e, ShiftGroupWrittenOnlyWhileUnlocked)
{
    params.SHIFT = 1.5f;         // 3F C0 00 00
    params.SHIFT_USR = -0.25f;   // BE 80 00 00
    params.SHIFT_SCALE = 0.125f; // 3E 00 00 00

    // A fresh device is locked: the first write is refused with exception 3,
    // and the write sequence stops there. The short exception answer also
    // raises the length and function bits.
    ExchangeStatus status = WriteShiftGroup(device, exception);
    EXPECT_EQ(status & (kDeviceException | kWrongLength | kWrongFunction),
              kDeviceException | kWrongLength | kWrongFunction);
    EXPECT_EQ(exception, 3);
    EXPECT_EQ(sim.control("get 1298 2"), "ok 0 0");
    EXPECT_EQ(sim.control("get 1568 4"), "ok 0 0 0 0");

    ASSERT_EQ(UnlockWrites(device, exception), 0);
    ASSERT_EQ(WriteShiftGroup(device, exception), 0);
    EXPECT_EQ(exception, 0);
    ASSERT_EQ(LockWrites(device, exception), 0);
    EXPECT_EQ(sim.control("get 1298 2"), "ok 16320 0");
    EXPECT_EQ(sim.control("get 1568 4"), "ok 48768 0 15872 0");

    DeviceParams readBack;
    DeviceContext reader{master, waiter, readBack};
    ASSERT_EQ(ReadShiftGroup(reader, exception), 0);
    EXPECT_EQ(readBack.SHIFT, 1.5f);
    EXPECT_EQ(readBack.SHIFT_USR, -0.25f);
    EXPECT_EQ(readBack.SHIFT_SCALE, 0.125f);

    // Locked again: the next write is refused and changes nothing.
    params.SHIFT = 7.0f;
    status = WriteShiftGroup(device, exception);
    EXPECT_NE(status & kDeviceException, 0);
    EXPECT_EQ(exception, 3);
    EXPECT_EQ(sim.control("get 1298 2"), "ok 16320 0");
}

TEST_F(DeviceE2e, MeasuredValueInEveryFloatByteOrder)
{
    ASSERT_EQ(sim.control("pressure 187.5"), "ok");
    // 187.5 = 43 3B 80 00; the two registers as each order carries them.
    struct Row
    {
        uint16_t fltype;
        uint16_t first;
        uint16_t second;
    };
    const Row rows[] = {
        {0, 0x433B, 0x8000}, // "0 1 2 3"
        {1, 0x8000, 0x433B}, // "2 3 0 1"
        {2, 0x3B43, 0x0080}, // "1 0 3 2"
        {3, 0x0080, 0x3B43}, // "3 2 1 0"
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fltype);
        ASSERT_EQ(sim.control("set 1302 " + std::to_string(row.fltype)), "ok");
        ASSERT_EQ(ReadMeasurement(device, MeasurementBlock::Live, exception), 0);
        const MeasurementRecord& m = params.measurement;
        EXPECT_EQ(m.raw[0], row.first);
        EXPECT_EQ(m.raw[1], row.second);
        EXPECT_EQ(uint16_t(m.byteOrder), row.fltype);
        EXPECT_FALSE(m.PIZMF.bad);
        EXPECT_EQ(m.PIZMF.value, 187.5f);
        EXPECT_FALSE(m.TIZMF.bad); // always order "0 1 2 3"
        EXPECT_GT(m.TIZMF.value, -60.0f);
        EXPECT_LT(m.TIZMF.value, 120.0f);
    }
}

} // namespace

// A line glitch after every answer: one byte 100 ms after the answer's end,
// so it falls into the next exchange before its answer (kvesim sends in
// order) on any machine that asks again within that time. Every read is still
// taken at its first attempt, and the log says which answers came behind a
// stray byte.
TEST_F(DeviceE2e, AStrayByteAfterEachAnswerCostsNoRetry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WorkingFolder cwd(dir.path());
    settings.useLogFile = 1;
    ASSERT_EQ(sim.control("fault straybyte=100"), "ok");
    constexpr int kReads = 5;
    for (int i = 0; i < kReads; ++i) {
        uint16_t words[3] = {};
        EXPECT_EQ(master.ReadRegisters(1152, 3, words, exception), 0) << "read " << i;
        EXPECT_EQ(words[0], 0x4B56) << "read " << i;
    }
    const std::string counts = "ok received=" + std::to_string(kReads) + " answered=" + std::to_string(kReads) + " ";
    EXPECT_EQ(sim.control("stats").rfind(counts, 0), 0u) << sim.control("stats");
    EXPECT_GE(readAll(dir.filePath("COM.txt")).count(cp1251(QStringLiteral("лишних байт перед ответом: 1"))), 1);
}
