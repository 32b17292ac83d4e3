// kvectl diff and restore against kvesim: a configuration saved by dump,
// changed on the device, written back and read back the same.
#include "cli/cli.h"
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"
#include "support/link_test_support.h"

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

Sections sectionsOf(const std::string& text)
{
    Sections sections;
    std::istringstream in(text);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            section = line.substr(1, line.size() - 2);
        else if (const size_t eq = line.find('='); eq != std::string::npos)
            sections[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return sections;
}

const std::vector<std::string> kRestorable = {"SENSOR", "SHIFT", "RANGE", "HEAD_CHECK", "ADC",
                                              "POLYNOMIAL", "METRAN", "USER_REGISTERS"};

// The writes kvesim has answered so far.
int writesTo(KvesimProcess& sim)
{
    const std::string stats = sim.control("stats");
    const size_t at = stats.find(" write=");
    return at == std::string::npos ? -1 : std::stoi(stats.substr(at + 7));
}

class KvectlRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ready()) << sim.pty();
        const CliRun saved = kvectl({"--port", sim.pty(), "dump", "-o", "saved.ini"});
        ASSERT_EQ(saved.code, 0) << saved.err;
        original = sectionsOf(kvectl({"--port", sim.pty(), "dump"}).out);
    }

    // Changes settings of several groups on the device, unlocking as the
    // protected ones need.
    void changeTheDevice()
    {
        for (const std::vector<std::string>& write :
             std::vector<std::vector<std::string>>{{"1264", "0x4B56", "0x4532"}, {"1278", "0xA55A", "0xA55A"},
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
            ASSERT_EQ(r.code, 0) << r.err;
        }
    }

    KvesimProcess sim{KVESIM_PATH};
    QTemporaryDir dir;
    CwdGuard cwd{dir.path()};
    Sections original;
};

TEST_F(KvectlRestore, DumpChangeRestoreGivesTheSavedConfigurationBack)
{
    changeTheDevice();
    const CliRun differ = kvectl({"--port", sim.pty(), "diff", "saved.ini"});
    EXPECT_EQ(differ.code, 1);
    for (const char* line : {"[SENSOR] NS: file=", "[SENSOR] usr_txt: file=", "[ADC] ADCMIN: file=",
                             "[POLYNOMIAL] A1: file=1 device=2", "[METRAN] msenstype: file=",
                             "[USER_REGISTERS] USR_REG_HOLD0: file="})
        EXPECT_NE(differ.out.find(line), std::string::npos) << line << '\n' << differ.out;
    EXPECT_EQ(differ.out.find("[MEASUREMENT]"), std::string::npos) << differ.out;

    const CliRun restored = kvectl({"--port", sim.pty(), "restore", "saved.ini"});
    ASSERT_EQ(restored.code, 0) << restored.err << restored.out;
    EXPECT_NE(restored.out.find("[POLYNOMIAL] A1: new=1 now=2"), std::string::npos) << restored.out;
    EXPECT_NE(restored.out.find("written [POLYNOMIAL]"), std::string::npos) << restored.out;
    // Groups that did not change are not written.
    EXPECT_EQ(restored.out.find("written [SHIFT]"), std::string::npos) << restored.out;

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
    struct Row { const char* what; QByteArray key; QByteArray line; const char* reason; bool link = false; };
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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QByteArray bad = good;
        const qsizetype at = bad.indexOf("\r\n" + row.key) + 2;
        ASSERT_GE(at, 2);
        bad.replace(at, bad.indexOf("\r\n", at) - at, row.line);
        QFile corrupt(dir.filePath("bad.ini"));
        ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        corrupt.write(bad);
        corrupt.close();
        std::vector<std::string> args{"--port", sim.pty(), "restore", "bad.ini"};
        if (row.link)
            args.push_back("--link");
        const CliRun r = kvectl(args);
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
    const std::vector<std::string> moved{"--port", sim.pty(), "--address", "5", "--baud", "38400", "--parity", "even"};
    auto at = [&](std::vector<std::string> args) {
        std::vector<std::string> all = moved;
        all.insert(all.end(), args.begin(), args.end());
        return kvectl(all);
    };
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
    EXPECT_EQ(back.at("EXCHANGE"), original.at("EXCHANGE"));
}

} // namespace
