// SPDX-License-Identifier: MIT
#include "view/inventory.h"

#include "device/guard_words.h"
#include "device/operations.h"
#include "view/report_exchange.h"
#include "view/text_tables.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <tuple>

namespace kve {

namespace {

// The value of a key as the dump wrote it; empty when its section was not read.
std::string dumpValue(const DeviceDump& dump, const char* section, const char* key)
{
    // A section that is listed but was not read gives an empty value, the same as a key the
    // section lacks, so callers cannot tell the two apart.
    const DumpSection* s = dump.section(section);
    if (!s || !s->read)
        return {};
    // The first line with the key wins when a section holds the key more than once.
    for (const auto& [k, v] : s->lines)
        if (k == key)
            return v;
    return {};
}

// Four hex digits from bits 15 down to 0, taken a nibble at a time. For example, 0x2A gives shifts
// 12, 8, 4 and 0, so digits 0, 0, 2, A and the text "0x002A". Any bits above 15 are not shown. It
// also formats the identity words.
std::string statusHex(ExchangeStatus status)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4)
        text += digits[(status >> shift) & 0xF];
    return text;
}

// Collects the probes at each address whose first answer was garbled.
class SearchWatch final : public SearchHost
{
public:
    // Probe display, event pumping and stop requests pass straight to the host. Found devices are
    // not shown, because RunInventory builds its list from the search's found list once the run is
    // over.
    explicit SearchWatch(InventoryHost& host) : m_host(host) {}

    void ShowProbe(const SearchProbe& probe) override { m_host.ShowProbe(probe); }
    void ShowFound(const FoundList&, size_t) override {}
    // Only a garbled answer without an exception code is kept. An exception is a reply from a
    // device, so it is not a mark of two answers at once. The status kept is the search's first
    // probe at that rate, address and parity.
    void ProbeAnswered(const SearchProbe& probe, ExchangeStatus status, uint16_t exception) override
    {
        if (exception == 0 && GarbledAnswer(status))
            garbled.push_back({{probe.baudIndex, probe.address, probe.parity}, status});
    }
    void ProcessEvents() override { m_host.ProcessEvents(); }
    bool StopRequested() override { return m_host.StopRequested(); }

    // Filled while search.Run runs, and read afterwards by judgeGarbled.
    std::vector<std::pair<FoundDevice, ExchangeStatus>> garbled;

private:
    InventoryHost& m_host;
};

// The settings are set before ReopenPort, so the port opens with the new rate and parity, and the
// following exchanges go to this address.
void moveTo(LinkSettings& link, LinkControl& control, const FoundDevice& where)
{
    link.baudIndex = where.baudIndex;
    link.parity = where.parity;
    link.netAddress = where.address;
    control.ReopenPort(false);
}

// Two more probes at each garbled address; with the search's, at least two
// garbled of three make it trouble. A collision needs a clean answer from
// another address at the same rate and parity: otherwise the line itself may
// be at fault (a wrong rate garbles every address alike).
void judgeGarbled(Inventory& inventory, const SearchWatch& watch, DeviceContext& device, LinkSettings& link,
                  LinkControl& control, InventoryHost& host)
{
    // Stop is checked before each address. Returning leaves this and the later garbled addresses
    // out of the inventory entirely; they are not listed as Unread.
    for (const auto& [where, first] : watch.garbled) {
        if (host.StopRequested())
            return;
        InventoryDevice entry;
        entry.link = where;
        entry.probes.push_back(first);
        moveTo(link, control, where);
        // The exception codes of these two probes are not used. For example, the statuses garbled,
        // clean, garbled make two of three, so the address is kept. Garbled, clean, clean is
        // dropped with no entry.
        for (int i = 0; i < 2; ++i) {
            uint16_t exception = 0;
            entry.probes.push_back(BusSearch::Probe(device, inventory.request.mode, exception));
        }
        if (!MostlyGarbled(entry.probes))
            continue;
        // This looks at every entry already in the list with the same rate and parity at another
        // address.
        const bool cleanNeighbour = std::any_of(
            inventory.devices.begin(), inventory.devices.end(), [&](const InventoryDevice& d) {
                return d.link.baudIndex == where.baudIndex && d.link.parity == where.parity
                       && d.link.address != where.address;
            });
        entry.state = cleanNeighbour ? InventoryState::Collision : InventoryState::Garbled;
        // Judged entries go after the found ones, so the indices 0..count-1 that RunInventory
        // reads later still point at found devices.
        inventory.devices.push_back(std::move(entry));
    }
}

