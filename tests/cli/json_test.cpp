// SPDX-License-Identifier: MIT
// kvectl --json against a kvesim line of three devices (1, 3 and 5): every
// command's document checked against its schema by an independent validator,
// for a success and for the failures a script meets (a silent device, an
// exception, a bad file); the address lists of read and dump with one device
// silent; and measure's full precision and --digits.
#include "support/json_schema.h"
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"
#include "support/working_folder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <streambuf>

using namespace kve;
using namespace kve::test;

namespace {

// Returns an empty object when the text is not a JSON object. Because of that, a failed parse of a
// watch line shows up as a wrong "ok" value, not as a crash.
QJsonObject parsed(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Splits on newlines. A trailing newline adds no empty last entry, so a CSV header and one row
// count as 2, and three watch readings plus their summary count as 4.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// "" when the run's stdout is valid for kvectl/COMMAND.schema.json.
std::string invalid(const CliRun& r, const char* command, bool oneLine = false)
{
    // The name is built from the command, so "read" is checked against kvectl/read.schema.json.
    // oneLine is true only for measure --watch, whose stdout holds one document per line.
    return schemaErrors(QByteArray::fromStdString(r.out), QStringLiteral("kvectl/%1.schema.json").arg(command),
                        oneLine);
}

// Standard input whose every line first sets kvesim's pressure, at the moment
// kvectl check asks for the reference.
class ApplyingInput : public std::streambuf
{
public:
    // Keeps a reference to the simulator, so the fixture's sim must outlive this stream, as it
    // does inside check().
    ApplyingInput(KvesimProcess& sim, std::vector<double> kpa) : m_sim(sim), m_kpa(std::move(kpa)) {}

protected:
    // Runs each time kvectl's stdin needs more characters. It first sets the next pressure in
    // kvesim, then hands over one line "-\n". If the list is used up, or kvesim does not answer
    // "ok", it returns eof, and check then sees its input end.
    int_type underflow() override
    {
        if (m_next >= m_kpa.size() || m_sim.control("pressure " + std::to_string(m_kpa[m_next++])) != "ok")
            return traits_type::eof();
        m_buffer = "-\n";
        // Lets the stream consume both characters of the line before asking again. So exactly one
        // pressure is applied per line read.
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + m_buffer.size());
        // Returns the first character without consuming it, as underflow must.
        return traits_type::to_int_type(m_buffer[0]);
    }

private:
    KvesimProcess& m_sim;
    std::vector<double> m_kpa;
    // Index of the next pressure to apply. It only grows, so each value is used once.
    size_t m_next = 0;
    // Holds the characters the get area points into, so it must live as long as the stream reads
    // from it.
    std::string m_buffer;
};

// Each test gets a fresh kvesim with devices at addresses 1, 3 and 5, all at 19200 with no parity,
// and its own temporary folder as the working folder.
class KvectlJson : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Prints the pty path on failure, so a simulator that did not come up can be told apart
        // from a test failure.
        ASSERT_TRUE(sim.ready()) << sim.pty();
        ASSERT_TRUE(dir.isValid());
        // One quick attempt: a silent device costs a fraction of a second.
        QFile f(dir.filePath("dev.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SETTINGS]\r\nReask_val=1\r\nTimeOut=100\r\n");
    }

    // The device at address for the control commands that follow.
    void select(int address) { ASSERT_EQ(sim.control("device " + std::to_string(address)).rfind("ok", 0), 0u); }

    // Adds the simulator's port in front of the arguments, so options and the command given by the
    // test follow it.
    CliRun run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--port", sim.pty()});
        return kvectl(args);
    }

    // Runs kvectl in-process through cli::runKvectl instead of the kvectl helper. This lets stdin
    // be an ApplyingInput, which feeds kvesim one pressure per reference line. Each point takes
    // two readings with no period between them.
    CliRun check(std::vector<double> kpa, std::vector<std::string> options)
    {
        ApplyingInput input(sim, std::move(kpa));
        std::istream in(&input);
        std::vector<std::string> args{"--port", sim.pty(), "--json", "check", "--readings", "2", "--period", "0"};
        args.insert(args.end(), options.begin(), options.end());
        std::ostringstream out;
        std::ostringstream err;
        // The exit code and both captured streams are returned in the same shape that run() gives.
        const int code = cli::runKvectl(args, in, out, err);
        return {code, out.str(), err.str()};
    }

    // Declared before dir and cwd, so the simulator is started before the folder is made and
    // entered.
    KvesimProcess sim{KVESIM_PATH,
                      {"--device", "address=1,baud=19200,parity=none", "--device", "address=3,baud=19200,parity=none",
                       "--device", "address=5,baud=19200,parity=none"}};
    QTemporaryDir dir;
    // Makes relative output names such as line.ini, saved.ini and inv land in dir, where the tests
    // look for them.
    WorkingFolder cwd{dir.path()};
};

} // namespace

