// SPDX-License-Identifier: MIT
// kvectl get, set and names against kvesim: values written by name land in
// the registers the device holds and read back the same; refusals send
// nothing; a device that refuses the write is reported and locked again; an
// address list reads every device, a silent one included; every JSON
// document matches its schema.
#include "support/json_schema.h"
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"
#include "support/working_folder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

using namespace kve;
using namespace kve::test;

namespace {

std::string statOf(KvesimProcess& sim, const std::string& name)
{
    const std::string stats = sim.control("stats");
    const size_t at = stats.find(' ' + name + '=');
    return at == std::string::npos ? "?"
                                   : stats.substr(at + name.size() + 2, stats.find(' ', at + 1) - at - name.size() - 2);
}

std::string schemaErrorsOf(const std::string& out, const char* schema)
{
    return schemaErrors(QByteArray::fromStdString(out), QString::fromLatin1(schema));
}

class KvectlNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ready()) << sim.pty();
        ASSERT_TRUE(dir.isValid());
        // One quick attempt: address 2 is nobody.
        QFile f(dir.filePath("dev.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SETTINGS]\r\nReask_val=1\r\nTimeOut=100\r\n");
    }

    CliRun kv(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--port", sim.pty()});
        return kvectl(args);
    }

    KvesimProcess sim{KVESIM_PATH,
                      {"--device", "address=1,baud=19200,parity=none", "--device", "address=3,baud=19200,parity=none"}};
    QTemporaryDir dir;
    WorkingFolder cwd{dir.path()};
};

} // namespace

// Each value set, then read by get, and the registers the device holds
// compared with the words written down here.
TEST_F(KvectlNames, SetThenGetRoundTripsThroughTheDeviceRegisters)
{
    const struct
    {
        const char* assignment;
        const char* got; // get's line
        const char* registers;
        const char* held; // kvesim's answer for them
    } rows[] = {
        {"sensor.unit=#4", "sensor.unit=кгс/см2 (атм тех)", "1280 1", "ok 4"},
        {"sensor.ns=7.5", "sensor.ns=7.5 с", "1287 1", "ok 75"},
        {"sensor.nulcutoff=1.5", "sensor.nulcutoff=1.50 %", "1292 1", "ok 983"},
        {"sensor.point=3", "sensor.point=3", "1574 1", "ok 3"},
        // "Привет" in Windows-1251, filled with blanks.
        {"sensor.user_text=Привет", "sensor.user_text=Привет", "1038 8",
         "ok 53232 59618 58866 8224 8224 8224 8224 8224"},
        {"trim.shift_usr=1.25", "trim.shift_usr=1.25 кПа", "1568 2", "ok 16288 0"},
        {"trim.diap_usr=1.01", "trim.diap_usr=1.01", "1572 2", "ok 16257 18350"},
        {"adc.gain=16", "adc.gain=16", "1332 1", "ok 4"},
        {"adc.max=0xFFFFFF", "adc.max=16777215", "1328 2", "ok 255 65535"},
        {"adc.xepwr=1", "adc.xepwr=0x0001", "1285 1", "ok 1"},
        {"poly.xhchk=0x0001", "poly.xhchk=0x0001", "1286 1", "ok 1"},
        {"metran.mcl=ТС", "metran.mcl=ТС", "1548 1", "ok 3"},
        {"metran.mprecis=0.29", "metran.mprecis=0.29 %", "1550 1", "ok 29"},
        {"user.reg3=0xBEEF", "user.reg3=0xBEEF", "65531 1", "ok 48879"},
        {"link.reply_delay=20 мс", "link.reply_delay=20 мс", "1050 1", "ok 20"},
        {"link.byte_order=3 2 1 0", "link.byte_order=3 2 1 0", "1302 1", "ok 3"},
    };
    // One run writes them all, each group once, the link last.
    std::vector<std::string> set{"set"};
    std::vector<std::string> get{"get"};
    std::string lines;
    for (const auto& row : rows) {
        const std::string assignment = row.assignment;
        set.push_back(assignment);
        get.push_back(assignment.substr(0, assignment.find('=')));
        lines += std::string(row.got) + '\n';
    }
    const CliRun written = kv(set);
    ASSERT_EQ(written.code, 0) << written.out << written.err;
    EXPECT_EQ(written.out.substr(0, written.out.find("sensor.unit=")),
              "written [SENSOR]\nwritten [SHIFT]\nwritten [RANGE]\nwritten [HEAD_CHECK]\nwritten [ADC]\n"
              "written [METRAN]\nwritten [USER_REGISTERS]\nwritten [EXCHANGE]\n"
              "the device now answers at address 1, 19200 baud, parity none\n"
              "dev.dat unchanged: this run's link came from the command line\n");
    EXPECT_EQ(written.out.substr(written.out.find("sensor.unit=")), lines + "written and read back\n");
    for (const auto& row : rows)
        EXPECT_EQ(sim.control("get " + std::string(row.registers)), row.held) << row.assignment;
    const CliRun got = kv(get);
    EXPECT_EQ(got.code, 0) << got.err;
    EXPECT_EQ(got.out, lines);
}

