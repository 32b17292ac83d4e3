// SPDX-License-Identifier: MIT
#include "gate/gate_config.h"
#include "link/link_codes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace kve::gate {
namespace {

// Used only to name the file in messages: ParseGateConfig is given the text itself, and every
// error begins with this path.
const QString kPath = QStringLiteral("/etc/kvegate/kvegate.conf");

// Beyond what the text sets, the results show the parser's defaults. These are port 8883 when TLS
// is on and no port is given, a client id of kvegate though none is set, and writes off. The
// period is 1000 ms when none is given, while an explicit 0 stays 0.
TEST(GateConfig, ReadsBrokerAndLines)
{
    const ConfigResult r = ParseGateConfig(QStringLiteral("# the plant\n"
                                                          "[broker]\n"
                                                          "host = mqtt.plant\n"
                                                          "tls = on\n"
                                                          "user = kvegate\n"
                                                          "password_file = /etc/kvegate/mqtt-password\n"
                                                          "topic_prefix = plant/kve\n"
                                                          "\n"
                                                          "[line north]\n"
                                                          "port = mbtcp:10.0.0.5:502\n"
                                                          "baud = 115200\n"
                                                          "parity = even\n"
                                                          "devices = 1,3,5-7\n"
                                                          "period = 0\n"
                                                          "writes = on\n"
                                                          "[line south]\n"
                                                          "port = /dev/ttyUSB0\n"
                                                          "baud = 9600\n"
                                                          "parity = none\n"
                                                          "devices = search 2-9\n"),
                                           kPath);
    // ASSERT, not EXPECT, because every check below dereferences the config.
    ASSERT_TRUE(r.config) << r.error.toStdString();
    const GateConfig& c = *r.config;
    EXPECT_EQ(c.broker.host, "mqtt.plant");
    EXPECT_EQ(c.broker.port, 8883) << "TLS without a port takes MQTT's TLS port";
    EXPECT_EQ(c.broker.topicPrefix, "plant/kve");
    EXPECT_EQ(c.broker.clientId, "kvegate");
    // Lines keep the order of their sections in the text.
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(c.lines[0].name, "north");
    EXPECT_EQ(c.lines[0].baudIndex, kBaudIndex115200);
    EXPECT_EQ(c.lines[0].parity, kParityEven);
    // Lists mix single addresses and inclusive ranges, expanded in order: 1,3,5-7 becomes 1, 3, 5,
    // 6, 7.
    EXPECT_EQ(c.lines[0].addresses, (std::vector<uint16_t>{1, 3, 5, 6, 7}));
    EXPECT_EQ(c.lines[0].periodMs, 0u);
    EXPECT_TRUE(c.lines[0].writes);
    // search 2-9 fills searchFirst and searchLast instead of the address list.
    EXPECT_TRUE(c.lines[1].search);
    EXPECT_EQ(c.lines[1].searchFirst, 2);
    EXPECT_EQ(c.lines[1].searchLast, 9);
    EXPECT_FALSE(c.lines[1].writes) << "writes are off unless asked for";
    EXPECT_EQ(c.lines[1].periodMs, 1000u);
}

TEST(GateConfig, MistakesNameFileLineAndKey)
{
    const QString line = QStringLiteral("[line A]\nport = /dev/ttyS0\nbaud = 19200\nparity = none\ndevices = 1\n");
    struct Row
    {
        const char* what;
        QString text;
        const char* message; // the start of the message after the path
    };
    const Row rows[] = {
        {"password in the file", QStringLiteral("[broker]\npassword = x\n") + line,
         ":2: [broker] password: пароль не хранится в файле настроек"},
        {"rate not in the list", QStringLiteral("[line A]\nport = /dev/ttyS0\nbaud = 14400\n"),
         ":3: [line A] baud: скорость 1200"},
        {"bad parity", QStringLiteral("[line A]\nparity = mark\n"), ":2: [line A] parity: чётность none, odd или even"},
        {"search over a list", QStringLiteral("[line A]\ndevices = search 1,3\n"), ":2: [line A] devices: search или"},
        {"address out of range", QStringLiteral("[line A]\ndevices = 1,248\n"), ":2: [line A] devices: "},
        {"unknown key", QStringLiteral("[broker]\nhots = x\n") + line, ":2: [broker] hots: неизвестный ключ"},
        {"key twice", QStringLiteral("[line A]\nbaud = 9600\nbaud = 19200\n"), ":3: [line A] baud: ключ задан дважды"},
        {"missing devices", QStringLiteral("[line A]\nport = /dev/ttyS0\nbaud = 19200\nparity = none\n"),
         ":1: [line A] devices: ключ не задан"},
        {"wildcard in a line name", QStringLiteral("[line a+b]\n"), ":1: [line a+b] имя линии"},
        {"slash in a line name", QStringLiteral("[line a/b]\n"), ":1: [line a/b] имя линии"},
        {"line named twice", line + QStringLiteral("[line A]\n"), ":6: [line A] линия с таким именем уже есть"},
        {"period not a number", QStringLiteral("[line A]\nperiod = 1.5\n"), ":2: [line A] period: период"},
        {"writes neither on nor off", QStringLiteral("[line A]\nwrites = maybe\n"), ":2: [line A] writes: on или off"},
        {"port 0", QStringLiteral("[broker]\nport = 0\n"), ":2: [broker] port: номер порта 1..65535"},
        {"empty topic level", QStringLiteral("[broker]\ntopic_prefix = a//b\n"), ":2: [broker] topic_prefix: "},
        {"key outside a section", QStringLiteral("host = x\n"), ":1: host: ключ вне раздела"},
        {"no lines", QStringLiteral("[broker]\nhost = x\n"), ": нет ни одного раздела [line ИМЯ]"},
        {"no equals sign", QStringLiteral("[broker]\nhost\n"), ":2: [broker] ожидается строка"},
    };
    // Each row is parsed on its own, and none may yield a config.
    for (const Row& row : rows) {
        const ConfigResult r = ParseGateConfig(row.text, kPath);
        EXPECT_FALSE(r.config) << row.what;
        EXPECT_TRUE(r.error.startsWith(kPath + QString::fromUtf8(row.message)))
            << row.what << ": " << r.error.toStdString();
    }
}

// Each test gets its own folder made by mkdtemp under /tmp, which TearDown removes with everything
// in it.
class PasswordFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/kve-gate-pw-XXXXXX";
        ASSERT_TRUE(::mkdtemp(folder));
        m_folder = folder;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // The temporary ofstream is flushed and closed at the end of its statement, before chmod runs.
    // chmod then sets the exact mode, which creating the file alone would leave to the umask.
    std::string write(const std::string& name, const std::string& text, mode_t mode)
    {
        const std::string path = m_folder + '/' + name;
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
        return path;
    }

