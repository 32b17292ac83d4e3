// SPDX-License-Identifier: MIT
#include "gate/mqtt_publisher.h"

#include "gate/gate_log.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <chrono>

namespace kve::gate {

namespace {

// QoS 1 for every publish and for the command subscription; acknowledgements arrive through
// onPublish and drive m_unacknowledged.
constexpr int kQos = 1;
constexpr int kKeepAliveSeconds = 30;
// The pause before the next connection attempt: 1 s, doubling up to 30 s.
constexpr unsigned kReconnectFirstSeconds = 1;
// With exponential backoff the pauses run 1, 2, 4, 8, 16, then 30 s.
constexpr unsigned kReconnectMostSeconds = 30;

QString mosquittoError(int rc)
{
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// mosquitto_lib_init runs at most once per process, even if several publishers start.
std::once_flag g_libraryReady;

} // namespace

// Only stores the settings; nothing connects until start.
MqttPublisher::MqttPublisher(BrokerConfig broker, std::string password, size_t queueLimit)
    : m_broker(std::move(broker)), m_password(std::move(password)), m_queueLimit(queueLimit)
{
}

MqttPublisher::~MqttPublisher()
{
    // Ends the retry thread before the client it uses is destroyed; loop_stop with force ends the
    // network thread even without a disconnect.
    endFirstConnectionRetries();
    if (m_mosq) {
        mosquitto_loop_stop(m_mosq, true);
        mosquitto_destroy(m_mosq);
    }
}

std::string MqttPublisher::start(std::function<void(const IncomingCommand&)> onCommand)
{
    std::call_once(g_libraryReady, [] { mosquitto_lib_init(); });
    m_onCommand = std::move(onCommand);
    // this is passed as userdata, so the static callbacks can recover the object.
    m_mosq = mosquitto_new(m_broker.clientId.c_str(), true, this);
    if (!m_mosq)
        return "клиент MQTT не создан";
    // MQTT 5 carries the response topic, the correlation data and the reason codes used here.
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    auto failed = [](const char* what, int rc) { return std::string(what) + ": " + mosquitto_strerror(rc); };
    // A password is sent only with a user name; an empty password is passed as null.
    if (!m_broker.user.empty())
        if (const int rc = mosquitto_username_pw_set(m_mosq, m_broker.user.c_str(),
                                                     m_password.empty() ? nullptr : m_password.c_str());
            rc != MOSQ_ERR_SUCCESS)
            return failed("имя и пароль брокера", rc);
    if (m_broker.tls) {
        const char* caFile = m_broker.caFile.empty() ? nullptr : m_broker.caFile.c_str();
        // Without a CA file the system certificate directory is used.
        const char* caPath = caFile ? nullptr : "/etc/ssl/certs";
        if (const int rc = mosquitto_tls_set(m_mosq, caFile, caPath, nullptr, nullptr, nullptr); rc != MOSQ_ERR_SUCCESS)
            return failed("TLS", rc);
    }
    const std::string will = gatewayStatusTopic();
    // The broker publishes a retained "offline" on the gateway status topic if the connection
    // drops without a clean disconnect; 7 is the length of "offline".
    if (const int rc = mosquitto_will_set_v5(m_mosq, will.c_str(), 7, "offline", kQos, true, nullptr);
        rc != MOSQ_ERR_SUCCESS)
        return failed("завещание шлюза", rc);
    mosquitto_reconnect_delay_set(m_mosq, kReconnectFirstSeconds, kReconnectMostSeconds, true);
    mosquitto_connect_v5_callback_set(m_mosq, &MqttPublisher::onConnect);
    mosquitto_disconnect_v5_callback_set(m_mosq, &MqttPublisher::onDisconnect);
    mosquitto_publish_v5_callback_set(m_mosq, &MqttPublisher::onPublish);
    mosquitto_message_v5_callback_set(m_mosq, &MqttPublisher::onMessage);

    // A broker that is not there yet is no reason to stop: the connection
    // is tried again, and readings wait in the queue meanwhile.
    const int connected = mosquitto_connect_async(m_mosq, m_broker.host.c_str(), m_broker.port, kKeepAliveSeconds);
    // MOSQ_ERR_ERRNO means the cause is in errno, so the system's text is logged instead of the
    // library's.
    if (connected != MOSQ_ERR_SUCCESS)
        GateLog(QStringLiteral("брокер %1:%2 пока недоступен (%3); подключение будет повторяться")
                    .arg(QString::fromStdString(m_broker.host))
                    .arg(m_broker.port)
                    .arg(connected == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(strerror(errno))
                                                     : mosquittoError(connected)));
    // The network thread starts even when the first connect failed, so states and events can flow
    // once a later attempt succeeds.
    if (const int rc = mosquitto_loop_start(m_mosq); rc != MOSQ_ERR_SUCCESS)
        return failed("сетевой поток MQTT", rc);
    // The retry thread is needed only when the first connect failed at once, before the network
    // thread had a socket to reconnect.
    if (connected != MOSQ_ERR_SUCCESS)
        m_firstConnection = std::thread([this] { retryFirstConnection(); });
    return {};
}

// Retries with the same backoff as the library until one attempt is accepted or
// endFirstConnectionRetries sets m_retryOver.
void MqttPublisher::retryFirstConnection()
{
    unsigned pause = kReconnectFirstSeconds;
    std::unique_lock lock(m_retryMutex);
    while (!m_retryOver) {
        // wait_for returns true when woken by the flag rather than by the timeout.
        if (m_retryWake.wait_for(lock, std::chrono::seconds(pause), [this] { return m_retryOver; }))
            return;
        // Once the socket is there, the network thread carries the
        // connection on, and reconnects it from then on.
        if (mosquitto_reconnect_async(m_mosq) == MOSQ_ERR_SUCCESS)
            return;
        // The pause doubles from 1 s and stays at 30 s: 1, 2, 4, 8, 16, 30, 30.
        pause = std::min(pause * 2, kReconnectMostSeconds);
    }
}

void MqttPublisher::endFirstConnectionRetries()
{
    {
        const std::lock_guard lock(m_retryMutex);
        m_retryOver = true;
    }
    m_retryWake.notify_all();
    if (m_firstConnection.joinable())
        m_firstConnection.join();
}

// Order: retries end, offline is recorded and sent if the link is up, the wait for
// acknowledgements runs up to waitMs, what is still queued is reported, and a clean disconnect
// follows so the broker does not publish the will.
void MqttPublisher::stop(int waitMs)
{
    endFirstConnectionRetries();
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Kept in m_states with m_stopping set, so a connect that completes during the stop still
        // sends "offline" rather than "online".
        m_states[gatewayStatusTopic()] = "offline";
        if (m_linkUp)
            send(gatewayStatusTopic(), "offline", true, {});
    }
    {
        std::unique_lock lock(m_sentMutex);
        // Waits until every publish handed to libmosquitto is acknowledged or waitMs runs out.
        m_sentChanged.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_unacknowledged <= 0; });
    }
    {
        const std::lock_guard lock(m_mutex);
        if (!m_queue.empty())
            GateLog(QStringLiteral("при остановке не отправлено сообщений: %1").arg(m_queue.size()));
    }
    mosquitto_disconnect_v5(m_mosq, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
    // With force false this waits for the network thread to end after the disconnect.
    mosquitto_loop_stop(m_mosq, false);
}

