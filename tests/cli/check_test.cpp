// SPDX-License-Identifier: MIT
// kvectl check against kvesim: the pressure of each point is "applied" through
// kvesim's control channel at the moment kvectl asks for the reference, as an
// engineer (or a calibrator's driver) would. A known zero offset and span
// error show up as the as-found errors; after trimming them out the as-left
// check passes, the certificate holds it, and the device is locked again.
#include "cli/cli.h"
#include "device/guard_defaults.h"
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"
#include "support/working_folder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <streambuf>

using namespace kve;
using namespace kve::test;

namespace {

// Standard input whose every line first sets kvesim's pressure: the line is
// asked for only once the point is announced, so the device sees the new
// pressure exactly when the engineer would apply it.
class ApplyingInput : public std::streambuf
{
public:
    struct Step
    {
        double kpa;       // what kvesim is given
        std::string line; // what the engineer types
    };
    ApplyingInput(KvesimProcess& sim, std::vector<Step> steps) : m_sim(sim), m_steps(std::move(steps)) {}

protected:
    int_type underflow() override
    {
        if (m_next >= m_steps.size())
            return traits_type::eof();
        const Step& step = m_steps[m_next++];
        std::ostringstream command;
        command << "pressure " << step.kpa;
        if (m_sim.control(command.str()) != "ok")
            return traits_type::eof();
        m_buffer = step.line + "\n";
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + m_buffer.size());
        return traits_type::to_int_type(m_buffer[0]);
    }

private:
    KvesimProcess& m_sim;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::string m_buffer;
};

CliRun check(KvesimProcess& sim, const std::vector<ApplyingInput::Step>& steps, std::vector<std::string> options)
{
    ApplyingInput input(sim, steps);
    std::istream in(&input);
    std::vector<std::string> args{"--port",     sim.pty(), "check",    "--points", "0 50 100 50 0",
                                  "--readings", "4",       "--period", "0"};
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::runKvectl(args, in, out, err);
    return {code, out.str(), err.str()};
}

std::vector<std::vector<std::string>> csvCells(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

std::string word(uint16_t value)
{
    return std::to_string(value);
}

class KvectlCheck : public ::testing::Test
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

    KvesimProcess sim{KVESIM_PATH};
    QTemporaryDir dir;
    WorkingFolder cwd{dir.path()};
};

