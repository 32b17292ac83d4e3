// SPDX-License-Identifier: MIT
// kvectl adjust against kvesim, whose pressure the test sets: the zero and
// span trims reach the device's registers as the window's overlay puts them
// there (test_adjust_kvesim), a refused check or an unanswered question
// writes nothing, a signal ends the averaging, and the device is locked
// again every time.
#include "cli/cli.h"
#include "support/json_schema.h"
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"
#include "support/working_folder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace kve;
using namespace kve::test;

namespace {

std::vector<std::string> words(const std::string& reply)
{
    std::istringstream in(reply);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

class KvectlAdjust : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ready()) << sim.pty();
        ASSERT_TRUE(dir.isValid());
        QFile f(dir.filePath("dev.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SETTINGS]\r\nReask_val=1\r\nTimeOut=300\r\n");
    }

    void control(const std::string& command) { ASSERT_EQ(sim.control(command), "ok") << command; }

    // A float register pair as kvesim holds it (high word first).
    float floatAt(uint16_t address)
    {
        const std::vector<std::string> w = words(sim.control("get " + std::to_string(address) + " 2"));
        if (w.size() != 3 || w[0] != "ok")
            return -12345.0f;
        const uint32_t bits = uint32_t(std::stoul(w[1])) << 16 | uint32_t(std::stoul(w[2]));
        return std::bit_cast<float>(bits);
    }

    long stat(const std::string& name)
    {
        const std::string reply = sim.control("stats");
        const size_t at = reply.find(" " + name + "=");
        return at == std::string::npos ? -1 : std::stol(reply.substr(at + name.size() + 2));
    }

    // Locked: a protected register refuses a bare write (exception 3).
    bool locked()
    {
        const CliRun bare = kvectl({"--port", sim.pty(), "write", "1572", "0x3F80", "0"});
        return bare.code == 1 && bare.err.find("Величина данных превышает допустимое значение.") != std::string::npos;
    }

    CliRun adjust(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--port", sim.pty(), "adjust"});
        return kvectl(args);
    }

    KvesimProcess sim{KVESIM_PATH};
    QTemporaryDir dir;
    WorkingFolder cwd{dir.path()};
};

} // namespace

