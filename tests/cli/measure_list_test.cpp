// SPDX-License-Identifier: MIT
// kvectl measure --address LIST against a kvesim line of three devices: one
// line per device per cycle, the address first, and a CSV that a kill -9
// leaves with whole lines only.
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"
#include "support/working_folder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sstream>

using namespace kve;
using namespace kve::test;

namespace {

// Splits text at each '\n' with getline. A final newline adds no empty element, so "a\nb\n" gives
// two lines, and an unterminated tail is kept as its own element.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Sets up a kvesim line with devices at addresses 1, 3 and 5, each holding a pressure ten times
// its address. A temporary folder is the working folder, so dev.dat written there governs kvectl's
// timing.
class KvectlMeasureList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ready()) << sim.pty();
        ASSERT_TRUE(dir.isValid());
        for (const int a : {1, 3, 5}) {
            // The reply to "device N" only needs to start with "ok", which rfind(…, 0) checks as a
            // prefix. The next pressure command then applies to that device, which is why address
            // 3 later reads 30.
            ASSERT_EQ(sim.control("device " + std::to_string(a)).rfind("ok", 0), 0u);
            ASSERT_EQ(sim.control("pressure " + std::to_string(a * 10)), "ok");
        }
        // One quick attempt: address 4 is nobody.
        QFile f(dir.filePath("dev.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SETTINGS]\r\nReask_val=1\r\nTimeOut=100\r\n");
    }

    // Members are built in declaration order: cwd uses dir.path(), so dir must stay declared
    // before cwd.
    KvesimProcess sim{KVESIM_PATH,
                      {"--device", "address=1,baud=19200,parity=none", "--device", "address=3,baud=19200,parity=none",
                       "--device", "address=5,baud=19200,parity=none"}};
    QTemporaryDir dir;
    WorkingFolder cwd{dir.path()};
};

} // namespace

TEST_F(KvectlMeasureList, OneLinePerDeviceAddressFirstAndAFailureDoesNotStopTheOthers)
{
    // "3-5,1" expands to 3, 4, 5, 1 in that order, so the five lines are the header and then one
    // row per address, including the empty address 4.
    const CliRun r = kvectl({"--port", sim.pty(), "--address", "3-5,1", "measure", "--csv"});
    EXPECT_EQ(r.code, 1) << "address 4 gave no answer";
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 5u) << r.out;
    // The address column comes before the time, as the test name requires.
    EXPECT_EQ(out[0], "address,time,value,unit,percent,temperature,IZMERR,STATP,BTN,status");
    // CSV values in full: the shortest text of the float, so 30 kPa is "30".
    const std::regex good(R"((\d+),\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3},(\d+),кПа,.*,0x0000)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out[1], m, good)) << out[1];
    EXPECT_EQ(m[1], "3");
    EXPECT_EQ(m[2], "30");
    // Nobody at 4: no values, and the status says nothing came.
    ASSERT_TRUE(std::regex_match(out[2], m, std::regex(R"(4,[^,]+,,,,,,,,0x([0-9A-F]{4}))"))) << out[2];
    // The status is parsed as hex and only bit 0x0040 is required; its other bits are not checked.
    EXPECT_TRUE(std::stoul(m[1], nullptr, 16) & 0x0040) << out[2];
    ASSERT_TRUE(std::regex_match(out[3], m, good)) << out[3];
    EXPECT_EQ(m[1], "5");
    EXPECT_EQ(m[2], "50");
    ASSERT_TRUE(std::regex_match(out[4], m, good)) << out[4];
    EXPECT_EQ(m[1], "1");
    EXPECT_EQ(m[2], "10");

    // Two cycles over addresses 1 and 5 give four lines, ordered 1, 5, 1, 5. The text form prints
    // four decimals, unlike the CSV.
    const CliRun text = kvectl({"--port", sim.pty(), "--address", "1,5", "measure", "--watch", "0.1", "-n", "2"});
    EXPECT_EQ(text.code, 0) << text.err;
    const std::vector<std::string> watch = lines(text.out);
    ASSERT_EQ(watch.size(), 4u) << text.out;
    EXPECT_TRUE(watch[0].rfind("1 ", 0) == 0 && watch[0].find(" 10.0000 кПа; ") != std::string::npos) << watch[0];
    EXPECT_TRUE(watch[3].rfind("5 ", 0) == 0 && watch[3].find(" 50.0000 кПа; ") != std::string::npos) << watch[3];
}

TEST_F(KvectlMeasureList, KilledWatchLeavesOnlyWholeLines)
{
    const QString output = dir.filePath("line.csv");
    QProcess child;
    child.setWorkingDirectory(dir.path());
    child.setProcessEnvironment(kvectlEnvironment());
    // Output goes straight to the file rather than through a pipe, so whatever kvectl wrote before
    // the kill is already there to inspect.
    child.setStandardOutputFile(output);
    child.start(QStringLiteral(KVECTL_PATH),
                {QStringLiteral("--port"), QString::fromStdString(sim.pty()), QStringLiteral("--address"),
                 QStringLiteral("1,3,5"), QStringLiteral("measure"), QStringLiteral("--watch"), QStringLiteral("0.1"),
                 QStringLiteral("--csv")});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Reopens the file on each poll and counts newlines; returns 0 while it cannot be opened.
    const auto lineCount = [&output] {
        QFile f(output);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    // A few cycles on, then killed wherever it is.
    const QDeadlineTimer deadline(10000);
    // Waits for the header plus four cycles of three devices, 13 lines in all, or 10 s.
    // waitForFinished(20) serves as a 20 ms pause that also returns early if the child exits.
    while (lineCount() < 1 + 3 * 4 && !deadline.hasExpired())
        child.waitForFinished(20);
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));

    QFile f(output);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // SIGKILL gives kvectl no chance to finish a line, so a trailing newline shows every write
    // carried whole lines only.
    ASSERT_TRUE(bytes.endsWith('\n')) << "a line cut in half";
    const std::vector<std::string> out = lines(bytes.toStdString());
    ASSERT_GE(out.size(), 1u + 3 * 4);
    const std::regex whole(
        R"((1|3|5),[^,]+,\d+(\.\d+)?,кПа,[^,]+,[^,]+,0x[0-9A-F]{4},0x[0-9A-F]{4},0x[0-9A-F]{4},0x0000)");
    const char* order = "135";
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_TRUE(std::regex_match(out[i], whole)) << i << ": " << out[i];
        EXPECT_EQ(out[i][0], order[(i - 1) % 3]) << "cycles in order, at most the last one short";
    }
}
