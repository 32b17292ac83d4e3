// SPDX-License-Identifier: MIT
#include "cli/cli.h"
#include "support/json_schema.h"
#include "support/kvectl_run.h"

#include "support/link_test_support.h"
#include "support/pty_pair.h"
#include "support/working_folder.h"

#include "link/link_settings.h"
#include "link/posix_serial_port.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace kve;
using namespace kve::test;

namespace {

// Plays one device on the master side: waits for a request of the expected
// length, records it and sends the scripted answer.
class Responder
{
public:
    Responder(PtyPair& pty, size_t requestLength, Bytes answer)
        : m_thread([this, &pty, requestLength, answer] {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (request.size() < requestLength && std::chrono::steady_clock::now() < deadline) {
                  pollfd pfd{pty.master(), POLLIN, 0};
                  if (::poll(&pfd, 1, 20) > 0) {
                      uint8_t buf[256];
                      const ssize_t n = ::read(pty.master(), buf, sizeof buf);
                      if (n > 0)
                          request.insert(request.end(), buf, buf + n);
                  }
              }
              if (!answer.empty())
                  pty.writeMaster(answer);
          })
    {
    }
    ~Responder() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    Bytes request;

private:
    std::thread m_thread;
};

} // namespace

TEST(Kvectl, ReadRoundTripOnAPty)
{
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    Responder device(pty, 8, hex("01 03 04 00 0A 00 0B 9B F6"));
    const CliRun r = kvectl({"read", "0x512", "2", "--port", pty.slavePath(), "--log", "ex.txt"});
    device.join();
    EXPECT_EQ(device.request, hex("01 03 05 12 00 02 64 C2"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1298 10 0x000A\n1299 11 0x000B\n");
    // Rate, parity and address come from the folder: its files are made as
    // the window makes them.
    EXPECT_TRUE(QFile::exists(dir.filePath("dev.dat")));
    EXPECT_TRUE(QFile::exists(dir.filePath("to.dat")));
    EXPECT_TRUE(readAll(dir.filePath("ex.txt")).contains("Answ: 01 03 04 00 0a 00 0b 9b f6"));
}

// A run whose options name the whole link writes no dev.dat or to.dat into
// the folder; ports.dat only when the port is a number. A missing file
// stands for the values the window would create it with.
TEST(Kvectl, WholeLinkOnTheCommandLineLeavesTheFolderAlone)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    const std::vector<std::string> link{"--baud", "19200", "--parity", "none", "--address", "1"};
    const auto files = [](const QTemporaryDir& dir) {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    };
    {
        QTemporaryDir dir;
        WorkingFolder cwd(dir.path());
        Responder device(pty, 8, hex("01 03 04 00 0A 00 0B 9B F6"));
        std::vector<std::string> args{"read", "0x512", "2", "--port", pty.slavePath()};
        args.insert(args.end(), link.begin(), link.end());
        const CliRun r = kvectl(args);
        device.join();
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(files(dir), QStringList{});
    }
    {
        QTemporaryDir dir;
        WorkingFolder cwd(dir.path());
        std::vector<std::string> args{"read", "0", "1", "--port", "COM200"};
        args.insert(args.end(), link.begin(), link.end());
        const CliRun r = kvectl(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("COM200 is not in ports.dat"), std::string::npos) << r.err;
        EXPECT_EQ(files(dir), QStringList{QStringLiteral("ports.dat")});
    }
    {
        // One setting left to the folder: both files are made, as before.
        QTemporaryDir dir;
        WorkingFolder cwd(dir.path());
        Responder device(pty, 8, hex("01 03 04 00 0A 00 0B 9B F6"));
        const CliRun r = kvectl(
            {"read", "0x512", "2", "--port", pty.slavePath(), "--baud", "19200", "--parity", "none"});
        device.join();
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(files(dir), (QStringList{QStringLiteral("dev.dat"), QStringLiteral("to.dat")}));

        LinkSettings created;
        ASSERT_TRUE(LoadLinkSettings(created).ok);
        ASSERT_TRUE(LoadTimeoutTable(created).ok);
        const LinkSettings unread;
        EXPECT_EQ(std::tie(created.portNumber, created.baudIndex, created.parity, created.netAddress,
                           created.replyDelay, created.timeOut, created.timeGapDev, created.timeGapPrg,
                           created.attempts, created.retryMask, created.useLogFile),
                  std::tie(unread.portNumber, unread.baudIndex, unread.parity, unread.netAddress, unread.replyDelay,
                           unread.timeOut, unread.timeGapDev, unread.timeGapPrg, unread.attempts, unread.retryMask,
                           unread.useLogFile));
        EXPECT_EQ(created.logFileName, unread.logFileName);
        EXPECT_EQ(created.timeouts.perByte, unread.timeouts.perByte);
        EXPECT_EQ(created.timeouts.interval, unread.timeouts.interval);
    }
}

TEST(Kvectl, WriteRoundTripWithSettingsFromDevDat)
{
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    {
        QFile f(dir.filePath("dev.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DEVICE]\r\nNetAdrr=5\r\n");
    }
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    // Address 5 from dev.dat; the device echoes start and quantity.
    Responder device(pty, 11, hex("05 10 04 16 00 01 E0 B9"));
    const CliRun r = kvectl({"--port=" + pty.slavePath(), "write", "1046", "1"});
    device.join();
    EXPECT_EQ(device.request, hex("05 10 04 16 00 01 02 00 01 12 66"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "written 1 register(s) from 1046\n");
}

TEST(Kvectl, ExchangeFailureExitsOne)
{
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    {
        QFile f(dir.filePath("dev.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SETTINGS]\r\nTimeOut=50\r\nReask_val=1\r\n");
    }
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    Responder device(pty, 8, hex("01 83 02 C0 F1"));
    const CliRun r = kvectl({"read", "0", "1", "--port", pty.slavePath()});
    device.join();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Адрес данных выходит за допустимые границы."), std::string::npos) << r.err;

    const std::string nowhere = dir.filePath("no-such-tty").toStdString();
    const CliRun missing = kvectl({"read", "0", "1", "--port", nowhere});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("Невозможно открыть последовательный порт\n" + nowhere + ": "), std::string::npos)
        << missing.err;

    // Held by another program: the reason says so.
    PosixSerialPort holder;
    ASSERT_TRUE(holder.open(pty.slavePath()));
    const CliRun busy = kvectl({"read", "0", "1", "--port", pty.slavePath()});
    EXPECT_EQ(busy.code, 1);
    EXPECT_NE(busy.err.find("порт занят другой программой"), std::string::npos) << busy.err;
}

// The exchange log never holds kvectl up and never lands outside the working
// folder when its name comes from dev.dat; a name given with --log is taken
// as it stands, but only a regular file is written to.
TEST(Kvectl, ExchangeLogThatIsNoRegularFileOrOutsideTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("work"));
    WorkingFolder cwd(dir.filePath("work"));
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    const Bytes answer = hex("01 03 02 12 34 B5 33");
    const auto readOnce = [&](std::vector<std::string> options) {
        Responder device(pty, 8, answer);
        options.insert(options.end(), {"--port", pty.slavePath(), "read", "0", "1"});
        const CliRun r = kvectl(options);
        device.join();
        return r;
    };

    // A FIFO nobody reads, and one somebody does: the read goes through, the
    // message names the FIFO once, nothing goes into it.
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    const CliRun unread = readOnce({"--log", "fifo"});
    EXPECT_EQ(unread.code, 0) << unread.err;
    EXPECT_EQ(unread.out, "0 4660 0x1234\n");
    EXPECT_EQ(unread.err, "kvectl: «fifo» — не обычный файл; журнал в него не пишется.\n");
    const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const CliRun read = readOnce({"--log", dir.filePath("work/fifo").toStdString()});
    EXPECT_EQ(read.code, 0) << read.err;
    EXPECT_NE(read.err.find("не обычный файл"), std::string::npos) << read.err;
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);

    // From dev.dat a path is refused with its reason, and the log kept here.
    {
        QFile f(dir.filePath("work/dev.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[LOG]\r\nUseLogFile=1\r\nLogFileName=../outside.txt\r\n");
    }
    const CliRun refused = readOnce({});
    EXPECT_EQ(refused.code, 0) << refused.err;
    EXPECT_NE(refused.err.find("«../outside.txt» (LogFileName в dev.dat) отклонено"), std::string::npos) << refused.err;
    EXPECT_FALSE(QFile::exists(dir.filePath("outside.txt")));
    EXPECT_TRUE(readAll(dir.filePath("work/COM.txt")).contains("Send: 01 03 00 00 00 01 84 0a"));

    // Given on the command line, a path is the user's own choice.
    const CliRun given = readOnce({"--log", "../given.txt"});
    EXPECT_EQ(given.code, 0) << given.err;
    EXPECT_TRUE(readAll(dir.filePath("given.txt")).contains("Answ: 01 03 02 12 34 b5 33"));
}

TEST(Kvectl, BadArgumentsExitTwo)
{
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    const std::vector<std::vector<std::string>> rows{
        {},
        {"dump", "extra"},
        {"read", "1"},
        {"read", "12x", "1"},
        {"read", "0", "0"},
        {"read", "0", "126"},
        {"read", "70000", "1"},
        {"write", "1"},
        {"write", "1", "0x10000"},
        {"read", "0", "1", "--parity", "mark"},
        {"read", "0", "1", "--baud", "1234"},
        {"read", "0", "1", "--address", "256"},
        {"read", "0", "1", "--port", "COM0"},
        {"read", "0", "1", "--port"},
        {"read", "0", "1", "--speed", "9600"},
    };
    for (const auto& args : rows) {
        std::string line;
        for (const auto& a : args)
            line += a + ' ';
        SCOPED_TRACE(line);
        const CliRun r = kvectl(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("kvectl: "), std::string::npos);
    }
    // Nothing was opened or created for a bad command line.
    EXPECT_FALSE(QFile::exists(dir.filePath("dev.dat")));

    const CliRun help = kvectl({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* word :
         {"read START COUNT", "write START VALUE...", "--port", "--baud", "--parity", "--address", "--log", "0x"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

// --json: the outcome as one document on stdout whatever happened, valid
// against its schema, with the exit code of the text mode.
TEST(Kvectl, JsonDocumentsForSuccessExceptionAndRefusal)
{
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    {
        QFile f(dir.filePath("dev.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SETTINGS]\r\nTimeOut=50\r\nReask_val=1\r\n");
    }
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    {
        Responder device(pty, 8, hex("01 03 04 00 0A 00 0B 9B F6"));
        const CliRun r = kvectl({"--json", "read", "0x512", "2", "--port", pty.slavePath()});
        device.join();
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(schemaErrors(QByteArray::fromStdString(r.out), QStringLiteral("kvectl/read.schema.json")), "");
        EXPECT_NE(r.out.find("\"register\": 1299"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\"value\": 11"), std::string::npos) << r.out;
    }
    {
        Responder device(pty, 8, hex("01 83 02 C0 F1"));
        const CliRun r = kvectl({"read", "0", "1", "--json", "--port", pty.slavePath()});
        device.join();
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(schemaErrors(QByteArray::fromStdString(r.out), QStringLiteral("kvectl/read.schema.json")), "");
        for (const char* part :
             {"\"exception\": 2", "\"device_exception\"", "\"exit\": 1", "Адрес данных выходит за допустимые границы."})
            EXPECT_NE(r.out.find(part), std::string::npos) << part << '\n' << r.out;
    }
    // Refused before the port is opened, and a port that does not open.
    const struct
    {
        std::vector<std::string> args;
        int code;
    } refused[] = {
        {{"--json", "read", "1"}, 2},
        {{"--json", "frobnicate"}, 2},
        {{"read", "0", "1", "--baud", "7", "--json"}, 2},
        {{"--json", "read", "0", "1", "--port", dir.filePath("no-such-tty").toStdString()}, 1},
    };
    for (const auto& row : refused) {
        const CliRun r = kvectl(row.args);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.code, row.code) << r.out;
        EXPECT_EQ(schemaErrors(QByteArray::fromStdString(r.out), QStringLiteral("kvectl/read.schema.json")), "");
    }
}

// kvectl COMMAND --help tells that command only.
TEST(Kvectl, CommandHelp)
{
    const CliRun r = kvectl({"read", "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("Usage: kvectl [OPTIONS] read START COUNT\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("decimal value, hexadecimal value"), std::string::npos);
    EXPECT_EQ(r.out.find("restore"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("scan tries"), std::string::npos);
    // The whole --help still holds every command's text.
    const CliRun all = kvectl({"--help"});
    for (const char* part : {"decimal value, hexadecimal value", "restore FILE writes", "scan tries", "--json"})
        EXPECT_NE(all.out.find(part), std::string::npos) << part;
}

TEST(Kvectl, ExecutableExitCodes)
{
    const auto status = [](const std::string& args) {
        const int raw = std::system((std::string(KVECTL_PATH) + " " + args + " >/dev/null 2>&1").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(status("--help"), 0);
    EXPECT_EQ(status("read 0"), 2);
    EXPECT_EQ(status("frobnicate"), 2);
}

// Address 0 is a broadcast: no device answers it, so a write goes out once
// and is reported as sent, and a read (which could only time out) is refused,
// as is a read at 255, whose answer nothing would check.
TEST(Kvectl, SpecialAddresses)
{
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    {
        Responder device(pty, 11, {});
        const CliRun r = kvectl({"--port", pty.slavePath(), "--address", "0", "write", "1046", "1"});
        device.join();
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "sent 1 register(s) from 1046 to every device (broadcast, no answer expected)\n");
        EXPECT_EQ(device.request, hex("00 10 04 16 00 01 02 00 01 2D 36"));
        // Sent once: nothing followed the first frame. kvectl has closed the
        // port, so the master side reads what is left and then meets EIO.
        uint8_t more[16];
        EXPECT_LT(::read(pty.master(), more, sizeof more), 1);
    }

    struct Row
    {
        const char* what;
        std::vector<std::string> args;
        const char* devDat;
    };
    const Row rows[] = {
        {"read at 0", {"--address", "0", "read", "0", "1"}, ""},
        {"read at 255", {"--address", "255", "read", "0", "1"}, ""},
        {"dump at 255 from dev.dat", {"dump"}, "[DEVICE]\r\nNetAdrr=255\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            QFile f(dir.filePath("dev.dat"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(row.devDat);
        }
        std::vector<std::string> args{"--port", pty.slavePath()};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const CliRun r = kvectl(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("reads need an address 1..247"), std::string::npos) << r.err;
    }
    uint8_t anything[16];
    EXPECT_LT(::read(pty.master(), anything, sizeof anything), 1); // no request went out
}