// For example, number 2, total 5, address 7 and step "SENSOR" give "Прибор 2 из 5 (адрес 7, 19200,
// без паритета): SENSOR". The step is also passed through translate, so dump section names arrive
// here the same way.
QString deviceProgress(size_t number, size_t total, const FoundDevice& where, const char* step)
{
    return QCoreApplication::translate("kve::Inventory", "Прибор %1 из %2 (адрес %3, %4, %5): %6")
        .arg(number)
        .arg(total)
        .arg(where.address)
        .arg(QLatin1String(BaudRateText(where.baudIndex)), SearchParityText(where.parity),
             QCoreApplication::translate("kve::Inventory", step));
}

// The identity, then the whole dump; a device that stops answering halfway is
// asked once more and, silent again, left with what was read.
void readDevice(InventoryDevice& entry, DeviceContext& device, InventoryHost& host, size_t number, size_t total)
{
    host.ShowProgress(
        deviceProgress(number, total, entry.link, QT_TRANSLATE_NOOP("kve::Inventory", "проверка идентичности")));
    // The status, exception and words all stay in the entry for the report.
    entry.identityStatus = ReadIdentity(device, entry.identity, entry.identityException);
    // No answer at all: the device is Lost and no dump is attempted.
    if (noDeviceAnswered(entry.identityStatus, entry.identityException)) {
        entry.state = InventoryState::Lost;
        return;
    }
    // An exception answer counts as answered but not ours. Such a device becomes Foreign and is
    // still dumped, like one whose words differ.
    const bool ours = readSucceeded(entry.identityStatus, entry.identityException)
                      && entry.identity == ExpectedIdentity(device.guard);
    entry.state = ours ? InventoryState::Identified : InventoryState::Foreign;

    DumpReadOptions options;
    // Any answer to the identity, even an exception, counts as still present.
    options.stillThere = [&device] {
        std::array<uint16_t, 3> words{};
        uint16_t exception = 0;
        const ExchangeStatus status = ReadIdentity(device, words, exception);
        return !noDeviceAnswered(status, exception);
    };
    options.stop = [&host] { return host.StopRequested(); };
    // Each section's name is shown before it is read, and events are pumped so that a stop can be
    // requested.
    options.reading = [&](const char* section) {
        host.ShowProgress(deviceProgress(number, total, entry.link, section));
        host.ProcessEvents();
    };
    entry.dump = ReadDeviceDump(device.transport, device.waiter, options);
    // Losing the device partway through overrides Identified or Foreign.
    if (entry.dump->lost || entry.dump->silent)
        entry.state = InventoryState::Lost;
}

} // namespace

// Unread breaks out of the switch so that it shares the final return with any value outside the
// enum.
const char* InventoryStateName(InventoryState state)
{
    switch (state) {
    case InventoryState::Identified:
        return "identified";
    case InventoryState::Foreign:
        return "foreign";
    case InventoryState::Lost:
        return "lost";
    case InventoryState::Collision:
        return "collision";
    case InventoryState::Garbled:
        return "garbled";
    case InventoryState::Unread:
        break;
    }
    return "unread";
}

QString InventoryStateText(InventoryState state)
{
    switch (state) {
    case InventoryState::Identified:
        return QStringLiteral("опознан");
    case InventoryState::Foreign:
        return QStringLiteral("чужой прибор");
    case InventoryState::Lost:
        return QStringLiteral("потерян при чтении");
    case InventoryState::Collision:
        return QStringLiteral("возможно, два прибора на одном адресе");
    case InventoryState::Garbled:
        return QStringLiteral("искажённые ответы");
    case InventoryState::Unread:
        break;
    }
    return QStringLiteral("не прочитан");
}

