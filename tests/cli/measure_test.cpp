// SPDX-License-Identifier: MIT
// kvectl measure against kvesim on a pty: the reading in the page's words, a
// failed reading, the CSV watch with a failure in the middle, and a watch
// ended by a signal.
#include "cli/cli.h"
#include "support/kvectl_run.h"

#include "support/kvesim_process.h"
#include "support/link_test_support.h"
#include "support/working_folder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <sstream>

using namespace kve;
using namespace kve::test;

namespace {

// Splits at '\n'. A final newline adds no empty element, so a line count equals the number of
// printed lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// One attempt per transaction, so a single silent answer fails its reading
// and a silent device costs well under a second.
void oneQuickAttempt(const QTemporaryDir& dir)
{
    // dir is the fixture's working folder, so kvectl reads these settings from it on every run in
    // the test.
    QFile f(dir.filePath("dev.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SETTINGS]\r\nReask_val=1\r\nTimeOut=200\r\n");
}

// Sets up a single-device kvesim with pressure 187.5 and temperature 21.25 before each test. These
// values reappear in the expected lines, for example as "187.5000 кПа" and "21.25 °C".
class KvectlMeasure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ready()) << sim.pty();
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(sim.control("pressure 187.5"), "ok");
        ASSERT_EQ(sim.control("temperature 21.25"), "ok");
    }

    KvesimProcess sim{KVESIM_PATH};
    QTemporaryDir dir;
    WorkingFolder cwd{dir.path()};
};

TEST_F(KvectlMeasure, OneReadingInThePagesWords)
{
    // setlocale returns static storage that the next call may overwrite, so the old name is copied
    // into a std::string before switching.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "ru_RU.UTF-8");
    const CliRun r = kvectl({"--port", sim.pty(), "measure"});
    // Restored right after the run, so later calls in this process keep their locale.
    std::setlocale(LC_ALL, old.c_str());
    ASSERT_EQ(r.code, 0) << r.err;
    // A successful reading writes nothing to stderr.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "187.5000 кПа; 75.00 %; 21.25 °C; Нормальное измерение; контакты: нет; "
                     "IZMERR=0x0000 STATP=0x0200 BTN=0x0000\n");

    // Below the range, in INIT mode, in another byte order.
    ASSERT_EQ(sim.control("pressure -100"), "ok");
    ASSERT_EQ(sim.control("init on"), "ok");
    // kvectl must still decode the reading correctly after the device's byte order changes.
    ASSERT_EQ(sim.control("set 1302 3"), "ok");
    const CliRun low = kvectl({"--port", sim.pty(), "measure"});
    ASSERT_EQ(low.code, 0) << low.err;
    // A pressure of -100 is below the range: the percent is 0.00 and the state reads НПИ.
    EXPECT_EQ(low.out, "-100.0000 кПа; 0.00 %; 21.25 °C; НПИ; контакты: INIT; "
                       "IZMERR=0x0002 STATP=0xC200 BTN=0x0040\n");
}

TEST_F(KvectlMeasure, FailedSingleReadingExitsWithTheExchangeMessage)
{
    oneQuickAttempt(dir);
    ASSERT_EQ(sim.control("fault noanswer"), "ok");
    const CliRun r = kvectl({"--port", sim.pty(), "measure"});
    // A failed single reading exits with 1 and prints nothing to stdout; only the message goes to
    // stderr.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Ответа не было."), std::string::npos) << r.err;
}

TEST_F(KvectlMeasure, CsvWatchKeepsGoingAfterAFailedReading)
{
    oneQuickAttempt(dir);
    ASSERT_EQ(sim.control("fault noanswer 1"), "ok"); // the first reading only
    const CliRun r = kvectl({"--port", sim.pty(), "measure", "--csv", "--watch", "0.3", "-n", "3"});
    // Three readings with one failure still give a line per reading: the header plus three rows.
    EXPECT_EQ(r.code, 1) << "a failed reading within a counted run";
    const std::vector<std::string> l = lines(r.out);
    ASSERT_EQ(l.size(), 4u) << r.out;
    EXPECT_EQ(l[0], "time,value,unit,percent,temperature,IZMERR,STATP,BTN,status");
    // A failed row keeps its time stamp, leaves the eight value fields empty, and has a status
    // from 0x0040 to 0x007F.
    const std::regex failed(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3},,,,,,,,0x00[4-7][0-9A-F]$)");
    const std::regex good(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3},187\.5,кПа,75\.00,21\.25,0x0000,0x0200,0x0000,0x0000$)");
    EXPECT_TRUE(std::regex_match(l[1], failed)) << l[1];
    EXPECT_TRUE(std::regex_match(l[2], good)) << l[2];
    EXPECT_TRUE(std::regex_match(l[3], good)) << l[3];
    // Time stamps run forward.
    EXPECT_LT(l[1].substr(0, 23), l[2].substr(0, 23));
    EXPECT_LT(l[2].substr(0, 23), l[3].substr(0, 23));

    // Without failures a counted run ends with 0, one line per reading.
    const CliRun plain = kvectl({"--port", sim.pty(), "measure", "--watch", "0.2", "-n", "2"});
    EXPECT_EQ(plain.code, 0) << plain.err;
    const std::vector<std::string> p = lines(plain.out);
    ASSERT_EQ(p.size(), 2u) << plain.out;
    for (const std::string& line : p)
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} 187\.5000 кПа; .*)")))
            << line;
}

TEST_F(KvectlMeasure, SignalEndsAWatchCleanly)
{
    // Each signal must end the watch with exit 0, an empty stderr, and a last line that is
    // complete.
    for (const int signal : {SIGINT, SIGTERM}) {
        QProcess child;
        child.setWorkingDirectory(dir.path());
        child.setProcessEnvironment(kvectlEnvironment());
        child.start(QStringLiteral(KVECTL_PATH),
                    {QStringLiteral("--port"), QString::fromStdString(sim.pty()), QStringLiteral("measure"),
                     QStringLiteral("--watch"), QStringLiteral("0.2")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        // Two readings seen, then the signal.
        while (out.count('\n') < 2 && child.waitForReadyRead(10000))
            out += child.readAllStandardOutput();
        ASSERT_GE(out.count('\n'), 2) << signal;
        ::kill(pid_t(child.processId()), signal);
        ASSERT_TRUE(child.waitForFinished(10000)) << signal;
        // Collects anything written between the signal and the exit.
        out += child.readAllStandardOutput();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(child.exitCode(), 0) << signal;
        EXPECT_EQ(child.readAllStandardError(), QByteArray()) << signal;
        EXPECT_TRUE(out.endsWith('\n'));
        // Being ended by a signal must not be reported as an exchange failure.
        EXPECT_FALSE(out.contains("Ответа не было")) << signal;
    }
}

TEST(KvectlMeasureArguments, BadArgumentsAreRefusedBeforeThePortOpens)
{
    // No port is given, so each list must fail on its arguments: a watch period of 0 or 0.05 (0.1
    // and 0.2 pass above), a count of 0 or none, an extra word, or a non-number.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"measure", "--watch", "0"},
                                                 {"measure", "--watch", "0.05"},
                                                 {"measure", "-n", "0"},
                                                 {"measure", "-n"},
                                                 {"measure", "extra"},
                                                 {"measure", "--watch", "-n", "x"}}) {
        const CliRun r = kvectl(args);
        // args.back() names the failing row in the message.
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_NE(r.err.find("measure"), std::string::npos) << r.err;
    }
}

} // namespace
