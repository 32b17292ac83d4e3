// SPDX-License-Identifier: MIT
#include "link/link_settings.h"
#include "link/open_port.h"
#include "link/port_map.h"
#include "support/link_test_support.h"

#include <QFile>

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

using namespace kve;
using namespace kve::test;

namespace {

// Reads the expected bytes of a reference file from the fixtures folder.
QByteArray fixture(const char* name)
{
    return readAll(QStringLiteral(KVE_LINK_FIXTURES "/") + QLatin1String(name));
}

// Writes exactly the given bytes: WriteOnly truncates an existing file and no line-end conversion
// is done. The file is closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Loading from files that do not exist creates them with defaults, compared byte for byte with the
// fixtures. useLogFile is preset to 7 to show loading overwrites it.
TEST(LinkSettingsFiles, CreatedInAnEmptyDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LinkSettings s;
    s.useLogFile = 7;
    EXPECT_TRUE(LoadLinkSettings(s, dir.filePath("dev.dat")));
    EXPECT_TRUE(LoadTimeoutTable(s, dir.filePath("to.dat")));
    EXPECT_EQ(readAll(dir.filePath("dev.dat")), fixture("dev_created.dat"));
    EXPECT_EQ(readAll(dir.filePath("to.dat")), fixture("to_created.dat"));
    EXPECT_EQ(s.useLogFile, 0); // a new file starts with logging off
    EXPECT_EQ(s.baudIndex, kBaudIndex19200);
    EXPECT_EQ(s.attempts, 2);
    EXPECT_EQ(s.retryMask, 127);
    // The per-byte and interval timeout tables default to 192.
    EXPECT_EQ(s.timeouts.perByte[0], 192);
    EXPECT_EQ(s.timeouts.interval[8], 192);
}

TEST(LinkSettingsFiles, NormalisedAndWrittenBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dev.dat");
    // A lower-case section name, a hex port number and several values out of range.
    writeFile(path, "[com_settings]\r\nnumber=0x0C\r\nSettings=9600,E,8,1\r\n"
                    "[DEVICE]\r\nNetAdrr=0\r\n"
                    "[SETTINGS]\r\nTimeOut=-1\r\nTimeGapDev=300\r\nTimeGapPrg=256\r\nReask_val=0\r\n");
    LinkSettings s;
    ASSERT_TRUE(LoadLinkSettings(s, path));
    // "0x0C" is read as hex, giving 12.
    EXPECT_EQ(s.portNumber, 12);
    // "9600,E" gives baud index 6 and parity 2.
    EXPECT_EQ(s.baudIndex, 6);
    EXPECT_EQ(s.parity, 2);
    // NetAdrr 0 is raised to 1, while 255 is kept as it is, as the second load shows.
    EXPECT_EQ(s.netAddress, 1);
    EXPECT_EQ(s.timeOut, 65535); // 16-bit wrap
    // 300 and 256 are both cut to 255.
    EXPECT_EQ(s.timeGapDev, 255);
    EXPECT_EQ(s.timeGapPrg, 255);
    // Reask_val 0 becomes one attempt.
    EXPECT_EQ(s.attempts, 1);
    EXPECT_EQ(s.useLogFile, 1); // an existing file without the key turns logging on
    EXPECT_EQ(s.logFileName, QStringLiteral("COM.txt"));
    // On writing back, the section name keeps its lower case. DELY and the mask 127 are added, and
    // a LOG section is appended.
    EXPECT_EQ(readAll(path), QByteArray("[com_settings]\r\nnumber=12\r\nSettings=9600,E,8,1\r\nDELY=0\r\n"
                                        "[DEVICE]\r\nNetAdrr=1\r\n"
                                        "[SETTINGS]\r\nTimeOut=65535\r\nTimeGapDev=255\r\nTimeGapPrg=255\r\n"
                                        "Reask_val=1\r\nread_hold_reg_err_msk=127\r\n"
                                        "[LOG]\r\nUseLogFile=1\r\nLogFileName=COM.txt\r\n"));

    // Reuses s with a file that holds only the DEVICE section.
    writeFile(path, "[DEVICE]\r\nNetAdrr=255\r\n");
    ASSERT_TRUE(LoadLinkSettings(s, path));
    EXPECT_EQ(s.netAddress, 255);
}

// A log name from dev.dat is a file in the working folder or nothing: a path
// there could point the log at any file the user can write.
TEST(LinkSettingsFiles, LogFileNameOutsideTheWorkingFolderIsRefused)
{
    struct Row
    {
        const char* value;
        const char* taken;
        bool refused;
    };
    // Only a bare file name is taken. A "..", "/" or "\" in the value makes it fall back to
    // COM.txt.
    const Row rows[] = {
        {"mylog.txt", "mylog.txt", false}, {"../../.bashrc", "COM.txt", true}, {"/tmp/x.txt", "COM.txt", true},
        {"logs/x.txt", "COM.txt", true},   {"..\\x.txt", "COM.txt", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        QTemporaryDir dir;
        const QString path = dir.filePath("dev.dat");
        writeFile(path, QByteArray("[LOG]\r\nUseLogFile=1\r\nLogFileName=") + row.value + "\r\n");
        LinkSettings s;
        QString refused;
        // Loading still succeeds; the refusal is reported through the third argument.
        EXPECT_TRUE(LoadLinkSettings(s, path, &refused));
        EXPECT_EQ(s.logFileName.toStdString(), row.taken);
        EXPECT_EQ(!refused.isEmpty(), row.refused) << refused.toStdString();
        if (row.refused) {
            EXPECT_TRUE(refused.contains(QString::fromUtf8(row.value))) << refused.toStdString();
            EXPECT_TRUE(refused.contains(QStringLiteral("dev.dat"))) << refused.toStdString();
            // The refused name is also replaced in the file itself.
            EXPECT_TRUE(readAll(path).contains("LogFileName=COM.txt\r\n"));
        }
    }
}

TEST(LinkSettingsFiles, SaveComposesSettingsAndKeepsTheMask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dev.dat");
    LinkSettings s;
    // Loading a fresh file first supplies the defaults for every field not set below.
    ASSERT_TRUE(LoadLinkSettings(s, path));
    s.baudIndex = 6;
    s.parity = 1;
    s.attempts = 3;
    s.retryMask = 5; // never written on save
    s.timeGapPrg = 300;
    s.netAddress = 247;
    s.useLogFile = 1;
    s.logFileName = QStringLiteral("x.txt");
    ASSERT_TRUE(SaveLinkSettings(s, path));
    // Saving writes COM_SETTINGS in upper case and Number=1, the default. Parity 1 becomes O, and
    // "8,2" is always written. TimeGapPrg 300 is cut to 255, and attempts 3 becomes Reask_val=3.
    // The mask is written as 127 whatever retryMask holds.
    EXPECT_EQ(readAll(path), QByteArray("[COM_SETTINGS]\r\nNumber=1\r\nSettings=9600,O,8,2\r\nDELY=0\r\n"
                                        "[DEVICE]\r\nNetAdrr=247\r\n"
                                        "[SETTINGS]\r\nTimeOut=2000\r\nTimeGapDev=0\r\nTimeGapPrg=255\r\n"
                                        "Reask_val=3\r\nread_hold_reg_err_msk=127\r\n"
                                        "[LOG]\r\nUseLogFile=1\r\nLogFileName=x.txt\r\n"));
}

TEST(LinkSettingsFiles, FailedWriteIsReturnedNotThrown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/dev.dat"); // the folder does not exist
    LinkSettings s;
    // The write into a folder that does not exist fails, and the failure comes back as ok false
    // with a message.
    const FileResult r = LoadLinkSettings(s, path);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(s.attempts, 2); // the values are still loaded
    EXPECT_FALSE(SaveLinkSettings(s, path).ok);
}

TEST(LinkSettingsText, ParseAndCompose)
{
    struct Row
    {
        const char* text;
        uint16_t baud;
        uint16_t parity;
    };
    // "abc" falls back to 19200 and N. In "1200,2400,o" the 2400 wins, index 4, and lower-case "o"
    // is no parity letter, so parity stays 0.
    const Row parsed[] = {
        {"9600,E,8,1", 6, 2}, {"115200,O,8,1", 10, 1}, {"19200,N,8,1", 7, 0},
        {"abc", 7, 0},        {"1200,2400,o", 4, 0}, // the last rate found wins; letters are case-sensitive
        {"4800,N,E,O", 5, 1},                        // so does the last parity letter
        {"57600,e", 9, 0},
    };
    for (const Row& row : parsed) {
        SCOPED_TRACE(row.text);
        uint16_t baud = 0;
        // baud and parity start at 0 and 9, so each row shows both are always overwritten.
        uint16_t parity = 9;
        parseLineSettings(QString::fromLatin1(row.text), baud, parity);
        EXPECT_EQ(baud, row.baud);
        EXPECT_EQ(parity, row.parity);
    }
    // Parity 1 gives O, 2 gives E, and other values give N. Baud index 0 comes out as 19200. Stop
    // bits are always written as 2.
    EXPECT_EQ(composeLineSettings(6, 1), QStringLiteral("9600,O,8,2"));
    EXPECT_EQ(composeLineSettings(10, 2), QStringLiteral("115200,E,8,2"));
    EXPECT_EQ(composeLineSettings(0, 3), QStringLiteral("19200,N,8,2"));
}

TEST(OpenPortTest, ReportsFailureOnlyWhenAsked)
{
    QTemporaryDir dir;
    struct Reporter : PortFailureReporter
    {
        std::vector<QString> shown;
        void showPortFailure(const QString& title, const QString& text) override
        {
            shown.push_back(title + u'|' + text);
        }
    } reporter;
    // The map's file does not exist yet, so COM3 is not mapped.
    PortMap map(dir.filePath("ports.dat"));
    ScriptedPort port;
    // With a null reporter a failure is only returned.
    EXPECT_FALSE(OpenPort(port, map, 3, kBaudIndex19200, 8, kParityNone, 1, 2000, nullptr)); // not mapped
    EXPECT_TRUE(reporter.shown.empty());
    EXPECT_FALSE(OpenPort(port, map, 3, kBaudIndex19200, 8, kParityNone, 1, 2000, &reporter));
    ASSERT_EQ(reporter.shown.size(), 1u);
    EXPECT_EQ(reporter.shown[0], QStringLiteral("Ошибка|Невозможно открыть последовательный порт"));

    // Maps COM3 to a device path so that ScriptedPort opens it.
    writeFile(dir.filePath("ports.dat"), "[PORTS]\r\nCOM3=/dev/fake\r\n");
    // Baud index 5 with a 1500 timeout. The constant comes straight from that argument; interval
    // and multiplier come out at 48 for this index.
    EXPECT_TRUE(OpenPort(port, map, 3, 5, 8, 0, 1, 1500, &reporter));
    EXPECT_EQ(port.timeouts().interval, 48u);
    EXPECT_EQ(port.timeouts().multiplier, 48u);
    EXPECT_EQ(port.timeouts().constant, 1500u);
}

TEST(OpenPortTest, ReasonGoesOnASecondLine)
{
    struct Row
    {
        const char* what;
        int error;
        const char* hint; // after the system's text
    };
    const Row rows[] = {
        {"no rights", EACCES, " — нет прав: пользователь не в группе dialout"},
        {"not permitted", EPERM, " — нет прав: пользователь не в группе dialout"},
        {"held by another program", EBUSY, " — порт занят другой программой"},
        {"no such device: the system's word alone", ENOENT, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The reason is the path, the system's text for the error, and a hint only for permission
        // and busy errors.
        EXPECT_EQ(portFailureReason("/dev/ttyUSB0", row.error), QStringLiteral("/dev/ttyUSB0: ")
                                                                    + QString::fromLocal8Bit(std::strerror(row.error))
                                                                    + QString::fromUtf8(row.hint));
    }

    // A reporter that shows reasons gets it apart from the unchanged first line.
    QTemporaryDir dir;
    // Overriding the reason method routes failures to it; the plain method is not called, since
    // "no reason" never appears in the expected list.
    struct Reporter : PortFailureReporter
    {
        std::vector<QString> shown;
        void showPortFailure(const QString&, const QString&) override { shown.push_back(QStringLiteral("no reason")); }
        void showPortFailureReason(const QString& title, const QString& text, const QString& reason) override
        {
            shown.push_back(title + u'|' + text + u'|' + reason);
        }
    } reporter;
    PortMap map(dir.filePath("ports.dat"));
    ScriptedPort port;
    EXPECT_FALSE(OpenPort(port, map, 3, kBaudIndex19200, 8, kParityNone, 1, 2000, &reporter));
    // An empty device path fails with both lines in the result's message, separated by a newline.
    const PortOpenResult unnamed = openPortPath(port, "", kBaudIndex19200, 8, kParityNone, 2000, &reporter);
    EXPECT_FALSE(unnamed);
    EXPECT_EQ(unnamed.message(),
              QStringLiteral("Невозможно открыть последовательный порт\nустройство порта не задано"));
    EXPECT_EQ(reporter.shown,
              (std::vector<QString>{
                  QStringLiteral("Ошибка|Невозможно открыть последовательный порт|COM3 нет в ports.dat"),
                  QStringLiteral("Ошибка|Невозможно открыть последовательный порт|устройство порта не задано")}));
}
