// SPDX-License-Identifier: MIT
// kvectl dump against kvesim on a pty: every group, decoded, and a failing
// group reported in place while the rest is still read.
#include "cli/cli.h"
#include "cli/command.h"
#include "support/kvectl_run.h"
#include "view/device_dump.h"

#include "support/kvesim_process.h"
#include "support/link_test_support.h"
#include "support/working_folder.h"

#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/posix_serial_port.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <set>
#include <sstream>

#include <sys/stat.h>

using namespace kve;
using namespace kve::test;

namespace {

// The order every dump must list its groups in. The tests compare ParsedDump::order against it
// even when groups fail, so a failing group still prints its header in its place instead of being
// dropped.
const std::vector<std::string> kSections{
    "DUMP",        "IDENTITY", "MODEL",  "SERIAL_AND_DATE", "VERSIONS",    "EXCHANGE",   "WATCHDOG", "TIME_GAP",
    "INIT_MODE",   "SENSOR",   "SHIFT",  "RANGE",           "FLOAT_TYPE",  "HEAD_CHECK", "ADC",      "POLYNOMIAL",
    "LOAD_ERRORS", "CHECKSUM", "METRAN", "USER_REGISTERS",  "MEASUREMENT", "PROCESSING", "ADC_CODES"};

// The dump read back by hand: section names in order, and key=value per section.
struct ParsedDump
{
    // Headers in the order they appeared. A repeated header is pushed again, so a duplicated group
    // shows up as a mismatch against kSections.
    std::vector<std::string> order;
    // Keys by section. A key given twice in one section keeps its last value, because operator[]
    // assigns over the first.
    std::map<std::string, std::map<std::string, std::string>> values;
    // Lines that are neither a header nor a tight key=value: an empty line, "a = b", or a key
    // before any header. A clean dump leaves this empty.
    std::vector<std::string> badLines;

    // Returns a reference to a function-local static "<missing>" when the section or key is
    // absent. A failing EXPECT_EQ then prints a readable value instead of throwing, as map::at
    // would, and the reference stays valid after the call.
    const std::string& at(const std::string& section, const std::string& key) const
    {
        static const std::string missing = "<missing>";
        const auto s = values.find(section);
        if (s == values.end())
            return missing;
        const auto k = s->second.find(key);
        return k == s->second.end() ? missing : k->second;
    }
};

// A header needs at least one character between its brackets, so "[]" is a bad line. A value line
// needs a non-empty key with no blank on either side of the first '=' and a header seen before it.
// "key=" is accepted with an empty value. Example: "date=15.06.2024" under [SERIAL_AND_DATE] gives
// values["SERIAL_AND_DATE"]["date"] = "15.06.2024".
ParsedDump parse(const std::string& text)
{
    ParsedDump dump;
    std::istringstream in(text);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            dump.order.push_back(section);
        } else if (const size_t eq = line.find('='); eq != std::string::npos && eq > 0 && !section.empty()
                                                     && line[eq - 1] != ' '
                                                     && (eq + 1 == line.size() || line[eq + 1] != ' ')) {
            // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c".
            dump.values[section][line.substr(0, eq)] = line.substr(eq + 1);
        } else {
            // Empty lines land here too, so the dump text may not contain blank separator lines.
            dump.badLines.push_back(line);
        }
    }
    return dump;
}

// Whatever the process locale says, numbers keep their point.
class LocaleScope
{
public:
    // setlocale with nullptr only queries the current name. It is copied into a std::string
    // because the returned pointer may be overwritten by the next setlocale call. If the requested
    // locale is not installed, setlocale fails and the old one stays in force.
    explicit LocaleScope(const char* name) : m_old(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, name); }
    ~LocaleScope() { std::setlocale(LC_ALL, m_old.c_str()); }

private:
    std::string m_old;
};

