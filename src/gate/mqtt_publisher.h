// SPDX-License-Identifier: MIT
#pragma once

// The broker connection on libmosquitto: its own network thread, reconnection
// with a growing pause, the gateway's will ("offline", retained) and MQTT 5,
// so a request's response topic and correlation data reach the reply.
//
// Readings published while the broker is away wait in a bounded queue and go
// out in order once it is back; when the queue is full the oldest is dropped
// and counted. What libmosquitto had in flight when the link broke it sends
// again itself (a reading may then arrive twice, with the same cycle number).

#include "gate/gate_config.h"
#include "gate/publisher.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

struct mosquitto;
struct mosquitto_message;
typedef struct mqtt5__property mosquitto_property;

namespace kve::gate {

// A request that came in on a command topic.
struct IncomingCommand
{
    std::string topic;
    QByteArray payload;
    std::string responseTopic; // MQTT 5; empty when the request has none
    QByteArray correlation;    // MQTT 5 correlation data, echoed in the reply
};

class MqttPublisher final : public Publisher
{
public:
    // queueLimit: the most readings kept while the broker is away.
    MqttPublisher(BrokerConfig broker, std::string password, size_t queueLimit);
    ~MqttPublisher() override;
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    // Starts the network thread; the first connection may come later. The
    // commands go to onCommand on that thread. An error message, or "".
    std::string start(std::function<void(const IncomingCommand&)> onCommand);
    // "offline" for the gateway, every message sent (up to the deadline),
    // and a clean disconnect, so the will is not published.
    void stop(int waitMs);

    void publishEvent(const std::string& topic, const QByteArray& payload, const QByteArray& correlation) override;
    void publishState(const std::string& topic, const QByteArray& payload) override;

    std::string gatewayStatusTopic() const { return m_broker.topicPrefix + "/gateway/status"; }
    uint64_t dropped() const;

private:
    struct Event
    {
        std::string topic;
        QByteArray payload;
        QByteArray correlation;
    };

    static void onConnect(mosquitto*, void* self, int rc, int flags, const mosquitto_property*);
    static void onDisconnect(mosquitto*, void* self, int rc, const mosquitto_property*);
    static void onPublish(mosquitto*, void* self, int mid, int reason, const mosquitto_property*);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*);

    // With m_mutex held.
    bool send(const std::string& topic, const QByteArray& payload, bool retain, const QByteArray& correlation);

    BrokerConfig m_broker;
    std::string m_password;
    size_t m_queueLimit;
    mosquitto* m_mosq = nullptr;
    std::function<void(const IncomingCommand&)> m_onCommand;

    // With m_mutex held: the queue sent in order, and readings go straight
    // out from now on.
    void goLive();
    int64_t unacknowledged();

    mutable std::mutex m_mutex;
    // Connected to the broker; live once what libmosquitto had in flight
    // before the break is acknowledged and the queue behind it sent.
    bool m_linkUp = false;
    bool m_connected = false;
    bool m_stopping = false;
    std::deque<Event> m_queue;
    std::map<std::string, QByteArray> m_states;
    uint64_t m_dropped = 0;

    std::mutex m_sentMutex;
    std::condition_variable m_sentChanged;
    int64_t m_unacknowledged = 0;

    // libmosquitto's network thread reconnects a link that broke, but not
    // one that never came up: until the first connection is made, this
    // thread tries again with the same growing pause.
    void retryFirstConnection();
    void endFirstConnectionRetries();
    std::thread m_firstConnection;
    std::mutex m_retryMutex;
    std::condition_variable m_retryWake;
    bool m_retryOver = false;
};

} // namespace kve::gate