    std::string m_folder;
};

TEST_F(PasswordFile, OwnerOnlyFileIsRead)
{
    // With no credentials folder the named file is read, and its trailing line end is dropped.
    const PasswordResult r = ReadPassword(write("pw", "s3cret\n", 0600), nullptr);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.password, "s3cret");
}

TEST_F(PasswordFile, FileOthersCanReadIsRefused)
{
    // Both a group-readable and a world-readable file are refused with an empty password, and the
    // message names chmod 600.
    for (const mode_t mode : {mode_t(0640), mode_t(0604)}) {
        const PasswordResult r = ReadPassword(write("pw", "s3cret\n", mode), nullptr);
        EXPECT_TRUE(r.password.empty());
        EXPECT_TRUE(r.error.contains(QStringLiteral("chmod 600"))) << r.error.toStdString();
    }
}

TEST_F(PasswordFile, CredentialOfSystemdWinsOverTheFile)
{
    // The credential carries the file's name; the file itself is never opened.
    std::filesystem::create_directory(m_folder + "/credentials");
    // The credential is stored with mode 0440, which the rule for password files would refuse as
    // group-readable; it is accepted here.
    write("credentials/mqtt-password", "from-systemd\n", 0440);
    // The file path points nowhere, so only the credentials folder can supply the password; its
    // file there is found by the base name of that path.
    const PasswordResult r = ReadPassword("/nonexistent/mqtt-password", (m_folder + "/credentials").c_str());
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.password, "from-systemd");
}

TEST_F(PasswordFile, MissingOrEmptyFileIsAMessage)
{
    // A missing file and a file holding only a line end both give a message.
    EXPECT_FALSE(ReadPassword(m_folder + "/none", nullptr).error.isEmpty());
    EXPECT_FALSE(ReadPassword(write("empty", "\n", 0600), nullptr).error.isEmpty());
}

} // namespace
} // namespace kve::gate
