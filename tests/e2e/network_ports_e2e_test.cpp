// SPDX-License-Identifier: MIT
// The tool behind a serial device server: Debian's ser2net in front of
// kvesim's pty on the loopback address, once as raw TCP and once with RFC
// 2217. kvectl and the Modbus master reach the transmitter exactly as on a
// local port.
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"
#include "support/link_test_support.h"
#include "support/ser2net_process.h"
#include "support/working_folder.h"

#include "link/any_serial_port.h"
#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/port_keeper.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace kve;
using namespace kve::test;

namespace {

// Waits pass at once, after whatever the test has to do at that moment.
class InstantWaiter final : public Waiter
{
public:
    std::function<void()> atWait;
    void PumpWait(WaitChannel, uint16_t) override
    {
        if (atWait)
            atWait();
    }
};

class NetworkPorts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Ser2netProcess::binary().empty())
            GTEST_SKIP() << Ser2netProcess::kMissing;
        ASSERT_TRUE(m_workingFolder.isValid());
        m_sim = std::make_unique<KvesimProcess>(KVESIM_PATH);
        ASSERT_TRUE(m_sim->ready()) << "kvesim did not start: pty '" << m_sim->pty() << "'";
        m_server = std::make_unique<Ser2netProcess>(m_sim->pty());
        ASSERT_TRUE(m_server->running()) << "ser2net did not start: " << m_server->log();
        QFile map(QStringLiteral("ports.dat"));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        map.write("[PORTS]\r\nCOM5=" + QByteArray::fromStdString(m_server->rawEntry())
                  + "\r\nCOM6=" + QByteArray::fromStdString(m_server->rfc2217Entry()) + "\r\n");
    }

    void TearDown() override
    {
        m_server.reset();
        m_sim.reset();
    }

    std::string control(const std::string& command) { return m_sim->control(command); }

    WorkingFolder m_workingFolder;
    std::unique_ptr<KvesimProcess> m_sim;
    std::unique_ptr<Ser2netProcess> m_server;
};

} // namespace

// read, write and dump through ports.dat's numbers, over both kinds of server.
TEST_F(NetworkPorts, KvectlReadsWritesAndDumpsOverBothKinds)
{
    ASSERT_EQ(control("pressure 187.5"), "ok");
    for (const char* port : {"COM5", "COM6"}) {
        SCOPED_TRACE(port);
        const CliRun read = kvectl({"--port", port, "read", "1152", "3"});
        EXPECT_EQ(read.code, 0) << read.err;
        EXPECT_EQ(read.out, "1152 19286 0x4B56\n1153 17714 0x4532\n1154 20 0x0014\n");

        // User registers take a bare write; 0xFFFF is a 0xFF data byte twice over.
        const CliRun write = kvectl({"--port", port, "write", "65528", "65535", "255", "4660"});
        EXPECT_EQ(write.code, 0) << write.err;
        EXPECT_EQ(control("get 65528 3"), "ok 65535 255 4660");
        ASSERT_EQ(control("set 65528 0 0 0"), "ok");

        const CliRun dump = kvectl({"--port", port, "dump"});
        EXPECT_EQ(dump.code, 0) << dump.err;
        EXPECT_NE(dump.out.find("[MEASUREMENT]"), std::string::npos);
        EXPECT_NE(dump.out.find("[ADC_CODES]"), std::string::npos);
        EXPECT_EQ(dump.out.find("error="), std::string::npos) << dump.out;
        // Both kinds share kvesim's one pty here; the next may only come once
        // the server has let go of it.
        ASSERT_TRUE(m_server->waitDeviceReleased());
    }
    // The entry itself works as --port too.
    const CliRun direct = kvectl({"--port", m_server->rfc2217Entry(), "read", "1154", "1"});
    EXPECT_EQ(direct.code, 0) << direct.err;
    EXPECT_EQ(direct.out, "1154 20 0x0014\n");
}

// Over RFC 2217 the rate asked reaches the device's line: kvesim answers only
// at its own. Over raw TCP the server's line stays as configured, and the
// rate asked only chooses the time-outs.
TEST_F(NetworkPorts, TheRateReachesTheLineOnlyOverRfc2217)
{
    {
        QFile dev(QStringLiteral("dev.dat"));
        ASSERT_TRUE(dev.open(QIODevice::WriteOnly));
        dev.write("[SETTINGS]\r\nTimeOut=200\r\nReask_val=1\r\n");
    }
    const CliRun slow = kvectl({"--port", "COM6", "--baud", "9600", "read", "1154", "1"});
    EXPECT_EQ(slow.code, 1);
    EXPECT_NE(slow.err.find("Ответа не было."), std::string::npos) << slow.err;
    ASSERT_TRUE(m_server->waitDeviceReleased());
    const CliRun rawSlow = kvectl({"--port", "COM5", "--baud", "9600", "read", "1154", "1"});
    EXPECT_EQ(rawSlow.code, 0) << rawSlow.err;

    // The device moves to 9600; the server follows the tool. The parity
    // asked is set too, as the server's acknowledgement confirms (the port
    // does not open otherwise); kvesim cannot see it on its pty.
    ASSERT_EQ(control("set 1033 6"), "ok");
    ASSERT_TRUE(m_server->waitDeviceReleased());
    const CliRun moved = kvectl({"--port", "COM6", "--baud", "9600", "--parity", "even", "read", "1154", "1"});
    EXPECT_EQ(moved.code, 0) << moved.err;
    EXPECT_EQ(moved.out, "1154 20 0x0014\n");
    ASSERT_TRUE(m_server->waitDeviceReleased());
    const CliRun rawNow = kvectl({"--port", "COM5", "--baud", "9600", "read", "1154", "1"});
    EXPECT_EQ(rawNow.code, 1); // the server still runs its line at 19200
}

