// SPDX-License-Identifier: MIT
#include "gate/line_worker.h"

#include "gate/gate_log.h"
#include "link/any_serial_port.h"
#include "link/exchange_log.h"
#include "link/modbus_master.h"
#include "link/network_entry.h"
#include "link/open_port.h"
#include "link/port_keeper.h"
#include "view/bus_search.h"
#include "view/named_write.h"
#include "view/report_exchange.h"
#include "view/setting_json.h"
#include "view/sleep_waiter.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kve::gate {

namespace {

// How long a port that cannot be opened rests before the next try.
constexpr auto kReopenPause = std::chrono::seconds(5);

// Prefers the shared message for the status; otherwise falls back to the status in four hex
// digits, so status 5 gives "0x0005".
QString exchangeText(ExchangeStatus status, uint16_t exception, const PortIdentity& port)
{
    if (const auto message = exchangeMessage(status, exception, port))
        return message->text;
    return QStringLiteral("обмен не удался (состояние 0x%1)").arg(status, 4, 16, QLatin1Char('0'));
}

} // namespace

// The port, its settings and the master over it.
struct LineWorker::Link final : public LinkControl, public SearchHost
{
    // keeper gets a lambda that reads identity when called, not when built, so it sees the
    // devicePath filled in by the body even though keeper is constructed first.
    explicit Link(const LineConfig& line, const std::atomic<bool>& stop)
        : path(line.port), keeper(port, settings, [this] { return identity; }), stopFlag(stop)
    {
        settings.baudIndex = line.baudIndex;
        settings.parity = line.parity;
        identity.devicePath = QString::fromStdString(path);
        // The master uses the keeper by pointer; both are members of this Link, so they live and
        // end together.
        master.setPortKeeper(&keeper);
    }

    // Opens with whatever rate and parity settings hold at the time; run() restores them after a
    // search before calling this again.
    PortOpenResult open()
    {
        return openPortPath(port, path, settings.baudIndex, settings.dataBits, settings.parity, settings.timeOut,
                            nullptr);
    }

    // The flag is ignored; the search reopens with the rate and parity it has just put into
    // settings.
    bool ReopenPort(bool) override { return bool(open()); }
    PortKind portKind() const override { return portKindOf(path); }
    // Search progress and results are not shown here; run() reads the found list after Run
    // returns.
    void ShowProbe(const SearchProbe&) override {}
    void ShowFound(const FoundList&, size_t) override {}
    // Lets a long search end early when the worker is asked to stop.
    bool StopRequested() override { return stopFlag.load(); }

    std::string path;
    AnySerialPort port;
    LinkSettings settings;
    SleepWaiter waiter;
    ExchangeLog log;
    ModbusMaster master{port, settings, waiter, log};
    PortIdentity identity;
    PortKeeper keeper;
    // The worker's m_stop, which outlives this Link because the Link lives on the worker thread's
    // stack inside run().
    const std::atomic<bool>& stopFlag;
};

// m_topics is built from m_line.name after m_line has taken the moved line; this relies on m_line
// being declared before m_topics.
LineWorker::LineWorker(LineConfig line, std::string topicPrefix, Publisher& publisher)
    : m_line(std::move(line)), m_topics{std::move(topicPrefix), m_line.name}, m_publisher(publisher)
{
}

// Stops and joins so the thread never outlives the members it uses; when start was never called
// there is nothing to join.
LineWorker::~LineWorker()
{
    requestStop();
    join();
}

void LineWorker::start()
{
    // The thread captures this, so the worker must stay in place while it runs; copying is deleted
    // for that reason.
    m_thread = std::thread([this] { run(); });
}

