// SPDX-License-Identifier: MIT
#pragma once

// kvegate.conf: the broker the gateway publishes to and the lines it polls.
// UTF-8, "key = value" lines under [broker] and one [line NAME] section per
// line; '#' and ';' start a comment line. A mistake is told with the file,
// the line and the key, and the gateway does not start.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kve::gate {

struct BrokerConfig
{
    std::string host = "localhost";
    uint16_t port = 1883;
    bool tls = false;
    std::string caFile;       // empty: the system's authorities
    std::string user;         // empty: no login
    std::string passwordFile; // empty: no password
    std::string clientId = "kvegate";
    std::string topicPrefix = "kve";
};

struct LineConfig
{
    std::string name; // the topic level of the line
    std::string port; // a serial path, tcp:, rfc2217: or mbtcp: entry
    uint16_t baudIndex = 0;
    uint16_t parity = 0;
    bool search = false;      // the devices are found at start
    uint16_t searchFirst = 1; // among these addresses
    uint16_t searchLast = 247;
    std::vector<uint16_t> addresses; // when not searched
    uint32_t periodMs = 1000;        // 0: the next cycle at once
    bool writes = false;             // set commands are carried out
    int sourceLine = 0;              // where the section starts, for messages
};

struct GateConfig
{
    BrokerConfig broker;
    std::vector<LineConfig> lines;
};

struct ConfigResult
{
    std::optional<GateConfig> config;
    QString error; // "FILE:LINE: [section] key: reason", in Russian
};

// Reads the file's text; path names it in messages.
ConfigResult ParseGateConfig(const QString& text, const QString& path);
ConfigResult LoadGateConfig(const QString& path);

// The broker password: under systemd's LoadCredential= from
// $CREDENTIALS_DIRECTORY/<file name of password_file>, else from the file,
// which only its owner may read. The error is a Russian message.
struct PasswordResult
{
    std::string password;
    QString error;
};
PasswordResult ReadPassword(const std::string& passwordFile, const char* credentialsDirectory);

} // namespace kve::gate