// A new address moves the device; kvectl follows it to read back.
TEST_F(KvectlNames, SetLinkAddressFollowsTheDevice)
{
    const CliRun moved = kv({"--address", "3", "set", "link.address=9"});
    ASSERT_EQ(moved.code, 0) << moved.out << moved.err;
    EXPECT_NE(moved.out.find("the device now answers at address 9"), std::string::npos) << moved.out;
    EXPECT_NE(moved.out.find("link.address=9\nwritten and read back"), std::string::npos) << moved.out;
    EXPECT_EQ(kv({"--address", "9", "get", "link.address"}).out, "link.address=9\n");
    EXPECT_EQ(kv({"--address", "3", "get", "link.address"}).code, 1);
}

// Refused before the port is opened: kvesim receives nothing. The user zero
// needs the sensor range and is refused after the reads, before any write.
TEST_F(KvectlNames, RefusalsSendNothing)
{
    const struct
    {
        std::vector<std::string> args;
        const char* reason;
    } rows[] = {
        {{"set", "sensor.unit=13"}, "sensor.unit: «13» нет в списке"},
        {{"set", "sensor.ns=1e39"}, "sensor.ns: «1e39» не число."},
        {{"set", "sensor.ns=101"}, "sensor.ns: допустимо от 0 до 100 с."},
        {{"set", "link.address=248"}, "link.address: допустимо от 1 до 247."},
        {{"set", "sensor.user_text=0123456789abcdefg"}, "не более 16 символов, а введено 17"},
        {{"set", "sensor.user_text=€ ok, Ω not"}, "символ «Ω» нельзя записать в кодировке Windows-1251"},
        {{"set", "identity.serial=1"}, "identity.serial: только для чтения."},
        {{"set", "measure.value=1"}, "measure.value: только для чтения."},
        {{"set", "sensor.colour=red"}, "no such name: sensor.colour"},
        {{"set", "sensor.unit=кПа", "sensor.unit=МПа"}, "sensor.unit given twice"},
        {{"set", "sensor.unit"}, "NAME=VALUE expected"},
        {{"get", "sensor.colour"}, "no such name: sensor.colour"},
        {{"get"}, "NAME... expected"},
    };
    for (const auto& row : rows) {
        const CliRun r = kv(row.args);
        EXPECT_EQ(r.code, 2) << row.args.back();
        EXPECT_NE(r.err.find(row.reason), std::string::npos) << r.err;
    }
    EXPECT_EQ(statOf(sim, "received"), "0");

    const CliRun far = kv({"set", "trim.shift_usr=1e6"});
    EXPECT_EQ(far.code, 2);
    EXPECT_NE(far.err.find("Данные пользовательского смещения выходят за допустимый диапазон"), std::string::npos)
        << far.err;
    EXPECT_EQ(statOf(sim, "write"), "0");
    EXPECT_EQ(sim.control("get 1568 2"), "ok 0 0");
}

