// SPDX-License-Identifier: MIT
// kvectl scan against kvesim with two devices on one line: the fast and the
// standard search find them, a line without devices exits 1, and bad
// arguments are refused before the port is touched.
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"
#include "support/link_test_support.h"
#include "support/working_folder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kve;
using namespace kve::test;

namespace {

void writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class KvectlScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ready()) << sim.pty();
        ASSERT_TRUE(dir.isValid());
    }

    // Side by side in address, so that a search needs few combinations to
    // meet both; each silent combination costs a probe's whole time-out.
    KvesimProcess sim{KVESIM_PATH,
                      {"--device", "address=1,baud=19200,parity=none", "--device", "address=2,baud=38400,parity=odd"}};
    QTemporaryDir dir;
    WorkingFolder cwd{dir.path()};
};

// Every parity at both rates, the broadcast address included: each device is
// found once, at its own rate and parity only.
TEST_F(KvectlScan, FastSearchFindsBothDevices)
{
    const CliRun r = kvectl({"--port", sim.pty(), "scan", "--bauds", "19200,38400", "--parities", "all", "--from", "0",
                             "--to", "2", "--fast"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "19200,none,1\n38400,odd,2\n");
    EXPECT_EQ(r.err, ""); // no progress line: stderr is no terminal
}

// Each combination read as the window reads: here one attempt with short
// time-outs, so that a silent address costs a fraction of a second. A
// configured address that reads may not use (255) does not matter to a scan.
TEST_F(KvectlScan, StandardSearchWithTheLinkSettings)
{
    writeFile(dir, "dev.dat", "[DEVICE]\r\nNetAdrr=255\r\n[SETTINGS]\r\nReask_val=1\r\nTimeOut=100\r\n");
    writeFile(dir, "to.dat", "[TIME_OUTS]\r\nRTTM19200=1\r\nRTTM38400=1\r\n");
    const CliRun r = kvectl({"--port", sim.pty(), "scan", "--bauds", "38400,19200", "--from", "3", "--to", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "38400,odd,2\n");

    const CliRun none = kvectl({"--port", sim.pty(), "scan", "--bauds", "9600", "--parities", "even,odd", "--to", "1"});
    EXPECT_EQ(none.code, 1) << none.err;
    EXPECT_EQ(none.out, "");
}

TEST(KvectlScanArguments, RefusedBeforeThePortIsOpened)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--bauds", "12"},
                                                                                      {"--bauds", ""},
                                                                                      {"--parities", "odd,maybe"},
                                                                                      {"--from", "248"},
                                                                                      {"--to", "-1"},
                                                                                      {"--parities"},
                                                                                      {"--bogus"}}) {
        std::vector<std::string> line{"--port", "/nonexistent", "scan"};
        line.insert(line.end(), args.begin(), args.end());
        const CliRun r = kvectl(line);
        EXPECT_EQ(r.code, 2) << args.front() << ": " << r.err;
        EXPECT_EQ(r.err.rfind("kvectl: scan: ", 0), 0u) << r.err;
    }
}

} // namespace
