// SPDX-License-Identifier: MIT
#include "view/inventory_report.h"

#include "files/whole_file.h"
#include "view/dump_text.h"
#include "view/text_tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace kve {

namespace {

// Converts a std::string to a QString, taking its bytes as UTF-8.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// "1.250" in every locale, to the millisecond.
QString seconds(double value)
{
    return QString::number(value, 'f', 3);
}

QString startedText(const Inventory& inventory)
{
    // This text becomes the JSON header's started value, which LoadPreviousInventory reads back
    // and the next report shows as the earlier run's time.
    return inventory.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString searchText(const Inventory& inventory)
{
    // bauds is indexed from kFirstSpeedCode and parities directly by code; only the enabled
    // entries are listed, joined by commas.
    const SearchSettings& s = inventory.request.search;
    QStringList rates;
    for (uint16_t code = kFirstSpeedCode; code <= kLastSpeedCode; ++code)
        if (s.bauds[code - kFirstSpeedCode])
            rates << QLatin1String(BaudRateText(code));
    QStringList parities;
    for (uint16_t code = kParityNone; code < kParityCodes; ++code)
        if (s.parities[code])
            parities << QLatin1String(ParityName(code));
    return QStringLiteral("скорости %1; паритет %2; адреса %3–%4; %5")
        .arg(rates.join(QStringLiteral(", ")), parities.join(QStringLiteral(", ")))
        .arg(s.first)
        .arg(s.last)
        .arg(inventory.request.mode == SearchMode::Fast ? QStringLiteral("быстрый опрос (--fast)")
                                                        : QStringLiteral("опрос с попытками и тайм-аутами dev.dat"));
}

QString searchEndText(const Inventory& inventory)
{
    // A stop by the user is reported even when the search had also reached the device limit.
    if (inventory.stopped)
        return QStringLiteral("остановлена пользователем");
    if (inventory.searchEnd == SearchEnd::TooManyDevices)
        return QStringLiteral("поиск остановлен: на линии слишком много приборов");
    return QStringLiteral("завершена");
}

const char* searchEndName(const Inventory& inventory)
{
    // The JSON spelling of searchEndText, with the same precedence of a stop over the device
    // limit.
    if (inventory.stopped)
        return "stopped";
    return inventory.searchEnd == SearchEnd::TooManyDevices ? "too_many" : "completed";
}

// The header every report carries, as label and value.
std::vector<std::pair<QString, QString>> headerRows(const Inventory& inventory)
{
    // Shared by the HTML header table and the first CSV rows, so both carry the same labels and
    // values; an empty port entry is shown as a word, never as an empty cell.
    const InventoryRequest& r = inventory.request;
    return {
        {QStringLiteral("Дата и время"), startedText(inventory)},
        {QStringLiteral("Компьютер"), q(r.host)},
        {QStringLiteral("Порт"), q(r.port)},
        {QStringLiteral("Порт в ports.dat"), r.portEntry.empty() ? QStringLiteral("нет") : q(r.portEntry)},
        {QStringLiteral("Версия программы"), QStringLiteral(KVE_TOOL_VERSION)},
        {QStringLiteral("Оператор"), q(r.operatorName)},
        {QStringLiteral("Параметры поиска"), searchText(inventory)},
        {QStringLiteral("Комбинаций"), QString::number(inventory.probes)},
        {QStringLiteral("Длительность, с"),
         QStringLiteral("%1 (поиск %2)").arg(seconds(inventory.seconds), seconds(inventory.searchSeconds))},
        {QStringLiteral("Итог"), searchEndText(inventory)},
    };
}

// The columns of the device table: the title, the JSON key and the value.
struct Column
{
    // Heads the column in both the HTML tables and the CSV.
    const char* title;
    // The field name under facts in the JSON; serial is the one LoadPreviousInventory reads back.
    const char* key;
    // Member pointer into InventoryFacts, read as facts.*fact so that one loop fills every column.
    std::string InventoryFacts::*fact;
    bool sensor = false; // the sensor's table of the HTML, not the link's
};

// This order fixes the column order in the CSV and both HTML tables. Rows with sensor set go to
// the HTML sensor table, the others to the link table; htmlDeviceTable puts serial in both.
const Column kFactColumns[] = {
    {"Заводской №", "serial", &InventoryFacts::serial},
    {"Модель", "model", &InventoryFacts::model},
    {"Версия конструктива", "hardware", &InventoryFacts::hardware},
    {"Версия ПО", "software", &InventoryFacts::software},
    {"Контрольная сумма", "checksum", &InventoryFacts::checksum},
    {"Эталон контрольной суммы", "checksum_reference", &InventoryFacts::checksumReference},
    {"Дата изготовления", "manufactured", &InventoryFacts::manufactured},
    {"Единица", "unit", &InventoryFacts::unit, true},
    {"Диапазон от", "range_min", &InventoryFacts::rangeMin, true},
    {"Диапазон до", "range_max", &InventoryFacts::rangeMax, true},
    {"Единица диапазона", "range_unit", &InventoryFacts::rangeUnit, true},
    {"Класс точности", "accuracy_class", &InventoryFacts::accuracyClass, true},
    {"Текст пользователя", "user_text", &InventoryFacts::userText, true},
    {"Конструктив", "design_text", &InventoryFacts::designText, true},
    {"Задержка ответа, мс", "reply_delay", &InventoryFacts::replyDelay},
    {"Порядок байт", "byte_order", &InventoryFacts::byteOrder},
};

QString csvField(const QString& text)
{
    QString quoted = text;
    // Every field is quoted and inner quotes are doubled, so separators and line breaks inside a
    // value stay in one field: ab"c becomes "ab""c".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvRow(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csvField(f);
    // Fields are separated by semicolons and each row ends in CR LF.
    return quoted.join(u';') + QStringLiteral("\r\n");
}

QJsonObject linkJson(const FoundDevice& link)
{
    // Writes the rate rather than the speed code, and the parity by name; speedCodeOfRate and
    // parityCodeOfName turn them back when the file is loaded.
    return {{QStringLiteral("address"), link.address},
            {QStringLiteral("baud"), qint64(baudRateOfIndex(link.baudIndex))},
            {QStringLiteral("parity"), QLatin1String(ParityName(link.parity))}};
}

QJsonObject listedJson(const ListedDevice& d)
{
    QJsonObject o = linkJson(d.link);
    // A device without a serial gets JSON null, not a missing key.
    o.insert(QStringLiteral("serial"), d.serial ? QJsonValue(qint64(*d.serial)) : QJsonValue());
    o.insert(QStringLiteral("state"), q(d.state));
    return o;
}

QJsonObject changesJson(const InventoryChanges& c)
{
    QJsonArray added, gone, moved, changed, notes;
    for (const ListedDevice& d : c.added)
        added.append(listedJson(d));
    for (const ListedDevice& d : c.gone)
        gone.append(listedJson(d));
    for (const MovedDevice& m : c.moved)
        moved.append(QJsonObject{{QStringLiteral("serial"), qint64(m.serial)},
                                 {QStringLiteral("from"), linkJson(m.from)},
                                 {QStringLiteral("to"), linkJson(m.to)}});
    for (const ChangedSettings& s : c.changed) {
        QJsonArray differences;
        for (const DumpDifference& d : s.differences)
            differences.append(QJsonObject{{QStringLiteral("section"), q(d.section)},
                                           {QStringLiteral("key"), q(d.key)},
                                           {QStringLiteral("before"), q(d.saved)},
                                           {QStringLiteral("now"), q(d.device)}});
        changed.append(QJsonObject{{QStringLiteral("serial"), qint64(s.serial)},
                                   {QStringLiteral("address"), s.address},
                                   {QStringLiteral("differences"), differences}});
    }
    for (const QString& note : c.notes)
        notes.append(note);
    // Written even when nothing was compared, with compared false and empty lists.
    return {{QStringLiteral("compared"), c.compared},
            {QStringLiteral("previous_folder"), c.previousFolder},
            {QStringLiteral("previous_started"), q(c.previousStarted)},
            {QStringLiteral("notes"), notes},
            {QStringLiteral("added"), added},
            {QStringLiteral("gone"), gone},
            {QStringLiteral("moved"), moved},
            {QStringLiteral("changed"), changed}};
}

QJsonObject headerJson(const Inventory& inventory)
{
    const InventoryRequest& r = inventory.request;
    QJsonArray bauds, parities;
    for (uint16_t code = kFirstSpeedCode; code <= kLastSpeedCode; ++code)
        if (r.search.bauds[code - kFirstSpeedCode])
            bauds.append(qint64(baudRateOfIndex(code)));
    for (uint16_t code = kParityNone; code < kParityCodes; ++code)
        if (r.search.parities[code])
            parities.append(QLatin1String(ParityName(code)));
    // The search object lists the enabled speeds as rates and the parities by name, the same forms
    // linkJson uses for each device.
    return {{QStringLiteral("started"), startedText(inventory)},
            {QStringLiteral("host"), q(r.host)},
            {QStringLiteral("port"), q(r.port)},
            {QStringLiteral("port_entry"), q(r.portEntry)},
            {QStringLiteral("tool_version"), QStringLiteral(KVE_TOOL_VERSION)},
            {QStringLiteral("operator"), q(r.operatorName)},
            {QStringLiteral("search"), QJsonObject{{QStringLiteral("bauds"), bauds},
                                                   {QStringLiteral("parities"), parities},
                                                   {QStringLiteral("from"), r.search.first},
                                                   {QStringLiteral("to"), r.search.last},
                                                   {QStringLiteral("fast"), r.mode == SearchMode::Fast},
                                                   {QStringLiteral("combinations"), qint64(inventory.probes)}}},
            {QStringLiteral("end"), QLatin1String(searchEndName(inventory))},
            {QStringLiteral("seconds"), inventory.seconds},
            {QStringLiteral("search_seconds"), inventory.searchSeconds}};
}

QJsonObject deviceJson(const InventoryDevice& d, const std::string& dumpFile)
{
    // Every fact is written as a string, the serial included, which LoadPreviousInventory parses
    // back into a number.
    const InventoryFacts facts = FactsOf(d);
    QJsonObject factsJson;
    for (const Column& c : kFactColumns)
        factsJson.insert(QLatin1String(c.key), q(facts.*c.fact));
    QJsonObject o = linkJson(d.link);
    o.insert(QStringLiteral("state"), QLatin1String(InventoryStateName(d.state)));
    o.insert(QStringLiteral("trouble"), InventoryTrouble(d));
    // Empty when the device got no dump file.
    o.insert(QStringLiteral("dump_file"), q(dumpFile));
    o.insert(QStringLiteral("facts"), factsJson);
    QJsonArray identity, probes, unread;
    for (uint16_t word : d.identity)
        identity.append(word);
    for (ExchangeStatus status : d.probes)
        probes.append(status);
    // Sections the dump failed to read are listed only when there is a dump; without one the array
    // stays empty.
    if (d.dump)
        for (const std::string& section : d.dump->failed())
            unread.append(q(section));
    o.insert(QStringLiteral("identity"), identity);
    o.insert(QStringLiteral("identity_status"), d.identityStatus);
    o.insert(QStringLiteral("probes"), probes);
    o.insert(QStringLiteral("unread_sections"), unread);
    return o;
}

QString esc(const QString& text)
{
    // toHtmlEscaped replaces <, >, & and quotes, so texts read from devices cannot change the
    // markup.
    return text.toHtmlEscaped();
}

QString esc(const std::string& text)
{
    return esc(q(text));
}

// Print style for A4: rows are kept from splitting across pages, and rows of devices with trouble
// get a tinted background.
const char* const kStyle = R"(@page { size: A4; margin: 12mm; }
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 9pt; color: #000; }
h1 { font-size: 15pt; margin: 0 0 6pt; }
h2 { font-size: 12pt; margin: 12pt 0 4pt; page-break-after: avoid; }
table { border-collapse: collapse; width: 100%; margin-bottom: 6pt; }
th, td { border: 1px solid #888; padding: 2px 4px; text-align: left; vertical-align: top; }
th { background: #e8e8e8; }
table.devices { font-size: 7.5pt; table-layout: fixed; }
th, td { overflow-wrap: anywhere; hyphens: auto; }
h3 { font-size: 10pt; margin: 8pt 0 3pt; }
tr { page-break-inside: avoid; }
tr.trouble td { background: #fde8e8; }
.none { color: #555; font-style: italic; }
td.header-name { width: 30%; font-weight: bold; }
)";

QString htmlHeader(const Inventory& inventory)
{
    QString html = QStringLiteral("<table class=\"header\">\n");
    for (const auto& [name, value] : headerRows(inventory))
        html += QStringLiteral("<tr><td class=\"header-name\">%1</td><td>%2</td></tr>\n").arg(esc(name), esc(value));
    return html + QStringLiteral("</table>\n");
}

QString htmlList(const QString& title, const QStringList& items)
{
    // An empty list gives an empty string, so a section with nothing in it leaves no heading
    // behind.
    if (items.isEmpty())
        return {};
    QString html = QStringLiteral("<p>%1:</p>\n<ul>\n").arg(esc(title));
    for (const QString& item : items)
        html += QStringLiteral("<li>%1</li>\n").arg(esc(item));
    return html + QStringLiteral("</ul>\n");
}

QString linkText(const FoundDevice& l)
{
    // The same text ListedDeviceText gives for a device without a serial.
    return QStringLiteral("адрес %1, %2 %3")
        .arg(l.address)
        .arg(QLatin1String(BaudRateText(l.baudIndex)), QLatin1String(ParityName(l.parity)));
}

QString htmlChanges(const InventoryChanges& c)
{
    QString html = QStringLiteral("<h2>Изменения с прошлой инвентаризации</h2>\n");
    // Without an earlier inventory, only a placeholder paragraph follows the heading.
    if (!c.compared)
        return html
               + QStringLiteral(
                   "<p class=\"none\">Прошлой инвентаризации в этой папке нет: сравнивать не с чем.</p>\n");
    html += QStringLiteral("<p>Прошлая: %1 (%2).</p>\n").arg(esc(c.previousStarted), esc(c.previousFolder));
    // any() does not count notes, so the nothing-changed line can still be followed by a list of
    // what could not be compared.
    if (!c.any())
        html += QStringLiteral("<p class=\"none\">Ничего не изменилось.</p>\n");
    QStringList added, gone, moved;
    for (const ListedDevice& d : c.added)
        added << ListedDeviceText(d);
    for (const ListedDevice& d : c.gone)
        gone << ListedDeviceText(d);
    for (const MovedDevice& m : c.moved)
        moved
            << QStringLiteral("заводской № %1: было %2, стало %3").arg(m.serial).arg(linkText(m.from), linkText(m.to));
    html += htmlList(QStringLiteral("Появились"), added) + htmlList(QStringLiteral("Пропали"), gone)
            + htmlList(QStringLiteral("Переехали"), moved);
    for (const ChangedSettings& s : c.changed) {
        // One table per device whose settings changed, each row holding section, key, earlier
        // value and current value.
        html += QStringLiteral("<p>Заводской № %1 (адрес %2): изменились настройки</p>\n"
                               "<table><tr><th>Раздел</th><th>Ключ</th><th>Было</th><th>Стало</th></tr>\n")
                    .arg(s.serial)
                    .arg(s.address);
        for (const DumpDifference& d : s.differences)
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                        .arg(esc(d.section), esc(d.key), esc(d.saved), esc(d.device));
        html += QStringLiteral("</table>\n");
    }
    // The notes come last, under their own heading, and only when there are any.
    return html + htmlList(QStringLiteral("Не удалось сравнить"), QStringList(c.notes.begin(), c.notes.end()));
}

// One device table is too wide for A4: the link and identity in one, the
// sensor in the other, each led by the address and the serial number.
QString htmlDeviceTable(const Inventory& inventory, const std::vector<std::string>& dumpFiles, bool sensor)
{
    // sensor chooses which half to build; both halves carry the address and the serial column, so
    // rows of the two tables can be matched by eye.
    QString html = QStringLiteral("<h3>%1</h3>\n<table class=\"devices\"><tr><th>Адрес</th>")
                       .arg(sensor ? QStringLiteral("Датчик") : QStringLiteral("Связь и идентичность"));
    if (!sensor)
        html += QStringLiteral("<th>Скорость</th><th>Паритет</th><th>Состояние</th>");
    for (const Column& c : kFactColumns)
        if (c.sensor == sensor || c.fact == &InventoryFacts::serial)
            html += QStringLiteral("<th>%1</th>").arg(esc(QString::fromUtf8(c.title)));
    html += sensor ? QStringLiteral("</tr>\n") : QStringLiteral("<th>Файл конфигурации</th></tr>\n");
    for (size_t i = 0; i < inventory.devices.size(); ++i) {
        const InventoryDevice& d = inventory.devices[i];
        const InventoryFacts f = FactsOf(d);
        // A device with non-empty trouble text gets the trouble class, which kStyle tints.
        html += QStringLiteral("<tr%1><td>%2</td>")
                    .arg(InventoryTrouble(d).isEmpty() ? QString() : QStringLiteral(" class=\"trouble\""),
                         esc(f.address));
        if (!sensor)
            html += QStringLiteral("<td>%1</td><td>%2</td><td>%3</td>")
                        .arg(esc(f.baud), esc(f.parity), esc(InventoryStateText(d.state)));
        for (const Column& c : kFactColumns)
            if (c.sensor == sensor || c.fact == &InventoryFacts::serial)
                html += QStringLiteral("<td>%1</td>").arg(esc(f.*c.fact));
        if (!sensor)
            html += QStringLiteral("<td>%1</td>").arg(esc(i < dumpFiles.size() ? dumpFiles[i] : std::string()));
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

QString htmlDevices(const Inventory& inventory, const std::vector<std::string>& dumpFiles)
{
    // With no devices, both tables are left out.
    const QString html = QStringLiteral("<h2>Приборы на линии (%1)</h2>\n").arg(inventory.devices.size());
    if (inventory.devices.empty())
        return html + QStringLiteral("<p class=\"none\">Приборы не найдены.</p>\n");
    return html + htmlDeviceTable(inventory, dumpFiles, false) + htmlDeviceTable(inventory, dumpFiles, true);
}

QString htmlTrouble(const Inventory& inventory)
{
    QStringList items;
    // Only devices with trouble text are listed, each as its link, its state and the trouble.
    for (const InventoryDevice& d : inventory.devices)
        if (const QString trouble = InventoryTrouble(d); !trouble.isEmpty())
            items << linkText(d.link) + QStringLiteral(" — ") + InventoryStateText(d.state) + QStringLiteral(". ")
                         + trouble;
    QString html = QStringLiteral("<h2>Неполадки</h2>\n");
    if (items.isEmpty())
        return html + QStringLiteral("<p class=\"none\">Неполадок не найдено.</p>\n");
    return html + htmlList(QStringLiteral("Найдено"), items);
}

FileResult saveFile(const QString& folder, const std::string& name, const QByteArray& bytes)
{
    // Writes the bytes to folder/name in one piece; the result carries a reason when the write
    // fails.
    return SaveWholeFile(QDir(folder).filePath(q(name)), bytes);
}

} // namespace

std::vector<std::string> InventoryDumpFiles(const Inventory& inventory)
{
    // names stays index-aligned with the devices: a device with no dump, or a dump with no
    // sections, gets an empty entry, which SaveInventory skips.
    std::vector<std::string> names;
    std::map<std::string, int> used;
    for (const InventoryDevice& d : inventory.devices) {
        if (!d.dump || d.dump->sections.empty()) {
            names.emplace_back();
            continue;
        }
        const std::string address = "address_" + std::to_string(d.link.address);
        const auto serial = SerialOf(d);
        // A file is named by serial, otherwise by address, and a repeated name gets a suffix:
        // serial 70001 at addresses 5 and 7 gives 70001.txt and 70001_address_7.txt, while a
        // second unnumbered device at address 5 gets address_5_ followed by its speed code and
        // parity code.
        std::string name = serial ? std::to_string(*serial) : address;
        if (used[name]++ > 0)
            name += serial ? "_" + address : "_" + std::to_string(d.link.baudIndex) + std::to_string(d.link.parity);
        names.push_back(name + ".txt");
    }
    return names;
}

QByteArray InventoryCsv(const Inventory& inventory, const std::vector<std::string>& dumpFiles)
{
    QString text;
    // Header rows come first, then a blank line, then the titles and one row per device.
    for (const auto& [name, value] : headerRows(inventory))
        text += csvRow({name, value});
    text += QStringLiteral("\r\n");
    QStringList titles{QStringLiteral("Адрес"), QStringLiteral("Скорость"), QStringLiteral("Паритет"),
                       QStringLiteral("Состояние")};
    for (const Column& c : kFactColumns)
        titles << QString::fromUtf8(c.title);
    titles << QStringLiteral("Файл конфигурации") << QStringLiteral("Неполадки");
    text += csvRow(titles);
    for (size_t i = 0; i < inventory.devices.size(); ++i) {
        const InventoryDevice& d = inventory.devices[i];
        const InventoryFacts f = FactsOf(d);
        // The state is the fixed name from InventoryStateName here, not the display text the HTML
        // shows.
        QStringList row{q(f.address), q(f.baud), q(f.parity), QLatin1String(InventoryStateName(d.state))};
        for (const Column& c : kFactColumns)
            row << q(f.*c.fact);
        row << q(i < dumpFiles.size() ? dumpFiles[i] : std::string()) << InventoryTrouble(d);
        text += csvRow(row);
    }
    // The UTF-8 byte order mark ahead of the text lets programs that open the CSV detect its
    // encoding.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray InventoryJson(const Inventory& inventory, const std::vector<std::string>& dumpFiles,
                         const InventoryChanges& changes)
{
    QJsonArray devices;
    for (size_t i = 0; i < inventory.devices.size(); ++i)
        devices.append(deviceJson(inventory.devices[i], i < dumpFiles.size() ? dumpFiles[i] : std::string()));
    // LoadPreviousInventory later needs only devices as an array and header.started; format and
    // changes are for other readers.
    const QJsonObject root{{QStringLiteral("format"), 1},
                           {QStringLiteral("header"), headerJson(inventory)},
                           {QStringLiteral("devices"), devices},
                           {QStringLiteral("changes"), changesJson(changes)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QByteArray InventoryHtml(const Inventory& inventory, const std::vector<std::string>& dumpFiles,
                         const InventoryChanges& changes)
{
    // The start time fills both the title and the h1, since both use %1.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>Инвентаризация линии %1</title>\n<style>\n%2</style>\n</head>\n<body>\n"
                                  "<h1>Инвентаризация линии %1</h1>\n")
                       .arg(esc(startedText(inventory)), QString::fromUtf8(kStyle));
    // The sections follow in this order: header, changes since the earlier run, devices, trouble.
    html += htmlHeader(inventory);
    html += htmlChanges(changes);
    html += htmlDevices(inventory, dumpFiles);
    html += htmlTrouble(inventory);
    return (html + QStringLiteral("</body>\n</html>\n")).toUtf8();
}

Gathered<QString> MakeInventoryFolder(const QString& dir, const QDateTime& when)
{
    QDir parent(dir);
    // Missing parent folders are created; an existing folder is used as it is.
    if (!parent.exists() && !QDir().mkpath(dir))
        return Gathered<QString>::failure(
            QCoreApplication::translate("kve::InventoryReport", "Не удалось создать папку %1.").arg(dir));
    // Names sort by time; another run within the same second gets _2, _3 and so on up to _999, the
    // form NewestInventoryFolder's pattern and sort expect.
    const QString base = when.toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1_%2").arg(base).arg(n);
        if (parent.exists(name))
            continue;
        if (parent.mkdir(name))
            return {parent.absoluteFilePath(name), {}};
        // If mkdir fails but the name now exists, it appeared in between and the next suffix is
        // tried; otherwise creating folders is failing as such, and more names would not help.
        if (!parent.exists(name))
            return Gathered<QString>::failure(
                QCoreApplication::translate(
                    "kve::InventoryReport",
                    "Не удалось создать папку инвентаризации в %1: нет права записи или диск недоступен.")
                    .arg(parent.absolutePath()));
    }
    // Reached only when all 999 names are taken.
    return Gathered<QString>::failure(
        QCoreApplication::translate("kve::InventoryReport", "В папке %1 нет свободного имени для новой инвентаризации.")
            .arg(parent.absolutePath()));
}

std::vector<QString> SaveInventory(const QString& folder, const Inventory& inventory, const InventoryChanges& changes)
{
    // dumps is index-aligned with the devices, and a non-empty name is given only to a device
    // whose dump has sections, so the dereference below is reached only with a dump present.
    const std::vector<std::string> dumps = InventoryDumpFiles(inventory);
    std::vector<std::pair<std::string, QByteArray>> files;
    for (size_t i = 0; i < inventory.devices.size(); ++i)
        if (!dumps[i].empty())
            files.emplace_back(dumps[i], DumpFileBytes(*inventory.devices[i].dump));
    // The JSON last: a folder whose inventory.json is there had every other
    // file written before it, and is what the next run compares with.
    files.emplace_back("inventory.csv", InventoryCsv(inventory, dumps));
    files.emplace_back("inventory.html", InventoryHtml(inventory, dumps, changes));
    files.emplace_back(kInventoryJsonName, InventoryJson(inventory, dumps, changes));
    std::vector<QString> failures;
    // A failed write does not stop the rest; each failure adds a message with the full path and,
    // when one is given, the reason.
    for (const auto& [name, bytes] : files)
        if (const FileResult saved = saveFile(folder, name, bytes); !saved)
            failures.push_back(
                QCoreApplication::translate("kve::InventoryReport", "Не удалось записать %1%2")
                    .arg(QDir(folder).filePath(q(name)),
                         saved.reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + saved.reason + u'.'));
    return failures;
}

} // namespace kve
