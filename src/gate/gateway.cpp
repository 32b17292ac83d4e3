// SPDX-License-Identifier: MIT
#include "gate/gateway.h"

#include "gate/gate_config.h"
#include "gate/gate_log.h"
#include "gate/line_worker.h"
#include "gate/mqtt_publisher.h"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <ostream>

namespace kve::gate {

namespace {

// Used when no --config option is given; a later --config replaces it.
constexpr const char* kDefaultConfig = "/etc/kvegate/kvegate.conf";
// The readings kept while the broker is away: 600 cycles of 16 devices,
// ten minutes of a busy line at one cycle a second.
constexpr size_t kQueueLimit = 9600;
// How long a stop waits for the broker to take the last messages.
constexpr int kStopWaitMs = 3000;

// Writes to the stream the caller passes rather than to the log, so under main the help goes to
// stdout.
void printHelp(std::ostream& out)
{
    out << "Usage: kvegate [--config FILE]\n"
           "\n"
           "Polls the transmitters of the lines named in the settings file and publishes\n"
           "their readings, identity and configuration to an MQTT broker; carries out get\n"
           "and set commands that come through the broker. Stops on SIGTERM or SIGINT,\n"
           "leaving every device locked.\n"
           "\n"
           "Options:\n"
           "  --config FILE   the settings file (default /etc/kvegate/kvegate.conf)\n"
           "  --check         read the settings and the password, then exit\n"
           "  --help          this text\n"
           "\n"
           "Exit status: 0 after SIGTERM or SIGINT (or a --check passed), 1 when the\n"
           "broker connection cannot be set up, 2 for bad options or settings.\n";
}

// "PREFIX/LINE/SERIAL/cmd/VERB" into the line's name and the command.
bool commandOfTopic(const std::string& prefix, const std::string& topic, std::string& line, DeviceCommand& command)
{
    // rfind at position 0 is a prefix test: "kve/north/1234/cmd/get" passes for prefix "kve",
    // while "kvex/..." and "xkve/..." do not.
    if (topic.rfind(prefix + '/', 0) != 0)
        return false;
    std::vector<std::string> levels;
    size_t from = prefix.size() + 1;
    // Splits the rest at each slash; a trailing slash yields an empty last level, and a topic with
    // no further slash yields a single level.
    for (;;) {
        const size_t slash = topic.find('/', from);
        levels.push_back(topic.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    // Exactly LINE, SERIAL, "cmd", VERB: "kve/north/1234/cmd/set" gives line "north", serial
    // "1234", verb "set". The verb is not checked here; the worker replies to unknown verbs.
    if (levels.size() != 4 || levels[2] != "cmd")
        return false;
    line = levels[0];
    command.serial = levels[1];
    command.verb = levels[3];
    return true;
}

} // namespace

int RunGateway(const std::vector<std::string>& args, std::ostream& out)
{
    QString path = QString::fromLatin1(kDefaultConfig);
    bool checkOnly = false;
    // Options are read in order, so the last --config wins; a --config with no value after it
    // falls to the error branch.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help") {
            printHelp(out);
            return kGateExitOk;
        }
        if (args[i] == "--check") {
            checkOnly = true;
        } else if (args[i] == "--config" && i + 1 < args.size()) {
            path = QString::fromStdString(args[++i]);
        } else {
            GateLog(QStringLiteral("непонятный параметр «%1»; kvegate --help перечисляет параметры")
                        .arg(QString::fromStdString(args[i])));
            return kGateExitBadSettings;
        }
    }
    const ConfigResult loaded = LoadGateConfig(path);
    if (!loaded.config) {
        GateLog(loaded.error);
        return kGateExitBadSettings;
    }
    const GateConfig& config = *loaded.config;
    // The password is read before --check returns, so a passed check also shows that the password
    // can be read.
    const PasswordResult password = ReadPassword(config.broker.passwordFile, std::getenv("CREDENTIALS_DIRECTORY"));
    if (!password.error.isEmpty()) {
        GateLog(password.error);
        return kGateExitBadSettings;
    }
    if (checkOnly) {
        out << "settings are valid: " << config.lines.size() << " line(s)\n";
        return kGateExitOk;
    }

    // Each worker holds a reference to the publisher; the vector is declared after it, so the
    // workers are destroyed, and their threads joined, before the publisher goes.
    MqttPublisher publisher(config.broker, password.password, kQueueLimit);
    std::vector<std::unique_ptr<LineWorker>> lines;
    for (const LineConfig& line : config.lines)
        lines.push_back(std::make_unique<LineWorker>(line, config.broker.topicPrefix, publisher));
    const std::string prefix = config.broker.topicPrefix;
    // The callback runs on libmosquitto's network thread. It only parses the topic and hands the
    // command to the worker of that line through submit; a malformed topic or an unknown line is
    // dropped without a reply.
    const std::string failed = publisher.start([&lines, &prefix](const IncomingCommand& incoming) {
        std::string line;
        DeviceCommand command;
        if (!commandOfTopic(prefix, incoming.topic, line, command))
            return;
        command.payload = incoming.payload;
        command.replyTopic = incoming.responseTopic;
        command.correlation = incoming.correlation;
        for (const auto& worker : lines)
            if (worker->name() == line)
                worker->submit(std::move(command));
    });
    // The workers' threads have not started yet, so their destructors on this return have nothing
    // to join.
    if (!failed.empty()) {
        GateLog(QString::fromStdString(failed));
        return kGateExitFailed;
    }
    // Workers start only once the publisher is running, so their first states are either sent or
    // kept for the next connect.
    for (const auto& worker : lines)
        worker->start();
    GateLog(QStringLiteral("запущен: линий %1, брокер %2:%3")
                .arg(lines.size())
                .arg(QString::fromStdString(config.broker.host))
                .arg(config.broker.port));

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    int signal = 0;
    // Works only because main blocked these signals in every thread before any started; it returns
    // with the first one delivered.
    sigwait(&stopSignals, &signal);
    GateLog(QStringLiteral("остановка (%1)").arg(QString::fromLatin1(signal == SIGTERM ? "SIGTERM" : "SIGINT")));

    // All workers are asked to stop before any is joined, so the lines wind down in parallel
    // rather than one after another.
    for (const auto& worker : lines)
        worker->requestStop();
    for (const auto& worker : lines)
        worker->join();
    // Stopped after the workers, so their last offline states are already handed to the publisher
    // when it waits for acknowledgements.
    publisher.stop(kStopWaitMs);
    if (const uint64_t dropped = publisher.dropped())
        GateLog(QStringLiteral("за время работы отброшено показаний из-за недоступности брокера: %1").arg(dropped));
    return kGateExitOk;
}

} // namespace kve::gate