TEST_F(KvectlJson, ReadAndDumpAnAddressListWithOneDeviceSilent)
{
    // Fault commands act on the selected device, so only address 3 goes silent while 1 and 5 keep
    // answering.
    select(3);
    ASSERT_EQ(sim.control("fault noanswer"), "ok");

    // Text: each device under its address line, the silent one reported, the rest read.
    const CliRun text = run({"--address", "1,3,5", "read", "1152", "2"});
    // One silent device in the list is enough for exit 1, even though the other two were read.
    EXPECT_EQ(text.code, 1);
    EXPECT_EQ(text.out, "address 1\n1152 19286 0x4B56\n1153 17714 0x4532\naddress 3\n"
                        "address 5\n1152 19286 0x4B56\n1153 17714 0x4532\n");
    EXPECT_NE(text.err.find("address 3: "), std::string::npos) << text.err;
    EXPECT_NE(text.err.find("Ответа не было."), std::string::npos) << text.err;

    // The list is given out of order on purpose: the devices array must keep the order typed (5,
    // 3, 1), not sort it.
    const CliRun read = run({"--json", "--address", "5,3,1", "read", "1152", "3"});
    EXPECT_EQ(read.code, 1);
    EXPECT_EQ(invalid(read, "read"), "");
    const QJsonArray devices = parsed(read.out).value("devices").toArray();
    ASSERT_EQ(devices.size(), 3) << read.out;
    const int order[] = {5, 3, 1};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject d = devices[i].toObject();
        EXPECT_EQ(d.value("address").toInt(), order[i]);
        EXPECT_EQ(d.value("ok").toBool(), order[i] != 3);
    }
    // Index 2 is register 1154, the third one read from address 5.
    EXPECT_EQ(devices[0].toObject().value("registers").toArray()[2].toObject().value("value").toInt(), 0x0014);
    // devices[1] is address 3, the silent one, so its error carries the nothing_received bit.
    EXPECT_TRUE(devices[1].toObject().value("error").toObject().value("bits").toArray().contains("nothing_received"));

    // dump -o with a list: a file per device, none for the silent one.
    const CliRun files = run({"--address", "1,3,5", "dump", "-o", "line.ini"});
    EXPECT_EQ(files.code, 1);
    EXPECT_EQ(files.out, "");
    EXPECT_TRUE(QFile::exists(dir.filePath("line_1.ini")));
    EXPECT_FALSE(QFile::exists(dir.filePath("line_3.ini")));
    EXPECT_TRUE(QFile::exists(dir.filePath("line_5.ini")));
    EXPECT_FALSE(QFile::exists(dir.filePath("line.ini")));
    EXPECT_NE(files.err.find("address 3: "), std::string::npos) << files.err;

    const CliRun dump = run({"--json", "--address", "3,5", "dump"});
    EXPECT_EQ(dump.code, 1);
    EXPECT_EQ(invalid(dump, "dump"), "");
    const QJsonArray dumped = parsed(dump.out).value("devices").toArray();
    ASSERT_EQ(dumped.size(), 2) << dump.out;
    // dumped[0] is address 3, still silent, so it has ok false and an error instead of sections.
    EXPECT_FALSE(dumped[0].toObject().value("ok").toBool());
    EXPECT_TRUE(dumped[0].toObject().contains("error"));
    const QJsonObject five = dumped[1].toObject();
    EXPECT_TRUE(five.value("ok").toBool());
    EXPECT_EQ(five.value("sections").toObject().value("EXCHANGE").toObject().value("Net_num_new").toString(), "5");

    // On stdout each dump follows its address line.
    sim.control("fault clear");
    const CliRun both = run({"--address", "1,5", "dump"});
    EXPECT_EQ(both.code, 0) << both.err;
    // The whole stdout must begin with the first address line, directly followed by that device's
    // dump.
    EXPECT_EQ(both.out.rfind("address 1\n[DUMP]\n", 0), 0u);
    EXPECT_NE(both.out.find("\naddress 5\n[DUMP]\n"), std::string::npos);
}