// For example, kCrcMismatch alone gives true, while kWrongLength together with kNothingReceived
// gives false.
bool GarbledAnswer(ExchangeStatus status)
{
    // Silence also counts as a wrong length (no bytes where an answer's were due).
    return (status & (kCrcMismatch | kWrongLength)) != 0 && !(status & kNothingReceived);
}

bool MostlyGarbled(const std::vector<ExchangeStatus>& probes)
{
    // Counts across the whole vector, so any list with two garbled statuses passes, whatever its
    // length.
    return std::count_if(probes.begin(), probes.end(), GarbledAnswer) >= 2;
}

std::optional<uint32_t> SerialOf(const InventoryDevice& device)
{
    // A foreign device's registers may mean anything: what stands where our
    // serial number would is shown, but never taken for one.
    if (device.state == InventoryState::Foreign || !device.dump)
        return std::nullopt;
    return DumpSerial(*device.dump);
}

// The address, rate and parity come from the search and are always filled. Every dump field stays
// empty without a dump.
InventoryFacts FactsOf(const InventoryDevice& device)
{
    InventoryFacts f;
    f.address = std::to_string(device.link.address);
    f.baud = BaudRateText(device.link.baudIndex);
    f.parity = ParityName(device.link.parity);
    if (!device.dump)
        return f;
    const DeviceDump& d = *device.dump;
    // The keys are the dump's own, so each value is the text the dump wrote.
    f.serial = dumpValue(d, "SERIAL_AND_DATE", "fack_num_new");
    f.manufactured = dumpValue(d, "SERIAL_AND_DATE", "date");
    f.model = dumpValue(d, "MODEL", "model_new");
    f.hardware = dumpValue(d, "VERSIONS", "hard_new");
    f.software = dumpValue(d, "VERSIONS", "soft_new");
    f.checksum = dumpValue(d, "CHECKSUM", "checksum");
    f.checksumReference = dumpValue(d, "CHECKSUM", "pgmcsacnt1");
    f.unit = dumpValue(d, "SENSOR", "unit_text");
    f.rangeMin = dumpValue(d, "SENSOR", "diap_min");
    f.rangeMax = dumpValue(d, "SENSOR", "diap_max");
    f.rangeUnit = dumpValue(d, "SENSOR", "sensor_unit_text");
    f.accuracyClass = dumpValue(d, "SENSOR", "accuracy_class");
    f.userText = dumpValue(d, "SENSOR", "usr_txt");
    f.designText = dumpValue(d, "SENSOR", "konstr_txt");
    f.replyDelay = dumpValue(d, "EXCHANGE", "DELY");
    f.byteOrder = dumpValue(d, "FLOAT_TYPE", "order");
    return f;
}