uint64_t MqttPublisher::dropped() const
{
    const std::lock_guard lock(m_mutex);
    return m_dropped;
}

// Every caller holds m_mutex. The count goes up before the publish is handed over, so an
// acknowledgement that arrives on the network thread first cannot leave it behind; a failed
// publish takes it back.
bool MqttPublisher::send(const std::string& topic, const QByteArray& payload, bool retain,
                         const QByteArray& correlation)
{
    mosquitto_property* properties = nullptr;
    if (!correlation.isEmpty())
        mosquitto_property_add_binary(&properties, MQTT_PROP_CORRELATION_DATA, correlation.constData(),
                                      uint16_t(correlation.size()));
    {
        const std::lock_guard lock(m_sentMutex);
        ++m_unacknowledged;
    }
    const int rc = mosquitto_publish_v5(m_mosq, nullptr, topic.c_str(), int(payload.size()), payload.constData(), kQos,
                                        retain, properties);
    mosquitto_property_free_all(&properties);
    if (rc != MOSQ_ERR_SUCCESS) {
        const std::lock_guard lock(m_sentMutex);
        --m_unacknowledged;
    }
    return rc == MOSQ_ERR_SUCCESS;
}

void MqttPublisher::publishEvent(const std::string& topic, const QByteArray& payload, const QByteArray& correlation)
{
    const std::lock_guard lock(m_mutex);
    // Behind what is still queued, so the order holds.
    if (m_connected && m_queue.empty() && send(topic, payload, false, correlation))
        return;
    // A full queue drops its oldest entry: at limit 9600 the 9601st event pushes out the first,
    // and losses are logged at 1, 1000, 2000 and so on.
    if (m_queue.size() >= m_queueLimit) {
        m_queue.pop_front();
        ++m_dropped;
        // Told at the first loss and then at every thousandth, not per message.
        if (m_dropped == 1 || m_dropped % 1000 == 0)
            GateLog(QStringLiteral("брокер недоступен, очередь полна (%1 сообщений): отброшено старейших "
                                   "показаний: %2")
                        .arg(m_queueLimit)
                        .arg(m_dropped));
    }
    m_queue.push_back({topic, payload, correlation});
}

// Only the latest payload per topic is kept; it is sent retained now if the link is up and again
// at every connect, never queued.
void MqttPublisher::publishState(const std::string& topic, const QByteArray& payload)
{
    const std::lock_guard lock(m_mutex);
    m_states[topic] = payload;
    if (m_linkUp)
        send(topic, payload, true, {});
}