// Behind a raw TCP server kvectl cannot follow the device to another rate:
// such a restore is refused before anything is written (it once stranded the
// device at a rate nobody could reach). An address change goes through, and
// kvectl follows it; --force writes the rate and skips the read-back.
TEST_F(NetworkPorts, RawTcpRestoreRefusesARateChangeButFollowsAnAddress)
{
    const auto writes = [&] {
        const std::string stats = control("stats");
        const size_t at = stats.find(" write=");
        return at == std::string::npos ? -1 : std::stoi(stats.substr(at + 7));
    };
    const CliRun saved = kvectl({"--port", "COM5", "dump", "-o", "saved.ini"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    const auto variant = [&](const char* name, const QByteArray& line, const QByteArray& replacement) {
        QByteArray text = readAll(QDir::current().filePath(QStringLiteral("saved.ini")));
        ASSERT_TRUE(text.contains("\r\n" + line + "\r\n"));
        text.replace("\r\n" + line + "\r\n", "\r\n" + replacement + "\r\n");
        QFile file(QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    variant("rate.ini", "ser_spd_new=7", "ser_spd_new=6");
    variant("address.ini", "Net_num_new=1", "Net_num_new=5");

    const int before = writes();
    const CliRun refused = kvectl({"--port", "COM5", "restore", "rate.ini", "--link"});
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_NE(refused.err.find("raw TCP server"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("9600 baud"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("nothing was written"), std::string::npos) << refused.err;
    EXPECT_EQ(writes(), before);
    EXPECT_EQ(control("get 1032 3"), "ok 1 7 0");

    const CliRun moved = kvectl({"--port", "COM5", "restore", "address.ini", "--link"});
    EXPECT_EQ(moved.code, 0) << moved.err << moved.out;
    EXPECT_NE(moved.out.find("restored and read back"), std::string::npos) << moved.out;
    EXPECT_EQ(control("get 1032 3"), "ok 5 7 0");

    const CliRun forced = kvectl({"--port", "COM5", "--address", "5", "restore", "rate.ini", "--link", "--force"});
    EXPECT_EQ(forced.code, 0) << forced.err << forced.out;
    EXPECT_NE(forced.out.find("not read back"), std::string::npos) << forced.out;
    EXPECT_EQ(control("get 1032 3"), "ok 1 6 0");
}

// The server stops in the middle of a read and comes back: the exchange
// reports the lost server by name, and the next one goes through on the same
// port object, reopened by the keeper, without a restart.
TEST_F(NetworkPorts, ServerStoppedMidReadAndRestored)
{
    for (const bool rfc2217 : {false, true}) {
        SCOPED_TRACE(rfc2217 ? "rfc2217" : "tcp");
        const std::string entry = rfc2217 ? m_server->rfc2217Entry() : m_server->rawEntry();
        LinkSettings settings;
        AnySerialPort port;
        InstantWaiter waiter;
        ExchangeLog log;
        ModbusMaster master(port, settings, waiter, log);
        PortKeeper keeper(port, settings, [&] {
            return PortIdentity{QStringLiteral("COM5"), QString::fromStdString(entry)};
        });
        master.setPortKeeper(&keeper);
        ASSERT_TRUE(openPortPath(port, entry, settings.baudIndex, 8, 0, settings.timeOut, nullptr));

        uint16_t values[3] = {};
        uint16_t exception = 0;
        ASSERT_EQ(master.ReadRegisters(1152, 3, values, exception), 0);

        // A slow answer, and the server stopped while it is awaited.
        ASSERT_EQ(control("set 1050 1500"), "ok");
        const std::string before = control("stats");
        std::thread stopper([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (control("stats") == before && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_server->stop();
        });
        // The second attempt comes once the server is down for good.
        waiter.atWait = [&] { stopper.join(); };
        const auto status = master.ReadRegisters(1152, 3, values, exception);
        waiter.atWait = nullptr;
        if (stopper.joinable())
            stopper.join();
        EXPECT_TRUE(status & kPortGone) << std::hex << status;
        EXPECT_FALSE(port.isOpen());
        const PortIdentity identity = keeper.identity();
        EXPECT_TRUE(identity.reason.contains(QStringLiteral("узел 127.0.0.1, порт "))) << identity.reason.toStdString();

        ASSERT_EQ(control("set 1050 0"), "ok");
        ASSERT_TRUE(m_server->start()) << m_server->log();
        std::fill(std::begin(values), std::end(values), 0);
        const auto again = master.ReadRegisters(1152, 3, values, exception);
        EXPECT_TRUE(readSucceeded(again, exception)) << std::hex << again;
        EXPECT_EQ(values[0], 0x4B56);
        EXPECT_EQ(values[2], 0x0014);
        EXPECT_TRUE(keeper.identity().reason.isEmpty());
        port.close();
        ASSERT_TRUE(m_server->waitDeviceReleased());
    }
}