// guard.dat with an unlock word the device does not take: the device stays
// locked and refuses the protected write; set says so, sends the lock all
// the same, and the device holds its old value, still locked.
TEST_F(KvectlNames, ALockedDeviceRefusingTheWriteIsReportedAndStaysLocked)
{
    {
        QFile f(dir.filePath("guard.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[GUARD]\r\nUnlockWord=0x1234\r\n");
    }
    const CliRun r = kv({"--log", "exchange.log", "set", "sensor.ns=9"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.err.find("[SENSOR] not written; the device is locked again"), std::string::npos) << r.err;
    EXPECT_EQ(sim.control("get 1287 1"), "ok 0");
    // The lock was the last thing written: USERLOCK back to zeros.
    QFile log(dir.filePath("exchange.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    const qsizetype refused = text.lastIndexOf("unit, XNUL, XBND");
    EXPECT_GT(refused, 0);
    EXPECT_GT(text.lastIndexOf("USERLOCK."), refused);
    // Without the unlock the device still refuses it.
    EXPECT_EQ(kv({"write", "1287", "9"}).code, 1);
    EXPECT_EQ(sim.control("get 1287 1"), "ok 0");
}

TEST_F(KvectlNames, AddressListReadsEveryDeviceAndReportsTheSilentOne)
{
    ASSERT_EQ(sim.control("device 3").rfind("ok", 0), 0u);
    ASSERT_EQ(sim.control("set 1280 6"), "ok");
    const CliRun r = kv({"--address", "3,2,1", "get", "sensor.unit", "link.address"});
    EXPECT_EQ(r.code, 1);
    std::istringstream lines(r.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), 5u) << r.out;
    EXPECT_EQ(got[0], "3 sensor.unit=бар");
    EXPECT_EQ(got[1], "3 link.address=3");
    EXPECT_EQ(got[2].substr(0, 2), "2 ");
    EXPECT_EQ(got[3], "1 sensor.unit=кПа");
    EXPECT_EQ(got[4], "1 link.address=1");

    const CliRun json = kv({"--json", "--address", "1-3", "get", "sensor.unit", "measure.value"});
    EXPECT_EQ(json.code, 1);
    EXPECT_EQ(schemaErrorsOf(json.out, "kvectl/get.schema.json"), "");
    for (const char* part : {"\"address\": 2", "\"nothing_received\"", "\"code\": 6", "\"unit\": \"кПа\""})
        EXPECT_NE(json.out.find(part), std::string::npos) << part << '\n' << json.out;
}

TEST_F(KvectlNames, JsonDocumentsMatchTheirSchemas)
{
    const struct
    {
        std::vector<std::string> args;
        const char* schema;
        int code;
        const char* part;
    } rows[] = {
        {{"get", "sensor.unit", "sensor.user_text", "trim.shift_usr", "sensor.xbnd", "identity.serial"},
         "kvectl/get.schema.json",
         0,
         "\"code\": 2"},
        {{"set", "sensor.unit=МПа", "user.reg1=0x10"}, "kvectl/set.schema.json", 0, "\"written\""},
        {{"set", "link.address=0"}, "kvectl/set.schema.json", 2, "link.address: допустимо от 1 до 247."},
        {{"get", "nope.nope"}, "kvectl/get.schema.json", 2, "no such name"},
        {{"names"}, "kvectl/names.schema.json", 0, "\"name\": \"trim.shift_usr\""},
        {{"--address", "2", "get", "sensor.unit"}, "kvectl/get.schema.json", 1, "\"nothing_received\""},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = row.args;
        args.push_back("--json");
        const CliRun r = kv(args);
        EXPECT_EQ(r.code, row.code) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(schemaErrorsOf(r.out, row.schema), "") << row.args.front();
        EXPECT_NE(r.out.find(row.part), std::string::npos) << row.part << '\n' << r.out;
    }
}

// names needs no device: it runs with no port at all.
TEST(KvectlNamesList, EveryNameWithoutAPort)
{
    WorkingFolder cwd;
    const CliRun r = kvectl({"names", "--port", "/nonexistent/tty"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("sensor.unit"), std::string::npos);
    EXPECT_NE(r.out.find("trim.shift_usr         float   rw  within 30 % of the sensor range  (кПа)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("identity.serial        number  ro"), std::string::npos) << r.out;
}
