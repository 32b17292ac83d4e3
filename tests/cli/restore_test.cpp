// SPDX-License-Identifier: MIT
// kvectl diff and restore against kvesim: a configuration saved by dump,
// changed on the device, written back and read back the same.
#include "cli/cli.h"
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"
#include "support/link_test_support.h"
#include "support/working_folder.h"

#include "link/link_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace kve;
using namespace kve::test;

namespace {

// key=value per section, as a dump prints them.
using Sections = std::map<std::string, std::map<std::string, std::string>>;

// Later lines overwrite earlier ones for a repeated key. Lines before any header go under the
// empty section name, and a line with neither a header nor '=' is dropped.
Sections sectionsOf(const std::string& text)
{
    Sections sections;
    std::istringstream in(text);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        // At least one character must sit between the brackets, so "[]" is not taken as a header
        // and falls through to the '=' test.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            section = line.substr(1, line.size() - 2);
        else if (const size_t eq = line.find('='); eq != std::string::npos)
            sections[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return sections;
}

// These are the sections compared after a full restore. They are the groups restore is expected to
// write back, so EXCHANGE, MEASUREMENT and the others are left out.
const std::vector<std::string> kRestorable = {"SENSOR", "SHIFT",      "RANGE",  "HEAD_CHECK",
                                              "ADC",    "POLYNOMIAL", "METRAN", "USER_REGISTERS"};

// The writes kvesim has answered so far.
int writesTo(KvesimProcess& sim)
{
    // kvesim's stats reply is searched for " write="; the number after it is read, or -1 if the
    // field is absent. std::stoi throws if no digits follow.
    const std::string stats = sim.control("stats");
    const size_t at = stats.find(" write=");
    return at == std::string::npos ? -1 : std::stoi(stats.substr(at + 7));
}

// Each test gets its own kvesim and a temporary working folder holding saved.ini, the dump taken
// before anything changes. original keeps that dump's sections as printed.
class KvectlRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A kvesim that never became ready fails the test here, with the pty path in the message.
        ASSERT_TRUE(sim.ready()) << sim.pty();
        const CliRun saved = kvectl({"--port", sim.pty(), "dump", "-o", "saved.ini"});
        ASSERT_EQ(saved.code, 0) << saved.err;
        // Parsed from a second dump to stdout, since the file written by -o is kept as raw bytes
        // for restore.
        original = sectionsOf(kvectl({"--port", sim.pty(), "dump"}).out);
    }

    // Changes settings of several groups on the device, unlocking as the
    // protected ones need.
    void changeTheDevice()
    {
        // The first two writes unlock and the last writes zeros to 1278, which leaves the device
        // locked again. Each row's register and words are passed after "write" as they stand.
        for (const std::vector<std::string>& write :
             std::vector<std::vector<std::string>>{{"1264", "0x4B56", "0x4532"},
                                                   {"1278", "0xA55A", "0xA55A"},
                                                   {"1287", "70"},               // NS
                                                   {"1038", "0x4142", "0x4344"}, // user text
                                                   {"1330", "0", "100"},         // ADCMIN
                                                   {"1343", "0x4000", "0"},      // A1 = 2.0
                                                   {"1546", "3"},                // msenstype
                                                   {"65528", "1234"},
                                                   {"1278", "0", "0"}}) {
            std::vector<std::string> args{"--port", sim.pty(), "write"};
            args.insert(args.end(), write.begin(), write.end());
            const CliRun r = kvectl(args);
            // A refused write stops the test here, so later diff and restore checks never run
            // against a half-changed device.
            ASSERT_EQ(r.code, 0) << r.err;
        }
    }

    // Members are built in declaration order, so dir exists before cwd takes its path, and cwd is
    // destroyed first, before the folder is removed.
    KvesimProcess sim{KVESIM_PATH};
    QTemporaryDir dir;
    WorkingFolder cwd{dir.path()};
    Sections original;
};