QString InventoryTrouble(const InventoryDevice& device)
{
    // The probe statuses are joined as hex, for example "0x0004, 0x0004, 0x0000"; the text is used
    // only by the Collision and Garbled sentences.
    QString probes;
    for (ExchangeStatus status : device.probes)
        probes += (probes.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromStdString(statusHex(status));
    switch (device.state) {
    case InventoryState::Identified:
        break;
    case InventoryState::Foreign:
        // Two causes are told apart: the identity read failed, or it succeeded with words that are
        // not ExpectedIdentity.
        if (!readSucceeded(device.identityStatus, device.identityException))
            return QStringLiteral("На чтение слов идентичности ответил ошибкой (статус %1, исключение %2).")
                .arg(QString::fromStdString(statusHex(device.identityStatus)))
                .arg(device.identityException);
        return QStringLiteral(
                   "Слова идентичности %1 %2 %3 не наши: прибор не подтвердил, что он КВЕ 10/20 MB/Варнек100.")
            .arg(QString::fromStdString(statusHex(device.identity[0])),
                 QString::fromStdString(statusHex(device.identity[1])),
                 QString::fromStdString(statusHex(device.identity[2])));
    case InventoryState::Lost:
        // Without a dump the identity read was already silent. With one, the section where it fell
        // silent is named, along with how many sections were read.
        if (!device.dump)
            return QStringLiteral("Ответил при поиске, затем перестал отвечать; ничего не прочитано.");
        return QStringLiteral("Перестал отвечать при чтении раздела [%1]; прочитано разделов: %2.")
            .arg(QString::fromStdString(device.dump->lostAt))
            .arg(std::count_if(device.dump->sections.begin(), device.dump->sections.end(),
                               [](const DumpSection& s) { return s.read; }));
    case InventoryState::Collision:
        return QStringLiteral("Ответы с ошибкой CRC или длины (статусы %1), тогда как другие адреса на этой скорости "
                              "и паритете отвечают чисто: возможно, два прибора с одним адресом.")
            .arg(probes);
    case InventoryState::Garbled:
        return QStringLiteral("Ответы с ошибкой CRC или длины (статусы %1); чистых ответов на этой скорости и "
                              "паритете нет, так что виновата может быть и линия.")
            .arg(probes);
    case InventoryState::Unread:
        return QStringLiteral("Не прочитан: инвентаризация остановлена.");
    }
    // Only Identified gets here, because every other case returns. Failed sections are reported
    // before a stop, and the result is empty only when neither applies.
    if (device.dump) {
        const std::vector<std::string> failed = device.dump->failed();
        if (!failed.empty()) {
            QString names;
            for (const std::string& name : failed)
                names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromStdString(name);
            return QStringLiteral("Не прочитаны разделы: %1.").arg(names);
        }
        if (device.dump->stopped)
            return QStringLiteral("Чтение остановлено: прочитана часть разделов.");
    }
    return {};
}

Inventory RunInventory(DeviceContext& device, LinkSettings& link, LinkControl& linkControl, InventoryHost& host,
                       const InventoryRequest& request)
{
    Inventory inventory;
    inventory.request = request;
    // The normalised settings are stored, so the report shows what the search actually used.
    inventory.request.search = NormaliseSearchSettings(request.search);
    inventory.started = QDateTime::currentDateTime();
    inventory.probes = SearchProbeCount(inventory.request.search);
    QElapsedTimer clock;
    clock.start();

    SearchWatch watch(host);
    BusSearch search(device, link, linkControl, watch);
    FoundList found{};
    size_t count = 0;
    inventory.searchEnd = search.Run(inventory.request.search, request.mode, found, count);
    inventory.searchSeconds = double(clock.nsecsElapsed()) / 1e9;
    // Only a stop during the search counts here; stops during the reads are set in the loop below.
    inventory.stopped = inventory.searchEnd == SearchEnd::StoppedByUser;

    // Every found device starts as Unread with no dump and stays so if a stop comes before it is
    // read.
    for (size_t i = 0; i < count; ++i)
        inventory.devices.push_back(InventoryDevice{found[i], InventoryState::Unread, 0, 0, {}, std::nullopt, {}});
    // After a stop the garbled addresses are not judged, so they do not appear at all.
    if (!inventory.stopped)
        judgeGarbled(inventory, watch, device, link, linkControl, host);

    // Only the first count entries, the found devices, are read. Collision and Garbled entries
    // appended after them keep no dump.
    for (size_t i = 0; i < count; ++i) {
        if (inventory.stopped || host.StopRequested()) {
            inventory.stopped = true;
            break;
        }
        InventoryDevice& entry = inventory.devices[i];
        moveTo(link, linkControl, entry.link);
        readDevice(entry, device, host, i + 1, count);
        // A dump stopped partway marks the inventory stopped, so the next pass breaks and leaves
        // the remaining devices Unread.
        if (entry.dump && entry.dump->stopped)
            inventory.stopped = true;
    }
    // Put back only after the last moveTo, so the caller's link settings end as they began.
    search.RestoreLink();

    // Sorted by address, then rate index, then parity; entries with equal keys keep their order.
    std::stable_sort(inventory.devices.begin(), inventory.devices.end(),
                     [](const InventoryDevice& a, const InventoryDevice& b) {
                         return std::tie(a.link.address, a.link.baudIndex, a.link.parity)
                                < std::tie(b.link.address, b.link.baudIndex, b.link.parity);
                     });
    // Measured from the same clock as searchSeconds, so this total includes the search.
    inventory.seconds = double(clock.nsecsElapsed()) / 1e9;
    return inventory;
}

} // namespace kve