TEST_F(KvectlAdjust, ZeroToTheReference)
{
    control("pressure 0.7");
    control("set 1568 16128 0"); // SHIFT_USR 0.5: the device reads 1.2
    const CliRun r = adjust({"zero", "--target", "0", "--readings", "4"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(floatAt(1568), -0.7f);
    EXPECT_NE(r.out.find("Подстройка нуля: требуемое 0 кПа, среднее 5 показаний 1.2 кПа"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SHIFT_USR 0.5 -> -0.7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Записано в прибор и прочитано обратно.\nПоказание после записи "), std::string::npos)
        << r.out;
    EXPECT_TRUE(locked());
    // Nothing of its own in the working folder: the record is the output.
    EXPECT_FALSE(QFile::exists(dir.filePath("calib.csv")));
}

TEST_F(KvectlAdjust, SpanToTheReferenceAsJson)
{
    control("pressure 245");
    const CliRun r = adjust({"span", "--target", "250", "--readings", "3", "--json"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(schemaErrors(QByteArray::fromStdString(r.out), QStringLiteral("kvectl/adjust.schema.json")), "");
    EXPECT_EQ(QString::number(floatAt(1300), 'f', 6), QStringLiteral("1.020408"));
    EXPECT_EQ(floatAt(1572), 1.0f);
    for (const char* part : {"\"verdict\": \"written\"", "\"average\": 245", "\"readings\": 4", "\"locked\": true",
                             "\"name\": \"DIAP\"", "\"register\": 1300", "\"value\": 1.0204082"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << '\n' << r.out;
    EXPECT_TRUE(locked());
}

// What refuses to go on before a write, and what a Yes changes: in every
// case the trim registers keep their values and the device ends locked.
TEST_F(KvectlAdjust, RefusalsWriteNothingAndLeaveTheDeviceLocked)
{
    struct Row
    {
        const char* what;
        std::vector<std::string> setup;
        std::vector<std::string> args;
        int code;
        const char* says;
        bool unlocked; // whether the run got as far as the unlock
    };
    const Row rows[] = {
        {"target beyond the sensor's range",
         {},
         {"zero", "--target", "250.5"},
         2,
         "Требуемое значение 250.5 кПа лежит вне диапазона датчика (от 0 до 250 кПа).",
         false},
        {"target no number", {}, {"zero", "--target", "1e39"}, 2, "--target: нужно число", false},
        {"readings spread wider than allowed",
         {"noise 2"},
         {"zero", "--target", "0", "--readings", "4", "--stable", "0.01"},
         1,
         "Показания не установились: их разброс",
         true},
        {"factor question unanswered",
         {"set 1572 0x3F33 0x3333"},
         {"span", "--target", "250", "--readings", "1"},
         2,
         "вопрос без ответа: «Величина diap_usr слишком мала.» (ответ Да даёт --accept-factors или --yes)",
         true},
        {"dry run",
         {"pressure 1"},
         {"zero", "--target", "0", "--readings", "1", "--dry-run"},
         0,
         "Рассчитано, не записано (--dry-run).",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        control("noise 0");
        control("set 1568 0 0 0 0 0x3F80 0"); // SHIFT_USR 0, SHIFT_SCALE 0, DIAP_USR 1
        for (const std::string& command : row.setup)
            control(command);
        const float shiftUsr = floatAt(1568);
        const float diap = floatAt(1300);
        const float diapUsr = floatAt(1572);
        const long writes = stat("write");
        const CliRun r = adjust(row.args);
        EXPECT_EQ(r.code, row.code) << r.err << r.out;
        EXPECT_NE((r.out + r.err).find(row.says), std::string::npos) << r.err << r.out;
        EXPECT_EQ(floatAt(1568), shiftUsr);
        EXPECT_EQ(floatAt(1300), diap);
        EXPECT_EQ(floatAt(1572), diapUsr);
        // Only the unlock and the lock went out, or nothing at all.
        EXPECT_EQ(stat("write") - writes, row.unlocked ? 3 : 0);
        EXPECT_TRUE(locked());
    }

    // The same question answered: the span takes DIAP_USR at its limit 0.8,
    // not the 0.7 the device reads with: 250 / 175 x 0.8.
    control("set 1572 0x3F33 0x3333");
    control("pressure 250");
    const CliRun yes = adjust({"span", "--target", "250", "--readings", "1", "--accept-factors", "--json"});
    ASSERT_EQ(yes.code, 0) << yes.err << yes.out;
    EXPECT_EQ(schemaErrors(QByteArray::fromStdString(yes.out), QStringLiteral("kvectl/adjust.schema.json")), "");
    EXPECT_EQ(floatAt(1572), 1.0f);
    EXPECT_EQ(QString::number(floatAt(1300), 'f', 6), QStringLiteral("1.142857"));
    EXPECT_TRUE(locked());
}

// --json for a refusal and for a run stopped by a signal mid-average: valid,
// with nothing written, and the device locked again.
TEST_F(KvectlAdjust, SignalDuringTheAveragingLocksAndWritesNothing)
{
    control("pressure 0.7");
    const float shiftUsr = floatAt(1568);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess child;
        child.setWorkingDirectory(dir.path());
        child.setProcessEnvironment(kvectlEnvironment());
        child.start(QStringLiteral(KVECTL_PATH),
                    {QStringLiteral("--port"), QString::fromStdString(sim.pty()), QStringLiteral("--json"),
                     QStringLiteral("adjust"), QStringLiteral("zero"), QStringLiteral("--target"), QStringLiteral("0"),
                     QStringLiteral("--readings"), QStringLiteral("1000")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // The averaging has begun once the processing block has been read a
        // few times: the opening reads it no more than once.
        const long reads = stat("read");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (stat("read") - reads < 12 && std::chrono::steady_clock::now() < deadline)
            child.waitForFinished(20);
        ASSERT_EQ(child.state(), QProcess::Running);
        ::kill(pid_t(child.processId()), signal);
        ASSERT_TRUE(child.waitForFinished(10000));
        const QByteArray out = child.readAllStandardOutput();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 1) << out.toStdString();
        EXPECT_EQ(schemaErrors(out, QStringLiteral("kvectl/adjust.schema.json")), "");
        EXPECT_TRUE(out.contains("\"verdict\": \"stopped\"")) << out.toStdString();
        EXPECT_TRUE(out.contains("\"written\": [\n    ]") || out.contains("\"written\": []")) << out.toStdString();
        EXPECT_EQ(floatAt(1568), shiftUsr);
        EXPECT_TRUE(locked());
    }
}

TEST(KvectlAdjustArguments, RefusedBeforeThePortOpens)
{
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"adjust"},
                                                 {"adjust", "gain", "--target", "1"},
                                                 {"adjust", "zero"},
                                                 {"adjust", "zero", "--target"},
                                                 {"adjust", "zero", "--target", "abc"},
                                                 {"adjust", "zero", "--target", "0", "--readings", "0"},
                                                 {"adjust", "zero", "--target", "0", "--stable", "-1"},
                                                 {"adjust", "zero", "--target", "0", "--accept-everything"}}) {
        const CliRun r = kvectl(args);
        EXPECT_EQ(r.code, 2) << args.size();
        EXPECT_NE(r.err.find("kvectl: adjust: "), std::string::npos) << r.err;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("dev.dat")));
}
