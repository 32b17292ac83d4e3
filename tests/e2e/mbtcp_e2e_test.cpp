// SPDX-License-Identifier: MIT
// The tool on Modbus TCP against peers nobody here wrote: pymodbus's TCP
// server as the device, and a pymodbus gateway that forwards each request
// to kvesim's pty through pymodbus's serial client (kvesim takes any parity:
// pyserial leaves the parity check off). kvectl and the master reach the
// transmitter exactly as on a local port.
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"
#include "support/mbtcp_peer.h"
#include "support/working_folder.h"

#include "link/any_serial_port.h"
#include "link/exchange_log.h"
#include "link/link_codes.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kve;
using namespace kve::test;

namespace {

class NoWait final : public Waiter
{
public:
    void PumpWait(WaitChannel, uint16_t) override {}
};

} // namespace

TEST(ModbusTcp, MasterReadsAndWritesAPymodbusServer)
{
    if (!MbtcpPeer::available())
        GTEST_SKIP() << MbtcpPeer::kMissing;
    MbtcpPeer device(MbtcpPeer::device());
    ASSERT_TRUE(device.ready());

    AnySerialPort port;
    LinkSettings settings;
    settings.attempts = 1;
    settings.netAddress = 1;
    NoWait waiter;
    ExchangeLog log;
    ASSERT_TRUE(openPortPath(port, device.entry(), settings.baudIndex, 8, kParityNone, settings.timeOut, nullptr));
    ModbusMaster master(port, settings, waiter, log);

    uint16_t values[3] = {};
    uint16_t exception = 0;
    EXPECT_EQ(master.ReadRegisters(1152, 3, values, exception), 0);
    EXPECT_EQ(values[0], 1152);
    EXPECT_EQ(values[2], 1154);

    const uint16_t written[3] = {0xFFFF, 0x00FF, 0x1234};
    EXPECT_EQ(master.WriteRegisters(65528, 3, written, exception, u"Запись"), 0);
    EXPECT_EQ(master.ReadRegisters(65528, 3, values, exception), 0);
    EXPECT_EQ(std::vector<uint16_t>(values, values + 3), std::vector<uint16_t>(written, written + 3));

    // A unit the server does not hold: its gateway exception, at once.
    settings.netAddress = 2;
    EXPECT_EQ(master.ReadRegisters(1152, 3, values, exception), kDeviceException | kWrongFunction | kWrongLength);
    EXPECT_EQ(exception, 0x0B);
}

TEST(ModbusTcp, KvectlThroughAGatewayToKvesim)
{
    if (!MbtcpPeer::available())
        GTEST_SKIP() << MbtcpPeer::kMissing;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WorkingFolder cwd{dir.path()};
    KvesimProcess sim(KVESIM_PATH, {"--no-line-check"});
    ASSERT_TRUE(sim.ready());
    MbtcpPeer gateway(MbtcpPeer::gateway(sim.pty()));
    ASSERT_TRUE(gateway.ready());
    {
        QFile map(QStringLiteral("ports.dat"));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        map.write("[PORTS]\r\nCOM7=" + QByteArray::fromStdString(gateway.entry()) + "\r\n");
    }
    ASSERT_EQ(sim.control("pressure 187.5"), "ok");

    const CliRun read = kvectl({"--port", "COM7", "read", "1152", "3"});
    EXPECT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(read.out, "1152 19286 0x4B56\n1153 17714 0x4532\n1154 20 0x0014\n");

    const CliRun write = kvectl({"--port", "COM7", "write", "65528", "65535", "255", "4660"});
    EXPECT_EQ(write.code, 0) << write.err;
    EXPECT_EQ(sim.control("get 65528 3"), "ok 65535 255 4660");

    const CliRun dump = kvectl({"--port", "COM7", "dump"});
    EXPECT_EQ(dump.code, 0) << dump.err;
    EXPECT_NE(dump.out.find("[ADC_CODES]"), std::string::npos);
    EXPECT_EQ(dump.out.find("error="), std::string::npos) << dump.out;

    // Nobody at 5 behind the gateway: its own word for it.
    const CliRun absent = kvectl({"--port", "COM7", "--address", "5", "read", "1154", "1"});
    EXPECT_EQ(absent.code, 1);
    EXPECT_NE(absent.err.find("Прибор за шлюзом не ответил."), std::string::npos) << absent.err;

    // The search walks the addresses alone: the line is the gateway's.
    const CliRun scan = kvectl(
        {"--port", "COM7", "scan", "--bauds", "9600,19200", "--from", "1", "--to", "2", "--fast"});
    EXPECT_EQ(scan.code, 0) << scan.err;
    EXPECT_EQ(scan.out, "19200,none,1\n");
}