void MqttPublisher::onConnect(mosquitto* mosq, void* object, int rc, int, const mosquitto_property*)
{
    auto* self = static_cast<MqttPublisher*>(object);
    // A refused connection leaves m_linkUp false, so states and events keep waiting.
    if (rc != 0) {
        GateLog(QStringLiteral("брокер отказал в подключении: %1").arg(QString::fromUtf8(mosquitto_reason_string(rc))));
        return;
    }
    // Matches PREFIX/LINE/SERIAL/cmd/VERB, the shape commandOfTopic accepts; subscribed again at
    // every connect because the client is created with a clean session.
    const std::string commands = self->m_broker.topicPrefix + "/+/+/cmd/+";
    mosquitto_subscribe_v5(mosq, nullptr, commands.c_str(), kQos, 0, nullptr);
    const std::lock_guard lock(self->m_mutex);
    // During a stop the stored "offline" is kept, so a late connect does not announce the gateway
    // online.
    if (!self->m_stopping)
        self->m_states[self->gatewayStatusTopic()] = "online";
    for (const auto& [topic, payload] : self->m_states)
        self->send(topic, payload, true, {});
    // Set after the stored states are sent; publishEvent still queues until goLive sets
    // m_connected.
    self->m_linkUp = true;
    GateLog(QStringLiteral("подключён к брокеру %1:%2")
                .arg(QString::fromStdString(self->m_broker.host))
                .arg(self->m_broker.port));
    // Readings libmosquitto had in flight when the link broke go out again
    // first, on its own; the queue follows once they are acknowledged (see
    // onPublish), so the broker gets every reading in cycle order.
    if (self->unacknowledged() == 0)
        self->goLive();
}

// Called with m_mutex held; sends queued events in order until one fails, then lets publishEvent
// send directly.
void MqttPublisher::goLive()
{
    size_t sent = 0;
    while (!m_queue.empty()) {
        const Event& e = m_queue.front();
        if (!send(e.topic, e.payload, false, e.correlation))
            break;
        m_queue.pop_front();
        ++sent;
    }
    m_connected = true;
    if (sent > 0)
        GateLog(QStringLiteral("отправлено из очереди: %1").arg(sent));
}

int64_t MqttPublisher::unacknowledged()
{
    const std::lock_guard lock(m_sentMutex);
    return m_unacknowledged;
}

void MqttPublisher::onDisconnect(mosquitto*, void* object, int rc, const mosquitto_property*)
{
    auto* self = static_cast<MqttPublisher*>(object);
    bool wasConnected = false;
    {
        const std::lock_guard lock(self->m_mutex);
        wasConnected = self->m_linkUp;
        self->m_linkUp = false;
        self->m_connected = false;
    }
    // Logged only when a live link breaks; rc 0 is a disconnect the client asked for.
    if (wasConnected && rc != 0)
        GateLog(QStringLiteral("связь с брокером потеряна (%1); показания копятся в очереди").arg(mosquittoError(rc)));
}

void MqttPublisher::onPublish(mosquitto*, void* object, int, int reason, const mosquitto_property*)
{
    auto* self = static_cast<MqttPublisher*>(object);
    // MQTT 5 reason codes of 0x80 and above mark a refusal; the message still counts as
    // acknowledged below.
    if (reason >= 0x80)
        GateLog(
            QStringLiteral("брокер не принял сообщение: %1").arg(QString::fromUtf8(mosquitto_reason_string(reason))));
    int64_t left = 0;
    {
        const std::lock_guard lock(self->m_sentMutex);
        left = --self->m_unacknowledged;
        self->m_sentChanged.notify_all();
    }
    // m_sentMutex is released before m_mutex is taken, since send takes m_sentMutex while holding
    // m_mutex and the opposite order could deadlock.
    if (left <= 0) {
        const std::lock_guard lock(self->m_mutex);
        if (self->m_linkUp && !self->m_connected)
            self->goLive();
    }
}

void MqttPublisher::onMessage(mosquitto*, void* object, const mosquitto_message* message,
                              const mosquitto_property* properties)
{
    auto* self = static_cast<MqttPublisher*>(object);
    IncomingCommand command;
    command.topic = message->topic;
    command.payload = QByteArray(static_cast<const char*>(message->payload), message->payloadlen);
    char* responseTopic = nullptr;
    // The property string is copied into the command and the library's copy released with free.
    if (mosquitto_property_read_string(properties, MQTT_PROP_RESPONSE_TOPIC, &responseTopic, false)) {
        command.responseTopic = responseTopic;
        free(responseTopic);
    }
    void* correlation = nullptr;
    uint16_t length = 0;
    if (mosquitto_property_read_binary(properties, MQTT_PROP_CORRELATION_DATA, &correlation, &length, false)) {
        command.correlation = QByteArray(static_cast<const char*>(correlation), length);
        free(correlation);
    }
    // Runs on the network thread; the gateway's callback only queues the command for its line.
    if (self->m_onCommand)
        self->m_onCommand(command);
}

} // namespace kve::gate