void LineWorker::requestStop()
{
    {
        // m_stop is set under the mutex even though it is atomic, so a thread in waitUntil that
        // has just checked its predicate cannot miss the notify.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

void LineWorker::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void LineWorker::submit(DeviceCommand command)
{
    {
        const std::lock_guard lock(m_mutex);
        // Commands queue in arrival order and are run in that order between exchanges.
        m_commands.push_back(std::move(command));
    }
    m_wake.notify_all();
}

void LineWorker::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    // The predicate ends the wait on a stop or a queued command, so a command that arrives during
    // a pause is served without waiting for the deadline.
    m_wake.wait_until(lock, deadline, [this] { return m_stop.load() || !m_commands.empty(); });
}

void LineWorker::run()
{
    // m_link points at this stack object only while run() is executing and is reset at the end.
    Link link(m_line, m_stop);
    m_link = &link;
    const QString lineName = QString::fromStdString(m_line.name);
    bool told = false;
    // Retries every 5 seconds until the port opens or a stop comes; the failure is logged once,
    // and setLineOnline publishes offline only on the first failure since it publishes changes
    // only.
    while (!stopping()) {
        const PortOpenResult opened = link.open();
        if (opened)
            break;
        setLineOnline(false);
        if (!told)
            GateLog(QStringLiteral("линия %1: %2; повтор каждые 5 с").arg(lineName, opened.message().simplified()));
        told = true;
        waitUntil(std::chrono::steady_clock::now() + kReopenPause);
    }
    if (!stopping()) {
        if (m_line.search) {
            DeviceParams scratch;
            DeviceContext device{link.master, link.waiter, scratch};
            // The Link serves as both link control and search host, so the search reopens the port
            // and checks for a stop through it.
            BusSearch search(device, link.settings, link, link);
            SearchSettings wanted;
            // Only the configured rate and parity are tried, so the search scans addresses
            // searchFirst to searchLast at that single combination.
            wanted.bauds.fill(false);
            wanted.bauds[m_line.baudIndex - kFirstSpeedCode] = true;
            wanted.parities.fill(false);
            wanted.parities[m_line.parity] = true;
            wanted.first = m_line.searchFirst;
            wanted.last = m_line.searchLast;
            FoundList found{};
            size_t count = 0;
            // The addresses found become the polled list, in the order found.
            search.Run(wanted, SearchMode::Fast, found, count);
            for (size_t i = 0; i < count; ++i)
                m_devices.push_back({found[i].address});
            // The search leaves the link at its last combination.
            link.settings.baudIndex = m_line.baudIndex;
            link.settings.parity = m_line.parity;
            // Reopens at the configured rate and parity; the result is not checked here, and a
            // port that fails shows up as unanswered reads in the cycles.
            link.open();
            GateLog(QStringLiteral("линия %1: найдено приборов: %2").arg(lineName).arg(count));
        } else {
            // Configured addresses are polled as given, in that order.
            for (const uint16_t address : m_line.addresses)
                m_devices.push_back({address});
        }
        poll();
    }
    // On the way out every device that was ever identified or online is reported offline, then the
    // line.
    for (Device& device : m_devices)
        if (device.known || device.online)
            setDeviceOnline(device, false);
    setLineOnline(false);
    m_link = nullptr;
}

void LineWorker::poll()
{
    // periodMs 0 gives a zero period, so cycles follow each other without a pause.
    const auto period = std::chrono::milliseconds(m_line.periodMs);
    auto next = std::chrono::steady_clock::now();
    for (uint64_t cycle = 1; !stopping(); ++cycle) {
        runCommands();
        if (stopping())
            break;
        runCycle(cycle);
        // Cycles start on a grid; one that overran skips the slots it missed
        // rather than bunching up. Commands that come meanwhile run at once.
        const auto now = std::chrono::steady_clock::now();
        // With period 1000 ms and next at 0, a cycle ending at 2500 moves next to 1000, 2000,
        // 3000, so the next cycle starts at 3000. With period 0 one add leaves next in the past
        // and the next cycle starts at once.
        do
            next += period;
        while (period.count() > 0 && next <= now);
        // Each wake runs any queued commands and then sleeps again until the slot; a stop ends the
        // wait.
        while (!stopping() && std::chrono::steady_clock::now() < next) {
            waitUntil(next);
            runCommands();
        }
    }
}

void LineWorker::runCycle(uint64_t cycle)
{
    bool anyAnswered = false;
    for (Device& device : m_devices) {
        if (stopping())
            return;
        // identify, ReadSettings and publishConfig all talk to the address set here.
        m_link->settings.netAddress = device.address;
        // An unidentified device is identified first; if that fails it is skipped this cycle and
        // tried again in the next one.
        if (!device.known && !identify(device)) {
            if (device.online)
                setDeviceOnline(device, false);
            continue;
        }
        DeviceImage image;
        DeviceContext context{m_link->master, m_link->waiter, image.params};
        uint16_t exception = 0;
        // A fresh image each cycle, filled with the measurement names only.
        const ExchangeStatus status = ReadSettings(context, image, MeasureNames(), exception);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (!readSucceeded(status, exception)) {
            // Read again in full when it answers: it may be another device by then.
            device.known = false;
            setDeviceOnline(device, false);
            continue;
        }
        anyAnswered = true;
        // Only changes are published, so a device that answers every cycle publishes "online"
        // once.
        setDeviceOnline(device, true);
        // Readings go out as events, which the publisher queues while the broker is away, unlike
        // the retained identity, config and status states.
        m_publisher.publishEvent(m_topics.device(device.serial, "value"),
                                 ValuePayload({m_line.name, device.address, device.serial}, cycle, now, image,
                                              image.params.lastMeasurementStatus));
    }
    // The line is online when at least one device answered this cycle; with no devices it is
    // published offline.
    setLineOnline(anyAnswered);
}

bool LineWorker::identify(Device& device)
{
    DeviceImage image;
    DeviceContext context{m_link->master, m_link->waiter, image.params};
    uint16_t exception = 0;
    if (!readSucceeded(ReadSettings(context, image, IdentityNames(), exception), exception))
        return false;
    const uint32_t serial = uint32_t(ReadSetting(*FindSettingName("identity.serial"), image).number);
    // A device known under another serial is reported offline under the old serial, since
    // device.serial is replaced only below.
    if (device.known && serial != device.serial)
        setDeviceOnline(device, false);
    // A shared serial is only logged here; runCommand refuses commands for it.
    for (const Device& other : m_devices)
        if (&other != &device && other.known && other.serial == serial)
            GateLog(QStringLiteral("линия %1: у приборов %2 и %3 один заводской номер %4; их показания идут под одну "
                                   "тему, команды им не выполняются")
                        .arg(QString::fromStdString(m_line.name))
                        .arg(other.address)
                        .arg(device.address)
                        .arg(serial));
    // The serial is set before the identity is published, so the identity, the config and later
    // status messages use the new topic.
    device.serial = serial;
    m_publisher.publishState(m_topics.device(serial, "identity"),
                             SettingsPayload({m_line.name, device.address, serial}, QDateTime::currentDateTimeUtc(),
                                             IdentityNames(), image));
    device.known = true;
    // A config that cannot be read is only logged; the device still counts as identified.
    publishConfig(device);
    return true;
}

void LineWorker::publishConfig(const Device& device)
{
    DeviceImage image;
    DeviceContext context{m_link->master, m_link->waiter, image.params};
    uint16_t exception = 0;
    // Sets the address itself because runCommand also calls this after a write.
    m_link->settings.netAddress = device.address;
    if (const ExchangeStatus status = ReadSettings(context, image, ConfigNames(), exception);
        !readSucceeded(status, exception)) {
        GateLog(QStringLiteral("линия %1, прибор %2: настройки не прочитаны: %3")
                    .arg(QString::fromStdString(m_line.name))
                    .arg(device.serial)
                    .arg(exchangeText(status, exception, m_link->identity)));
        return;
    }
    m_publisher.publishState(m_topics.device(device.serial, "config"),
                             SettingsPayload({m_line.name, device.address, device.serial},
                                             QDateTime::currentDateTimeUtc(), ConfigNames(), image));
}

void LineWorker::setDeviceOnline(Device& device, bool online)
{
    // Publishes only on change; the flag is updated even when there is no topic to publish under.
    if (device.online == online)
        return;
    device.online = online;
    // Serial 0 means the device was never identified, so it has no topic yet.
    if (device.serial != 0)
        m_publisher.publishState(m_topics.device(device.serial, "status"), online ? "online" : "offline");
}

void LineWorker::setLineOnline(bool online)
{
    // m_lineOnline starts at -1, so the first call publishes whichever state it is given.
    if (m_lineOnline == int(online))
        return;
    m_lineOnline = int(online);
    m_publisher.publishState(m_topics.lineStatus(), online ? "online" : "offline");
}

void LineWorker::runCommands()
{
    for (;;) {
        DeviceCommand command;
        {
            const std::lock_guard lock(m_mutex);
            // A stop ends draining and leaves the rest unanswered; each command is taken out under
            // the lock and run outside it, so submit is not held up during an exchange.
            if (m_commands.empty() || m_stop)
                return;
            command = std::move(m_commands.front());
            m_commands.pop_front();
        }
        runCommand(command);
    }
}

void LineWorker::runCommand(const DeviceCommand& command)
{
    // Invalid JSON or a non-object gives an empty object, which is refused below with the expected
    // shape.
    const QJsonObject request = QJsonDocument::fromJson(command.payload).object();
    const QJsonValue id = request.value(QStringLiteral("id"));
    // Without a response topic the reply goes to PREFIX/LINE/SERIAL/reply, for example
    // "kve/north/1234/reply".
    const std::string replyTopic = command.replyTopic.empty()
                                       ? m_topics.prefix + '/' + m_line.name + '/' + command.serial + "/reply"
                                       : command.replyTopic;
    // Every reply is an event carrying the request's correlation data; a missing id is sent back
    // as JSON null.
    auto reply = [&](bool ok, const QString& message, const QJsonValue& value = {}) {
        m_publisher.publishEvent(replyTopic, ReplyPayload(id.isUndefined() ? QJsonValue() : id, ok, message, value),
                                 command.correlation);
    };
    if (request.isEmpty())
        return reply(false,
                     QStringLiteral("Команда должна быть объектом JSON: {\"id\": …, \"name\": …, \"value\": …}"));
    Device* device = nullptr;
    int sharing = 0;
    // Serials are compared as decimal text, so "01234" does not match 1234.
    for (Device& d : m_devices)
        if (d.known && std::to_string(d.serial) == command.serial) {
            device = &d;
            ++sharing;
        }
    if (!device)
        return reply(false, QStringLiteral("Прибор с заводским номером %1 на линии %2 не найден")
                                .arg(QString::fromStdString(command.serial), QString::fromStdString(m_line.name)));
    // Two devices under one topic: which one a command means cannot be told,
    // and a write must not go to a guess.
    if (sharing > 1)
        return reply(false, QStringLiteral("Заводской номер %1 на линии %2 у нескольких приборов; команда не выполнена")
                                .arg(QString::fromStdString(command.serial), QString::fromStdString(m_line.name)));
    const QString name = request.value(QStringLiteral("name")).toString();
    const SettingName* setting = FindSettingName(name.toStdString());
    if (!setting)
        return reply(false, QStringLiteral("Нет такого имени: «%1»").arg(name));
    // The address is set only after the device and the name are checked.
    m_link->settings.netAddress = device->address;

    // A get reads just the one named setting.
    if (command.verb == "get") {
        DeviceImage image;
        DeviceContext context{m_link->master, m_link->waiter, image.params};
        uint16_t exception = 0;
        const std::vector<const SettingName*> names{setting};
        if (const ExchangeStatus status = ReadSettings(context, image, names, exception);
            !readSucceeded(status, exception))
            return reply(false, exchangeText(status, exception, m_link->identity));
        return reply(true, {}, json::settingValue(*setting, ReadSetting(*setting, image)));
    }
    if (command.verb != "set")
        return reply(
            false,
            QStringLiteral("Неизвестная команда «%1»: есть get и set").arg(QString::fromStdString(command.verb)));
    // The write checks run in order: writes allowed on the line, setting writable, not in
    // EXCHANGE, value given as a string, text accepted by CheckSettingText; any failure replies
    // before the device is touched.
    if (!m_line.writes)
        return reply(false, QStringLiteral("Запись на линии %1 запрещена (writes = off в kvegate.conf)")
                                .arg(QString::fromStdString(m_line.name)));
    if (!setting->writable())
        return reply(false, QStringLiteral("«%1» только для чтения").arg(name));
    // A device moved to another address, rate or parity would drop off the
    // line the gateway polls: that is done on site, not through the broker.
    if (std::string_view(setting->section) == "EXCHANGE")
        return reply(false, QStringLiteral("Параметры связи через шлюз не меняются"));
    const QJsonValue given = request.value(QStringLiteral("value"));
    if (!given.isString())
        return reply(false, QStringLiteral("Значение передаётся строкой: \"value\": \"1.5\""));
    const std::string value = given.toString().toStdString();
    if (const QString reason = CheckSettingText(*setting, value); !reason.isEmpty())
        return reply(false, reason);

    // One setting with kDefaultGuard; r.end tells how far the write got.
    const NamedWriteResult r = WriteNamedSettings(m_link->master, m_link->waiter, kDefaultGuard, {{setting, value}},
                                                  false);
    const QString lineName = QString::fromStdString(m_line.name);
    switch (r.end) {
    case NamedWriteEnd::Done:
        // The retained config is read and republished after the write, so subscribers see what the
        // device now holds.
        publishConfig(*device);
        if (!r.differences.empty())
            return reply(false, QStringLiteral("Записано, но прибор хранит другое значение: %1")
                                    .arg(QString::fromStdString(r.differences.front().read)));
        GateLog(QStringLiteral("линия %1, прибор %2: %3 = %4 записано")
                    .arg(lineName)
                    .arg(device->serial)
                    .arg(name, given.toString()));
        return reply(true, QStringLiteral("Записано и прочитано"),
                     json::settingValue(*setting, ReadSetting(*setting, r.after)));
    case NamedWriteEnd::Refused:
    case NamedWriteEnd::GroupRefused:
        return reply(false, r.reason + QStringLiteral(" Ничего не записано."));
    case NamedWriteEnd::NotConfirmed:
        return reply(false, QStringLiteral("Прибор не подтвердил свой тип (слова идентификации); ничего не записано"));
    case NamedWriteEnd::WriteFailed:
        // The config is read and republished after a failed write as well, so the retained state
        // follows the device.
        publishConfig(*device);
        return reply(false, exchangeText(r.status, r.exception, m_link->identity)
                                + QStringLiteral(" Запись не выполнена; прибор снова заблокирован."));
    case NamedWriteEnd::ReadBackFailed:
        return reply(false, QStringLiteral("Записано, но не прочитано обратно: ")
                                + exchangeText(r.status, r.exception, m_link->identity));
    // Any other end is reported with the exchange status and as nothing written.
    default:
        return reply(false,
                     exchangeText(r.status, r.exception, m_link->identity) + QStringLiteral(" Ничего не записано."));
    }
}

} // namespace kve::gate