TEST_F(KvectlRestore, DumpChangeRestoreGivesTheSavedConfigurationBack)
{
    changeTheDevice();
    // diff exits 1 when the file and the device differ. Each changed key is reported as "[SECTION]
    // key: file=... device=...".
    const CliRun differ = kvectl({"--port", sim.pty(), "diff", "saved.ini"});
    EXPECT_EQ(differ.code, 1);
    for (const char* line :
         {"[SENSOR] NS: file=", "[SENSOR] usr_txt: file=", "[ADC] ADCMIN: file=", "[POLYNOMIAL] A1: file=1 device=2",
          "[METRAN] msenstype: file=", "[USER_REGISTERS] USR_REG_HOLD0: file="})
        EXPECT_NE(differ.out.find(line), std::string::npos) << line << '\n' << differ.out;
    // MEASUREMENT is not compared by diff, so it never shows even though measured values move.
    EXPECT_EQ(differ.out.find("[MEASUREMENT]"), std::string::npos) << differ.out;

    // Restore is expected to unlock, write the changed groups and lock again, as the refused write
    // at the end shows.
    const CliRun restored = kvectl({"--port", sim.pty(), "restore", "saved.ini"});
    ASSERT_EQ(restored.code, 0) << restored.err << restored.out;
    EXPECT_NE(restored.out.find("[POLYNOMIAL] A1: new=1 now=2"), std::string::npos) << restored.out;
    EXPECT_NE(restored.out.find("written [POLYNOMIAL]"), std::string::npos) << restored.out;
    // Groups that did not change are not written.
    EXPECT_EQ(restored.out.find("written [SHIFT]"), std::string::npos) << restored.out;

    // A fresh dump after restore must match the original in every restorable section, and diff
    // must then exit 0.
    const Sections again = sectionsOf(kvectl({"--port", sim.pty(), "dump"}).out);
    for (const std::string& section : kRestorable)
        EXPECT_EQ(again.at(section), original.at(section)) << section;
    EXPECT_EQ(kvectl({"--port", sim.pty(), "diff", "saved.ini"}).code, 0);

    // Locked again: a protected write is refused.
    EXPECT_EQ(kvectl({"--port", sim.pty(), "write", "1287", "70"}).code, 1);
}