TEST_F(KvectlCheck, AsFoundErrorsAfterTrimPassesAndLocked)
{
    // kvesim: 0..250 kPa, class "0.1", so ±0.25 kPa is permitted. It is given
    // SHIFT_USR = 0.5 kPa and DIAP_USR = 1.004: it reads 1.004 p + 0.5.
    ASSERT_EQ(sim.control("set 1568 0x3F00 0"), "ok");
    ASSERT_EQ(sim.control("set 1572 0x3F80 0x8312"), "ok");
    ASSERT_EQ(sim.control("noise 0.005"), "ok");
    const std::vector<ApplyingInput::Step> run = {{0, "-"}, {125, ""}, {250, "250.0"}, {125, "125,0"}, {0, "0"}};

    const CliRun found = check(sim, run, {"--csv", "--stable", "0.05"});
    EXPECT_EQ(found.code, 3) << found.err; // did not pass
    const auto rows = csvCells(found.out);
    ASSERT_EQ(rows.size(), 6u) << found.out;
    EXPECT_EQ(rows[0][7], "error");
    const double expected[] = {0.5, 1.0, 1.5, 1.0, 0.5};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const double error = std::stod(rows[i + 1][7]);
        EXPECT_NEAR(error, expected[i], 0.02);
        EXPECT_NEAR(std::stod(rows[i + 1][8]), expected[i] / 250 * 100, 0.01); // γ, %
        EXPECT_EQ(rows[i + 1][10], "не годен");
    }
    // The pair's variation sits on its downward point.
    EXPECT_NEAR(std::stod(rows[4][9]), 0.0, 0.02);

    // The trim, as kvectl writes it: unlock, user zero 0 and factor 1, lock.
    const std::string port = sim.pty();
    const GuardWords g = kDefaultGuard;
    for (const std::vector<std::string>& write :
         std::vector<std::vector<std::string>>{{"1264", word(g.designator[0]), word(g.designator[1])},
                                               {"1278", word(g.unlockWord), word(g.unlockWord)},
                                               {"1568", "0", "0"},
                                               {"1572", "0x3F80", "0"},
                                               {"1278", "0", "0"}}) {
        std::vector<std::string> args{"--port", port, "write"};
        args.insert(args.end(), write.begin(), write.end());
        const CliRun w = kvectl(args);
        ASSERT_EQ(w.code, 0) << w.err;
    }

    const CliRun left = check(sim, run,
                              {"--as-left", "--certificate", "left.pdf", "--technician", "Петров П.П.", "--reference",
                               "Калибратор <КД-1>", "--reference-serial", "17", "--conditions", "21 °C"});
    ASSERT_EQ(left.code, 0) << left.err << left.out;
    EXPECT_NE(left.out.find("Заключение: годен"), std::string::npos) << left.out;
    ASSERT_TRUE(QFile::exists(dir.filePath("left.pdf")));
    ASSERT_TRUE(QFile::exists(dir.filePath("left.csv")));

    // Locked again: a protected register refuses a bare write.
    const CliRun bare = kvectl({"--port", port, "write", "1572", "0x3F80", "0x8312"});
    EXPECT_EQ(bare.code, 1);
    EXPECT_EQ(sim.control("get 1572 2"), "ok 16256 0");

    // The PDF's text, as a reader extracts it.
    QProcess text;
    text.start("pdftotext", {"-layout", dir.filePath("left.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Свидетельство о поверке № left", "70000", "0.0000 … 250.0000 кПа",
                                 "Калибратор <КД-1>", "Петров П.П.", "Результаты поверки после настройки",
                                 "Вариация (допускается 0.100 %)", "Заключение: прибор годен", "±0.100 %"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected << "\n" << pdf.toStdString();

    // A certificate is never written over.
    const CliRun again = check(sim, run, {"--certificate", "left.pdf"});
    EXPECT_EQ(again.code, 2);
    EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
}

TEST_F(KvectlCheck, InputEndsOrIsNoNumber)
{
    // Two references for five points: the check stops, says so, shows what it has.
    const CliRun shortInput = check(sim, {{0, "-"}, {125, "-"}}, {});
    EXPECT_EQ(shortInput.code, 3);
    EXPECT_NE(shortInput.err.find("the input ended before point 3"), std::string::npos) << shortInput.err;
    EXPECT_NE(shortInput.out.find("Заключение: не завершена"), std::string::npos) << shortInput.out;

    const CliRun garbage = check(sim, {{0, "abc"}}, {});
    EXPECT_EQ(garbage.code, 3);
    EXPECT_NE(garbage.err.find("\"abc\" is not a number"), std::string::npos) << garbage.err;

    // A class text that is no number must be given.
    ASSERT_EQ(sim.control("set 1508 0x3F3F 0"), "ok");
    const CliRun noClass = check(sim, {{0, "-"}}, {});
    EXPECT_EQ(noClass.code, 2);
    EXPECT_NE(noClass.err.find("--class"), std::string::npos) << noClass.err;
}

TEST(KvectlCheckArgs, RefusedBeforeThePortOpens)
{
    const std::pair<std::vector<std::string>, const char*> rows[] = {
        {{"--points", "0 50"}, "Число точек"},
        {{"--points", "0 200 100"}, "от 0 до 100"},
        {{"--readings", "1"}, "--readings must be 2..1000"},
        {{"--stable", "-1"}, "--stable"},
        {{"--class", "abc"}, "--class"},
        {{"--certificate", "x.txt"}, "ending in .pdf"},
        {{"--readings", "20", "--max-readings", "10"}, "--max-readings"},
        {{"--frobnicate"}, "--frobnicate needs a value"},
    };
    for (const auto& [options, message] : rows) {
        std::vector<std::string> args{"--port", "/nonexistent", "check"};
        args.insert(args.end(), options.begin(), options.end());
        const CliRun r = kvectl(args);
        EXPECT_EQ(r.code, 2) << options.front();
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}

} // namespace