TEST_F(KvectlJson, WriteReadDumpDiffAndRestore)
{
    // A user register: written without an unlock.
    const CliRun written = run({"--json", "write", "65528", "7"});
    EXPECT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(invalid(written, "write"), "");
    EXPECT_EQ(parsed(written.out).value("count").toInt(), 1);

    // Makes the device refuse the next write with exception 2, and the document's error.exception
    // must carry that code.
    ASSERT_EQ(sim.control("fault exception=2 1"), "ok");
    const CliRun refused = run({"--json", "write", "65528", "8"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(invalid(refused, "write"), "");
    EXPECT_EQ(parsed(refused.out).value("error").toObject().value("exception").toInt(), 2);

    // The dump's values as it writes them, its device texts decoded to UTF-8.
    const CliRun dump = run({"--json", "dump"});
    EXPECT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(invalid(dump, "dump"), "");
    const QJsonObject sections = parsed(dump.out).value("sections").toObject();
    EXPECT_EQ(sections.value("IDENTITY").toObject().value("word1152").toString(), "0x4B56");
    EXPECT_EQ(sections.value("SENSOR").toObject().value("unit_text").toString(), QStringLiteral("кПа"));
    EXPECT_EQ(sections.value("DUMP").toObject().value("format").toString(), "1");

    // This saved file is the reference for the diff, restore and failure runs that follow.
    ASSERT_EQ(run({"dump", "-o", "saved.ini"}).code, 0);
    const CliRun same = run({"--json", "diff", "saved.ini"});
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(invalid(same, "diff"), "");
    // The user text changed behind the file's back: "AB" and blanks.
    ASSERT_EQ(sim.control("set 1038 0x4142 0x2020 0x2020 0x2020 0x2020 0x2020 0x2020 0x2020"), "ok");
    const CliRun differs = run({"--json", "diff", "saved.ini"});
    EXPECT_EQ(differs.code, 1);
    EXPECT_EQ(invalid(differs, "diff"), "");
    // The single difference names the section and key, the file's value and the device's value.
    EXPECT_EQ(
        parsed(differs.out).value("differences").toArray(),
        (QJsonArray{QJsonObject{{"section", "SENSOR"}, {"key", "usr_txt"}, {"file", "kvesim"}, {"device", "AB"}}}));

    // A dry run writes nothing, yet it still lists the one change a real restore would make.
    const CliRun dry = run({"--json", "restore", "saved.ini", "--dry-run"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(invalid(dry, "restore"), "");
    EXPECT_TRUE(parsed(dry.out).value("dry_run").toBool());
    EXPECT_EQ(parsed(dry.out).value("written").toArray(), QJsonArray());
    EXPECT_EQ(parsed(dry.out).value("changes").toArray().size(), 1) << dry.out;

    const CliRun restored = run({"--json", "restore", "saved.ini"});
    EXPECT_EQ(restored.code, 0) << restored.err;
    EXPECT_EQ(invalid(restored, "restore"), "");
    const QJsonObject r = parsed(restored.out);
    // Only the SENSOR section needed writing. It was read back, and no differences remain.
    EXPECT_EQ(r.value("written").toArray(), QJsonArray{QStringLiteral("SENSOR")});
    EXPECT_TRUE(r.value("read_back").toBool());
    EXPECT_EQ(r.value("remaining").toArray(), QJsonArray());

    // A bad file and a silent device.
    QFile bad(dir.filePath("bad.ini"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // An INI with one section and key, used to check how diff and restore report a file they
    // reject.
    bad.write("[SENSOR]\r\nusr_txt=x\r\n");
    bad.close();
    for (const char* command : {"diff", "restore"}) {
        const CliRun r = run({"--json", command, "bad.ini"});
        // In --json mode the refusal exits 2, stays off stderr, and still produces a valid
        // document whose message mentions the format.
        EXPECT_EQ(r.code, 2) << command;
        EXPECT_EQ(r.err, "") << command;
        EXPECT_EQ(invalid(r, command), "") << command;
        EXPECT_TRUE(parsed(r.out).value("error").toObject().value("message").toString().contains("format")) << r.out;
    }
    ASSERT_EQ(sim.control("fault noanswer"), "ok");
    for (const char* command : {"dump", "diff", "restore"}) {
        // dump reads the device alone, so it alone takes no file argument.
        const CliRun r = command == std::string("dump") ? run({"--json", "dump"})
                                                        : run({"--json", command, "saved.ini"});
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_EQ(invalid(r, command), "") << command;
        EXPECT_TRUE(parsed(r.out).value("error").toObject().value("bits").toArray().contains("nothing_received"))
            << r.out;
    }
    const CliRun silentRead = run({"--json", "read", "0", "1"});
    EXPECT_EQ(silentRead.code, 1);
    EXPECT_EQ(invalid(silentRead, "read"), "");
}

// 123.456789 kPa is the float 123.456787109375: four decimals show 123.4568,
// the shortest text that reads back to the float is 123.45679.
TEST_F(KvectlJson, MeasureAtFullPrecisionAndWithDigits)
{
    // The temperature is set to 21.25 so that the CSV and JSON checks below can find it exactly.
    ASSERT_EQ(sim.control("pressure 123.456789"), "ok");
    ASSERT_EQ(sim.control("temperature 21.25"), "ok");
    const struct
    {
        const char* digits;
        const char* value;
    } rows[] = {{nullptr, "123.4568 кПа; "}, {"0", "123 кПа; "}, {"2", "123.46 кПа; "}, {"7", "123.4567871 кПа; "}};
    for (const auto& row : rows) {
        std::vector<std::string> args{"measure"};
        if (row.digits)
            args.insert(args.end(), {"--digits", row.digits});
        const CliRun r = run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.rfind(row.value, 0), 0u) << r.out;
    }
    // 8, a negative value and a non-number are each refused as bad arguments, and the message
    // names --digits.
    for (const char* digits : {"8", "-1", "x"}) {
        const CliRun r = run({"measure", "--digits", digits});
        EXPECT_EQ(r.code, 2) << digits;
        EXPECT_NE(r.err.find("--digits"), std::string::npos) << r.err;
    }

    // CSV in full, with its point whatever the locale.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // This locale writes decimals with a comma. The CSV and JSON below must still use a point.
    std::setlocale(LC_ALL, "ru_RU.UTF-8");
    const CliRun csv = run({"measure", "--csv", "--digits", "1"});
    const CliRun once = run({"--json", "measure"});
    std::setlocale(LC_ALL, old.c_str());
    ASSERT_EQ(csv.code, 0) << csv.err;
    const std::vector<std::string> l = lines(csv.out);
    ASSERT_EQ(l.size(), 2u) << csv.out;
    // --digits 1 does not shorten the CSV value: it stays at the shortest round-trip text,
    // 123.45679.
    EXPECT_NE(l[1].find(",123.45679,кПа,"), std::string::npos) << l[1];
    EXPECT_NE(l[1].find(",21.25,0x0000,"), std::string::npos) << l[1];

    ASSERT_EQ(once.code, 0) << once.err;
    EXPECT_EQ(invalid(once, "measure"), "");
    // The raw text is searched because parsing back to a double would hide how many digits were
    // printed.
    EXPECT_NE(once.out.find("\"value\": 123.45679\n"), std::string::npos) << once.out;
    const QJsonObject m = parsed(once.out);
    EXPECT_EQ(m.value("unit").toString(), QStringLiteral("кПа"));
    EXPECT_EQ(m.value("unit_code").toInt(), 2);
    EXPECT_EQ(m.value("temperature").toDouble(), 21.25);
    EXPECT_EQ(m.value("state").toString(), QStringLiteral("Нормальное измерение"));

    // A watch: a line per reading, the failed one with its error, then the end.
    ASSERT_EQ(sim.control("fault noanswer 1"), "ok");
    const CliRun watch = run({"--json", "measure", "--watch", "0.1", "-n", "3"});
    EXPECT_EQ(watch.code, 1);
    EXPECT_EQ(invalid(watch, "measure", true), "");
    const std::vector<std::string> w = lines(watch.out);
    // Three reading lines and one closing summary line.
    ASSERT_EQ(w.size(), 4u) << watch.out;
    EXPECT_FALSE(parsed(w[0]).value("ok").toBool());
    EXPECT_TRUE(parsed(w[0]).contains("time"));
    EXPECT_TRUE(parsed(w[1]).value("ok").toBool());
    EXPECT_EQ(parsed(w[3]),
              (QJsonObject{{"command", "measure"}, {"ok", false}, {"exit", 1}, {"readings", 3}, {"failed", 1}}));

    // A list read once: one document, a device per entry.
    select(3);
    ASSERT_EQ(sim.control("fault noanswer"), "ok");
    const CliRun list = run({"--json", "--address", "1,3", "measure"});
    EXPECT_EQ(list.code, 1);
    EXPECT_EQ(invalid(list, "measure"), "");
    const QJsonArray devices = parsed(list.out).value("devices").toArray();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_TRUE(devices[0].toObject().value("ok").toBool());
    EXPECT_FALSE(devices[1].toObject().value("ok").toBool());
}

TEST_F(KvectlJson, ScanInventoryAndCheck)
{
    // The range 1..3 holds simulated devices only at 1 and 3, so exactly those two are found.
    const CliRun scan = run(
        {"--json", "scan", "--bauds", "19200", "--parities", "none", "--from", "1", "--to", "3", "--fast"});
    EXPECT_EQ(scan.code, 0) << scan.err;
    EXPECT_EQ(invalid(scan, "scan"), "");
    EXPECT_EQ(parsed(scan.out).value("devices").toArray(),
              (QJsonArray{QJsonObject{{"baud", 19200}, {"parity", "none"}, {"address", 1}},
                          QJsonObject{{"baud", 19200}, {"parity", "none"}, {"address", 3}}}));
    // No device in 6..7, which exits 1 with an empty devices array.
    const CliRun none = run(
        {"--json", "scan", "--bauds", "19200", "--parities", "none", "--from", "6", "--to", "7", "--fast"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(invalid(none, "scan"), "");
    EXPECT_EQ(parsed(none.out).value("devices").toArray(), QJsonArray());

    const CliRun inventory = run({"--json", "inventory", "--output", "inv", "--bauds", "19200", "--parities", "none",
                                  "--from", "5", "--to", "5", "--fast"});
    EXPECT_EQ(inventory.code, 0) << inventory.err;
    EXPECT_EQ(invalid(inventory, "inventory"), "");
    const QJsonObject i = parsed(inventory.out);
    // The folder named in the document holds an inventory.json.
    EXPECT_TRUE(QFile::exists(i.value("folder").toString() + "/inventory.json")) << inventory.out;
    const QJsonObject device = i.value("devices").toArray().first().toObject();
    EXPECT_EQ(device.value("address").toInt(), 5);
    EXPECT_EQ(device.value("state").toString(), "identified");
    // 70000 is the serial kvesim reports for address 5.
    EXPECT_EQ(device.value("serial").toInt(), 70000);
    // A --previous that does not exist is a bad argument (exit 2), yet a valid inventory document
    // is still printed.
    const CliRun noPrevious = run({"--json", "inventory", "--output", "inv", "--previous", "nowhere"});
    EXPECT_EQ(noPrevious.code, 2);
    EXPECT_EQ(invalid(noPrevious, "inventory"), "");

    // kvesim reads true, so the check passes; an input that ends leaves it unfinished.
    const CliRun passed = check({0, 125, 250}, {"--points", "0 50 100"});
    EXPECT_EQ(passed.code, 0) << passed.err;
    EXPECT_EQ(invalid(passed, "check"), "");
    const QJsonObject c = parsed(passed.out);
    EXPECT_EQ(c.value("verdict").toString(), "pass");
    EXPECT_EQ(c.value("points").toArray().size(), 3);
    EXPECT_EQ(c.value("points").toArray()[1].toObject().value("nominal").toDouble(), 125.0);

    // Only the first point gets a line. Stdin then ends, check stops unfinished with exit 3, and
    // its message reports that the input ended.
    const CliRun ended = check({0}, {"--points", "0 50 100"});
    EXPECT_EQ(ended.code, 3);
    EXPECT_EQ(invalid(ended, "check"), "");
    const QJsonObject e = parsed(ended.out);
    EXPECT_FALSE(e.value("finished").toBool());
    EXPECT_TRUE(e.value("error").toObject().value("message").toString().contains("input ended")) << ended.out;
}