TEST_F(KvectlRestore, DryRunAndRefusedFilesWriteNothing)
{
    changeTheDevice();
    // Baseline of kvesim's answered writes, so that both the dry run and each refused file can be
    // shown to write nothing.
    const int writes = writesTo(sim);
    const CliRun dry = kvectl({"--port", sim.pty(), "restore", "saved.ini", "--dry-run"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    EXPECT_NE(dry.out.find("[SENSOR] NS: new="), std::string::npos) << dry.out;
    EXPECT_EQ(dry.out.find("written"), std::string::npos) << dry.out;
    EXPECT_EQ(writesTo(sim), writes);

    QFile file(dir.filePath("saved.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    // Each row replaces one line of the saved file.
    struct Row
    {
        // The text that must appear in stderr: a key name, a section name or the Russian message
        // kvectl prints.
        const char* what;
        QByteArray key;
        QByteArray line;
        const char* reason;
        // Link rows need --link, since without it the EXCHANGE keys are not checked for writing.
        bool link = false;
    };
    // The duplicate rows put "\r\n" inside the new line, adding a second line for the same key.
    // The section row replaces the [METRAN] header, so [SENSOR] appears twice.
    const Row rows[] = {
        {"no format key", "format=", "formatx=1", "[DUMP]"},
        {"another format", "format=", "format=2", "формате 2"},
        {"a number too big for its register", "NS=", "NS=70000", "NS"},
        {"a letter in a number", "ADCMIN=", "ADCMIN=12a", "ADCMIN"},
        {"a coefficient that is no number", "A1=", "A1=x", "A1"},
        {"a missing key", "mox=", "mox_gone=0", "mox"},
        {"an address the device would not answer at", "Net_num_new=", "Net_num_new=0", "Net_num_new", true},
        {"a rate code no device has", "ser_spd_new=", "ser_spd_new=40", "ser_spd_new", true},
        {"a parity code no device has", "ser_parity_new=", "ser_parity_new=9", "ser_parity_new", true},
        // The device takes any float pattern and then measures only its
        // float error: nothing that is not a finite 32-bit float is sent.
        {"NaN", "SHIFT_USR=", "SHIFT_USR=nan", "SHIFT_USR"},
        {"infinity", "DIAP_USR=", "DIAP_USR=inf", "DIAP_USR"},
        {"minus infinity in a coefficient", "A1=", "A1=-inf", "A1"},
        {"1e39, which narrows to infinity", "SHIFT_SCALE=", "SHIFT_SCALE=1e39", "SHIFT_SCALE"},
        {"-1e39 in a coefficient", "M2=", "M2=-1e39", "M2"},
        {"beyond even a double", "DIAP_USR=", "DIAP_USR=1e400", "DIAP_USR"},
        // Which of two values would be written is not left to chance.
        {"a key given twice", "NS=", "NS=70\r\nNS=80", "ключ NS задан дважды"},
        {"a key given twice in another case", "mox=", "mox=0\r\nMOX=1", "ключ MOX задан дважды"},
        {"a section given twice", "[METRAN]", "[SENSOR]", "Раздел [SENSOR] встречается в файле дважды"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QByteArray bad = good;
        // indexOf gives -1 for an absent key, so at becomes 1. ASSERT_GE(at, 2) catches that, and
        // the leading CRLF makes only a key at the start of a line match.
        const qsizetype at = bad.indexOf("\r\n" + row.key) + 2;
        ASSERT_GE(at, 2);
        // Only the text up to the line's own CRLF is replaced, so the line break stays.
        bad.replace(at, bad.indexOf("\r\n", at) - at, row.line);
        QFile corrupt(dir.filePath("bad.ini"));
        ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        corrupt.write(bad);
        corrupt.close();
        std::vector<std::string> args{"--port", sim.pty(), "restore", "bad.ini"};
        if (row.link)
            args.push_back("--link");
        const CliRun r = kvectl(args);
        // Exit code 2 marks a refused file, with nothing printed to stdout and no write sent.
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.err.find(row.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(writesTo(sim), writes);
    }
}

TEST_F(KvectlRestore, TheLinkOnlyWhenAskedAndKvectlFollowsTheDevice)
{
    // The device moved to address 5 at 38400 with even parity.
    for (const std::vector<std::string>& write : std::vector<std::vector<std::string>>{
             {"1264", "0x4B56", "0x4532"}, {"1278", "0xA55A", "0xA55A"}, {"1032", "5", "8", "2"}}) {
        std::vector<std::string> args{"--port", sim.pty(), "write"};
        args.insert(args.end(), write.begin(), write.end());
        ASSERT_EQ(kvectl(args).code, 0);
    }
    // Unlocked at the start link and then moved to address 5, 38400 and even parity, so every
    // later call must use these options.
    const std::vector<std::string> moved{"--port", sim.pty(), "--address", "5", "--baud", "38400", "--parity", "even"};
    auto at = [&](std::vector<std::string> args) {
        std::vector<std::string> all = moved;
        all.insert(all.end(), args.begin(), args.end());
        return kvectl(all);
    };
    // Locks the device again at its new link, so restore must unlock it itself.
    ASSERT_EQ(at({"write", "1278", "0", "0"}).code, 0);

    // Without --link the link stays where it is.
    const CliRun settingsOnly = at({"restore", "saved.ini"});
    EXPECT_EQ(settingsOnly.code, 0) << settingsOnly.err;
    EXPECT_NE(settingsOnly.out.find("nothing to change"), std::string::npos) << settingsOnly.out;

    const CliRun withLink = at({"restore", "saved.ini", "--link"});
    ASSERT_EQ(withLink.code, 0) << withLink.err << withLink.out;
    EXPECT_NE(withLink.out.find("[EXCHANGE] Net_num_new: new=1 now=5"), std::string::npos) << withLink.out;
    EXPECT_NE(withLink.out.find("restored and read back"), std::string::npos) << withLink.out;
    // Back at address 1, 19200, no parity.
    const Sections back = sectionsOf(kvectl({"--port", sim.pty(), "dump"}).out);
    // After the link is restored, a dump with no link options reaches the device again at the
    // default link, and EXCHANGE matches the original.
    EXPECT_EQ(back.at("EXCHANGE"), original.at("EXCHANGE"));
}

// The file written by dump with one line replaced by another.
QByteArray editedLine(QByteArray bytes, const QByteArray& key, const QByteArray& line)
{
    const qsizetype at = bytes.indexOf("\r\n" + key) + 2;
    if (at < 2)
        return {};
    return bytes.replace(at, bytes.indexOf("\r\n", at) - at, line);
}

// An unreadable file gives an empty array, which later comparisons then fail on.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ASSERT failing here returns only from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST_F(KvectlRestore, AnotherSensorIsRefusedAndACloneLeavesItsCalibration)
{
    changeTheDevice();
    // The same device type with another sensor: serial 4242, where the dump
    // was taken at 70000.
    ASSERT_EQ(sim.control("set 1025 0 4242"), "ok");
    const int writes = writesTo(sim);

    // A dump of the format before the header named the serial: only its
    // [SERIAL_AND_DATE] section tells.
    QByteArray old = fileBytes(dir.filePath("saved.ini"));
    // Each removal runs from the CRLF before the key up to the CRLF that ends its line, which
    // stays and closes the previous line.
    for (const char* key : {"date=", "time=", "port=", "version=", "serial="}) {
        const qsizetype at = old.indexOf(QByteArray("\r\n") + key);
        ASSERT_GE(at, 0) << key;
        old.remove(at, old.indexOf("\r\n", at + 2) - at);
    }
    writeFile(dir.filePath("old.ini"), old);

    // Both the new header and the older file are refused with exit 1. The message names both
    // serials and points to --clone, and nothing is written.
    for (const char* file : {"saved.ini", "old.ini"}) {
        SCOPED_TRACE(file);
        const CliRun refused = kvectl({"--port", sim.pty(), "restore", file});
        EXPECT_EQ(refused.code, 1);
        EXPECT_NE(refused.err.find("номером 70000"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("номером 4242"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("--clone"), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(writesTo(sim), writes);
    }

    // Snapshots of the two register blocks the test treats as polynomial and ADC calibration,
    // compared after the clone.
    const std::string polynomial = sim.control("get 1341 134");
    const std::string adc = sim.control("get 1328 10");
    const CliRun clone = kvectl({"--port", sim.pty(), "restore", "saved.ini", "--clone"});
    ASSERT_EQ(clone.code, 0) << clone.err << clone.out;
    EXPECT_NE(clone.out.find("restored and read back"), std::string::npos) << clone.out;
    EXPECT_NE(clone.out.find("[POLYNOMIAL] A1: not written (a clone leaves the sensor's calibration as it is), "
                             "file=1 device=2"),
              std::string::npos)
        << clone.out;
    EXPECT_NE(clone.out.find("[SERIAL_AND_DATE] fack_num_new: not written (restore never writes this section), "
                             "file=70000 device=4242"),
              std::string::npos)
        << clone.out;
    EXPECT_EQ(clone.out.find("written [POLYNOMIAL]"), std::string::npos) << clone.out;
    EXPECT_EQ(clone.out.find("written [ADC]"), std::string::npos) << clone.out;
    // The calibration as the sensor has it; the settings as saved.
    EXPECT_EQ(sim.control("get 1341 134"), polynomial);
    EXPECT_EQ(sim.control("get 1328 10"), adc);
    const Sections after = sectionsOf(kvectl({"--port", sim.pty(), "dump"}).out);
    for (const char* section : {"SENSOR", "METRAN", "USER_REGISTERS"})
        EXPECT_EQ(after.at(section), original.at(section)) << section;
    // The serial stays the device's own: restore never writes SERIAL_AND_DATE.
    EXPECT_EQ(after.at("SERIAL_AND_DATE").at("fack_num_new"), "4242");

    // Back on its own sensor, the old dump restores in full.
    ASSERT_EQ(sim.control("set 1025 1 4464"), "ok"); // 70000
    // The serial now matches, so the old dump is accepted without --clone and POLYNOMIAL is
    // written back.
    const CliRun own = kvectl({"--port", sim.pty(), "restore", "old.ini"});
    ASSERT_EQ(own.code, 0) << own.err << own.out;
    EXPECT_NE(own.out.find("written [POLYNOMIAL]"), std::string::npos) << own.out;
    EXPECT_EQ(sectionsOf(kvectl({"--port", sim.pty(), "dump"}).out).at("POLYNOMIAL"), original.at("POLYNOMIAL"));
}

TEST_F(KvectlRestore, EditsTheRestoreDoesNotMakeAreNamed)
{
    const QByteArray good = fileBytes(dir.filePath("saved.ini"));
    QByteArray edited = editedLine(good, "diap_max=", "diap_max=160");
    edited = editedLine(edited, "baud=", "baud=9600");
    edited = editedLine(edited, "model_new=", "model_new=21");
    // A section no dump has, appended after the last line so that its key is reported with
    // device=<нет>.
    edited += "[EXTRA]\r\nNS=1\r\n";
    writeFile(dir.filePath("edited.ini"), edited);

    struct Row
    {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::string> lines;
    };
    // Each row gives the reasons restore must print for the edits it skips. With --link, baud
    // moves from the link reason to the key-not-written reason.
    const Row rows[] = {
        {"settings only",
         {},
         {"[SENSOR] diap_max: not written (restore does not write this key), file=160 device=250",
          "[EXCHANGE] baud: not written (the link is written only with --link), file=9600 device=19200",
          "[MODEL] model_new: not written (restore never writes this section), file=21 device=20",
          "[EXTRA] NS: not written (no such section or key in a dump), file=1 device=<нет>"}},
        {"with the link",
         {"--link"},
         {"[EXCHANGE] baud: not written (restore does not write this key), file=9600 device=19200"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> args{"--port", sim.pty(), "restore", "edited.ini"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const CliRun r = kvectl(args);
        EXPECT_EQ(r.code, 0) << r.err;
        for (const std::string& line : row.lines)
            EXPECT_NE(r.out.find(line + '\n'), std::string::npos) << line << '\n' << r.out;
        // Every edit is skipped, so the device already matches and nothing is written.
        EXPECT_NE(r.out.find("nothing to change"), std::string::npos) << r.out;
    }
}

TEST_F(KvectlRestore, TheNewLinkIsKeptInDevDatWhenTheRunTookItFromThere)
{
    // The device moved to address 5 at 38400 with even parity, and dev.dat
    // knows it; the port is COM1 of ports.dat.
    for (const std::vector<std::string>& write : std::vector<std::vector<std::string>>{
             {"1264", "0x4B56", "0x4532"}, {"1278", "0xA55A", "0xA55A"}, {"1032", "5", "8", "2"}}) {
        std::vector<std::string> args{"--port", sim.pty(), "write"};
        args.insert(args.end(), write.begin(), write.end());
        ASSERT_EQ(kvectl(args).code, 0);
    }
    // ports.dat maps COM1 to kvesim's pty, and dev.dat's Number=1 selects COM1 at 38400, even
    // parity, address 5.
    writeFile(dir.filePath("ports.dat"), "[PORTS]\r\nCOM1=" + QByteArray::fromStdString(sim.pty()) + "\r\n");
    writeFile(dir.filePath("dev.dat"), "[COM_SETTINGS]\r\nNumber=1\r\nSettings=38400,E,8,1\r\n[DEVICE]\r\nNetAdrr=5\r\n"
                                       "[LOG]\r\nUseLogFile=0\r\n");
    // With no --port, the link is read from dev.dat.
    ASSERT_EQ(kvectl({"write", "1278", "0", "0"}).code, 0);

    // --log is this run's only: it stays out of dev.dat.
    const CliRun restored = kvectl({"--log", "exchange.txt", "restore", "saved.ini", "--link"});
    ASSERT_EQ(restored.code, 0) << restored.err << restored.out;
    EXPECT_NE(restored.out.find("the device now answers at address 1, 19200 baud, parity none\ndev.dat now holds "
                                "this link\n"),
              std::string::npos)
        << restored.out;
    // LoadLinkSettings reads dev.dat from the working folder, so it shows what restore left there.
    LinkSettings kept;
    ASSERT_TRUE(LoadLinkSettings(kept));
    EXPECT_EQ(kept.netAddress, 1);
    EXPECT_EQ(kept.baudIndex, kBaudIndex19200);
    EXPECT_EQ(kept.parity, 0);
    EXPECT_EQ(kept.useLogFile, 0);
    // The next run finds the device.
    const CliRun measured = kvectl({"measure"});
    EXPECT_EQ(measured.code, 0) << measured.err;

    // A link given on the command line is this run's only.
    ASSERT_EQ(kvectl({"write", "1264", "0x4B56", "0x4532"}).code, 0);
    ASSERT_EQ(kvectl({"write", "1278", "0xA55A", "0xA55A"}).code, 0);
    ASSERT_EQ(kvectl({"write", "1032", "5", "8", "2"}).code, 0);
    const QByteArray devDat = fileBytes(dir.filePath("dev.dat"));
    // The link comes from the command line, so restore must leave dev.dat byte for byte as it was.
    const CliRun given = kvectl({"--port", sim.pty(), "--address", "5", "--baud", "38400", "--parity", "even",
                                 "restore", "saved.ini", "--link"});
    ASSERT_EQ(given.code, 0) << given.err << given.out;
    EXPECT_NE(given.out.find("dev.dat unchanged"), std::string::npos) << given.out;
    EXPECT_EQ(fileBytes(dir.filePath("dev.dat")), devDat);
}

} // namespace