// Runs under a locale whose decimal separator is a comma. Values such as the temperature must
// still come out as "21.25", and the same text must reach the settings file, apart from its
// timestamps.
TEST(KvectlDump, EveryGroupDecodedOnStdoutAndTheSameTextAsSettingsFile)
{
    KvesimProcess sim(KVESIM_PATH);
    ASSERT_TRUE(sim.ready());
    // Eight words written from register 65528. The table below expects them as USR_REG_HOLD0..7,
    // with 0x8000 shown as 32768 and 65535 as is, so the words are printed unsigned.
    ASSERT_EQ(sim.control("set 65528 1 2 3 4 5 6 0x8000 65535"), "ok");
    ASSERT_EQ(sim.control("temperature 21.25"), "ok");
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    // Any number formatted through the C locale from here on would read "21,25", which the TIZMF
    // and IZMTF rows would catch.
    LocaleScope locale("ru_RU.UTF-8");

    const CliRun r = kvectl({"--port", sim.pty(), "dump"});
    ASSERT_EQ(r.code, 0) << r.err;
    // A dump that reads every group writes nothing to stderr.
    EXPECT_EQ(r.err, "");
    const ParsedDump d = parse(r.out);
    EXPECT_EQ(d.order, kSections);
    // gtest streams the message only when the expectation fails, so front() is called only on a
    // non-empty vector.
    EXPECT_TRUE(d.badLines.empty()) << d.badLines.front();
    // No group carries an error key, so every group was read.
    for (const auto& [section, keys] : d.values)
        EXPECT_EQ(keys.count("error"), 0u) << section;

    struct Row
    {
        const char* section;
        const char* key;
        const char* value;
    };
    // Identity words appear as four hex digits, the date as dd.mm.yyyy, and the user registers in
    // decimal. A wrong decoding of any of these shows up under its own section/key in the failure
    // message.
    const Row rows[] = {
        {"DUMP", "format", "1"},
        {"DUMP", "serial", "70000"},
        {"IDENTITY", "word1152", "0x4B56"},
        {"IDENTITY", "word1153", "0x4532"},
        {"IDENTITY", "word1154", "0x0014"},
        {"MODEL", "model_new", "20"},
        {"SERIAL_AND_DATE", "fack_num_new", "70000"},
        {"SERIAL_AND_DATE", "date", "15.06.2024"},
        {"VERSIONS", "soft_new", "5"},
        {"EXCHANGE", "Net_num_new", "1"},
        {"EXCHANGE", "baud", "19200"},
        {"EXCHANGE", "parity", "none"},
        {"INIT_MODE", "INIT", "0"},
        {"SENSOR", "unit", "2"},
        {"SENSOR", "unit_text", "кПа"},
        {"SENSOR", "diap_max", "250"},
        {"SENSOR", "XBND", "0x0003"},
        {"SENSOR", "LINCUTOFF", "655"},
        {"SENSOR", "usr_txt", "kvesim"},
        {"SENSOR", "konstr_txt", "КВЕ 20 MB 0-250 кПа"},
        {"SENSOR", "sensor_number", "123456"},
        {"SENSOR", "accuracy_class", "0.1"},
        {"SENSOR", "point", "2"},
        {"RANGE", "DIAP_USR", "1"},
        {"FLOAT_TYPE", "order", "0 1 2 3"},
        {"ADC", "ADCMAX", "16777215"},
        {"POLYNOMIAL", "A1", "1"},
        {"POLYNOMIAL", "M1", "1"},
        {"POLYNOMIAL", "F9", "0"},
        {"POLYNOMIAL", "word1504", "0x0000"},
        {"METRAN", "mprecis", "25"},
        {"METRAN", "mdat", "kvesim"},
        {"USER_REGISTERS", "USR_REG_HOLD0", "1"},
        {"USER_REGISTERS", "USR_REG_HOLD6", "32768"},
        {"USER_REGISTERS", "USR_REG_HOLD7", "65535"},
        {"MEASUREMENT", "PIZMF", "100"},
        {"MEASUREMENT", "TIZMF", "21.25"},
        {"PROCESSING", "IZMPsenskpa", "100"},
        {"PROCESSING", "IZMTF", "21.25"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(d.at(row.section, row.key), row.value) << row.section << '/' << row.key;
    // The header says when, where and by what the file was made; in the
    // locale's digits nowhere.
    EXPECT_EQ(d.at("DUMP", "port"), sim.pty());
    // Date, time and version change from run to run, so only their shape is checked. The date
    // pattern accepts years 2000..2099, and the time pattern any hour from 00 to 29.
    for (const auto& [key, pattern] : {std::pair<const char*, const char*>{"date", "^20\\d\\d-[01]\\d-[0-3]\\d$"},
                                       {"time", "^[0-2]\\d:[0-5]\\d:[0-5]\\d$"},
                                       {"version", "^\\d+\\.\\d+\\.\\d+$"}})
        EXPECT_TRUE(
            QRegularExpression(QLatin1String(pattern)).match(QString::fromStdString(d.at("DUMP", key))).hasMatch())
            << key << '=' << d.at("DUMP", key);
    // The checksum group reads what the device reports, whatever it is.
    EXPECT_EQ(d.at("CHECKSUM", "checksum"), d.at("CHECKSUM", "pgmcsacnt1"));
    // rfind with position 0 tests for a prefix: the checksum is written in hex.
    EXPECT_EQ(d.at("CHECKSUM", "checksum").rfind("0x", 0), 0u);

    // -o: the same text as a settings file of the tool: Windows-1251, CR LF,
    // nothing on stdout.
    const CliRun toFile = kvectl({"dump", "--output", "device.ini", "--port", sim.pty()});
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    // With --output the text goes only to the file.
    EXPECT_EQ(toFile.out, "");
    // The expected bytes are the stdout text re-encoded to Windows-1251 with every LF turned into
    // CR LF.
    QByteArray expected = cp1251(QString::fromStdString(r.out));
    expected.replace("\n", "\r\n");
    QByteArray written = readAll(dir.filePath("device.ini"));
    // The unit text is stored as single-byte Windows-1251 characters, not as UTF-8, and its line
    // ends in CR LF.
    EXPECT_TRUE(written.contains("unit_text=\xEA\xCF\xE0\r\n"));
    // Apart from the moment each was read.
    const auto withoutMoment = [](const QByteArray& bytes) {
        // Latin-1 maps each byte to one character and back, so the Windows-1251 bytes survive the
        // regex unchanged. The pattern removes every date= and time= line, including the device's
        // date in SERIAL_AND_DATE, in both texts alike.
        return QString::fromLatin1(bytes)
            .remove(QRegularExpression(QStringLiteral("\r\n(date|time)=[^\r]*")))
            .toLatin1();
    };
    EXPECT_EQ(withoutMoment(written), withoutMoment(expected));
}

TEST(KvectlDump, AFailingGroupIsReportedInPlaceAndTheRestIsRead)
{
    KvesimProcess sim(KVESIM_PATH);
    ASSERT_TRUE(sim.ready());
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    {
        // One attempt per transaction, so one faulty answer fails its group.
        QFile f(dir.filePath("dev.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Without a TimeOut line, only the number of attempts is narrowed.
        f.write("[SETTINGS]\r\nReask_val=1\r\n");
    }
    // The next answer is exception 2: the first group's only transaction.
    ASSERT_EQ(sim.control("fault exception=2 1"), "ok");

    const CliRun r = kvectl({"--port", sim.pty(), "dump"});
    // A failed group makes the exit code 1 even though stdout still holds the whole dump.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("[IDENTITY]"), std::string::npos) << r.err;
    const ParsedDump d = parse(r.out);
    EXPECT_EQ(d.order, kSections);
    // The failed group holds only its error key, with no value read before the failure.
    ASSERT_EQ(d.values.at("IDENTITY").size(), 1u);
    // The text shown is the one for exception 2.
    EXPECT_EQ(d.at("IDENTITY", "error"), "Адрес данных выходит за допустимые границы.");
    for (const auto& [section, keys] : d.values) {
        if (section != "IDENTITY") {
            EXPECT_EQ(keys.count("error"), 0u) << section;
        }
    }
    // The next group and the last group are still read after the failure.
    EXPECT_EQ(d.at("MODEL", "model_new"), "20");
    EXPECT_EQ(d.at("ADC_CODES", "AERR"), "0x0000");
}

// Fails the transaction that reads from a given start register by arming a
// one-answer exception in kvesim just before it is sent: any group, at any
// step of its sequence, without counting transactions.
class FaultAtRegister final : public RegisterTransport
{
public:
    // Holds references only: the wrapped transport and the simulator must outlive this object.
    FaultAtRegister(RegisterTransport& inner, KvesimProcess& sim, std::set<uint16_t> starts)
        : m_inner(inner), m_sim(sim), m_starts(std::move(starts))
    {
    }
    // Matching is on the first register of the request only. A read that covers a listed register
    // but starts elsewhere is not failed. The reply of the control command is not checked.
    ExchangeStatus ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override
    {
        if (m_starts.count(start))
            m_sim.control("fault exception=4 1");
        return m_inner.ReadRegisters(start, count, values, exception);
    }
    // A write is reported as a test failure, but it is still forwarded so the caller gets a real
    // status.
    ExchangeStatus WriteRegisters(uint16_t start, uint8_t count, const uint16_t* values, uint16_t& exception,
                                  QStringView label) override
    {
        ADD_FAILURE() << "a dump never writes (register " << start << ")";
        return m_inner.WriteRegisters(start, count, values, exception, label);
    }

private:
    RegisterTransport& m_inner;
    KvesimProcess& m_sim;
    // Start registers whose reads get an exception 4.
    std::set<uint16_t> m_starts;
};

// PumpWait returns at once, so any wait asked of this waiter costs no time.
class InstantWaiter final : public Waiter
{
public:
    void PumpWait(WaitChannel, uint16_t) override {}
};

// Builds the master by hand so the transport can be wrapped. SENSOR fails at its second
// transaction, which shows that values from its first read are dropped rather than printed.
TEST(KvectlDump, GroupFailingHalfwayShowsNoPartOfItsValues)
{
    KvesimProcess sim(KVESIM_PATH);
    ASSERT_TRUE(sim.ready());
    LinkSettings settings;
    // One attempt, so the single armed exception fails its transaction with no retry.
    settings.attempts = 1;
    PosixSerialPort port;
    ASSERT_TRUE(openPortPath(port, sim.pty(), settings.baudIndex, settings.dataBits, settings.parity, settings.timeOut,
                             nullptr));
    InstantWaiter waiter;
    ExchangeLog log;
    ModbusMaster master(port, settings, waiter, log);
    // 1038: the user text, second read of the sensor settings; 512: the ADC
    // codes, the last group.
    FaultAtRegister transport(master, sim, {1038, 512});

    const DeviceDump dump = ReadDeviceDump(transport, waiter, false);
    const std::string text = DumpText(dump);
    // Only the two groups holding a faulted start register are listed, in dump order.
    const std::vector<std::string> failed = dump.failed();
    EXPECT_EQ(failed, (std::vector<std::string>{"SENSOR", "ADC_CODES"}));
    const ParsedDump d = parse(text);
    EXPECT_EQ(d.order, kSections);
    EXPECT_EQ(d.values.at("SENSOR"),
              (std::map<std::string, std::string>{{"error", "Ошибка в работе адресуемого устройства."}}));
    EXPECT_EQ(d.values.at("ADC_CODES"),
              (std::map<std::string, std::string>{{"error", "Ошибка в работе адресуемого устройства."}}));
    // Groups between and after the failures read normally.
    EXPECT_EQ(d.at("SHIFT", "SHIFT"), "0");
    EXPECT_EQ(d.at("PROCESSING", "IZMPsenskpa"), "100");
}

// Texts from a transmitter or a saved file reach the terminal with their
// control characters written out; the file keeps the device's bytes.
TEST(KvectlDump, ControlCharactersOfDeviceAndFileTextsAreWrittenOut)
{
    KvesimProcess sim(KVESIM_PATH);
    ASSERT_TRUE(sim.ready());
    // "A", DEL, "B", then blanks.
    ASSERT_EQ(sim.control("set 1038 0x417F 0x4220 0x2020 0x2020 0x2020 0x2020 0x2020 0x2020"), "ok");
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    const CliRun r = kvectl({"--port", sim.pty(), "dump"});
    ASSERT_EQ(r.code, 0) << r.err;
    // On stdout the DEL byte is written out as the four characters \x7f.
    EXPECT_NE(r.out.find("\nusr_txt=A\\x7fB\n"), std::string::npos) << r.out;
    // The raw byte itself appears nowhere in stdout.
    EXPECT_EQ(r.out.find('\x7f'), std::string::npos);

    // The settings file keeps the device's bytes as they are.
    ASSERT_EQ(kvectl({"--port", sim.pty(), "dump", "-o", "device.ini"}).code, 0);
    QByteArray text = readAll(dir.filePath("device.ini"));
    EXPECT_TRUE(text.contains("\r\nusr_txt=A\x7f"
                              "B\r\n"));
    // A copy of the file whose usr_txt holds ESC and BEL control bytes, to check that text read
    // from a file is written out the same way as device text.
    text.replace("\r\nusr_txt=A\x7f"
                 "B\r\n",
                 "\r\nusr_txt=\x1b]0;owned\x07\r\n");
    QFile file(dir.filePath("saved.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const CliRun diff = kvectl({"--port", sim.pty(), "diff", "saved.ini"});
    // Exit code 1 because the file and the device differ.
    EXPECT_EQ(diff.code, 1) << diff.err;
    // Both sides of the difference have their control bytes written out as \x escapes.
    EXPECT_EQ(diff.out, "[SENSOR] usr_txt: file=\\x1b]0;owned\\x07 device=A\\x7fB\n");
}

TEST(KvectlDump, ArgumentsAndHelp)
{
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    // Each list is refused: an extra operand, -o without a value, two operands, an unknown option,
    // a repeated flag and a repeated -o. Each must exit with 2 and name the dump command in its
    // message.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"dump", "extra"},
                                               {"dump", "-o"},
                                               {"dump", "-o", "a", "b"},
                                               {"dump", "-x", "file"},
                                               {"dump", "--keep-going", "--keep-going"},
                                               {"dump", "-o", "a", "-o", "b"}}) {
        const CliRun r = kvectl(args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_NE(r.err.find("dump"), std::string::npos) << r.err;
    }
    // Rejected arguments leave no dev.dat behind in the working folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("dev.dat")));
    EXPECT_NE(kvectl({"--help"}).out.find("dump [-o FILE]"), std::string::npos);
}

// A line that brings nothing, or only bytes that are no answer (three noise
// bytes before each answer are more than the stray bytes an answer may come
// behind), gets one question, not one per group.
TEST(KvectlDump, ASilentOrBabblingLineEndsTheDumpAtTheFirstGroupUnlessKeepGoing)
{
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    {
        QFile devDat(dir.filePath("dev.dat"));
        ASSERT_TRUE(devDat.open(QIODevice::WriteOnly));
        // One attempt and a 200 ms time-out keep each failed question short.
        devDat.write("[SETTINGS]\r\nReask_val=1\r\nTimeOut=200\r\n");
    }

    struct Row
    {
        const char* fault;
        const char* message;
    };
    const Row rows[] = {
        {"noanswer", "Ответа не было."},
        {"noise=3", "При приеме принято не ожидаемое число символов."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        // A fresh simulator per row, so its stats count only this run's frames.
        KvesimProcess sim(KVESIM_PATH);
        ASSERT_TRUE(sim.ready());
        ASSERT_EQ(sim.control(std::string("fault ") + row.fault), "ok");
        const CliRun stopped = kvectl({"--port", sim.pty(), "dump", "-o", "device.ini"});
        EXPECT_EQ(stopped.code, 1);
        EXPECT_NE(stopped.err.find(row.message), std::string::npos) << stopped.err;
        EXPECT_NE(stopped.err.find("--keep-going"), std::string::npos) << stopped.err;
        // A stopped dump writes no file at all rather than a partial one.
        EXPECT_FALSE(QFile::exists(dir.filePath("device.ini")));
        // One frame on the line: the dump asked one question and then stopped.
        EXPECT_NE(sim.control("stats").find(" line_frames=1 "), std::string::npos) << sim.control("stats");
    }

    KvesimProcess sim(KVESIM_PATH);
    ASSERT_TRUE(sim.ready());

    // Only the first answer lost: with --keep-going every other group is read.
    ASSERT_EQ(sim.control("fault noanswer 1"), "ok");
    const CliRun kept = kvectl({"--port", sim.pty(), "dump", "--keep-going"});
    // Exit code 1 still, because one group failed even though the rest were read.
    EXPECT_EQ(kept.code, 1);
    const ParsedDump d = parse(kept.out);
    EXPECT_EQ(d.order, kSections);
    EXPECT_EQ(d.at("IDENTITY", "error"), "Ответа не было.");
    EXPECT_EQ(d.at("MODEL", "model_new"), "20");
}

TEST(KvectlDump, UnwritableOutputFileFailsBeforeAnyExchange)
{
    KvesimProcess sim(KVESIM_PATH);
    ASSERT_TRUE(sim.ready());
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    const CliRun r = kvectl({"--port", sim.pty(), "dump", "-o", "no-such-dir/device.ini"});
    // The output path's folder does not exist, and this is refused with exit code 1.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Unable to write to no-such-dir/device.ini"), std::string::npos) << r.err;
    EXPECT_FALSE(QFile::exists(dir.filePath("no-such-dir/device.ini")));
    // Found out before the device was asked anything.
    EXPECT_EQ(sim.control("stats").rfind("ok received=0 ", 0), 0u) << sim.control("stats");

    // A FIFO stays a FIFO: refused, not replaced by a regular file.
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    // A FIFO as output is refused before any exchange, with the exact message checked below.
    const CliRun fifo = kvectl({"--port", sim.pty(), "dump", "-o", "fifo"});
    EXPECT_EQ(fifo.code, 1);
    EXPECT_EQ(fifo.err, "kvectl: fifo: not a regular file; nothing was read\n");
    // The FIFO was neither removed nor replaced by a regular file.
    EXPECT_FALSE(QFileInfo(dir.filePath("fifo")).isFile());
    EXPECT_EQ(sim.control("stats").rfind("ok received=0 ", 0), 0u) << sim.control("stats");
}

} // namespace
