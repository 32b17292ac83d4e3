// SPDX-License-Identifier: MIT
#include "view/inventory_compare.h"

#include "view/dump_text.h"
#include "view/text_tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace kve {

namespace {

// Inverts baudRateOfIndex over the speed codes, so a rate read back from JSON (the report writes
// rates, not codes) becomes a code again; a rate outside the table gives nullopt, which
// LoadPreviousInventory treats as a damaged file.
std::optional<uint16_t> speedCodeOfRate(qint64 rate)
{
    for (uint16_t code = kFirstSpeedCode; code <= kLastSpeedCode; ++code)
        if (baudRateOfIndex(code) == rate)
            return code;
    return std::nullopt;
}

// Matches the parity name exactly as ParityName spells it, which is the text the report writes;
// any other spelling gives nullopt.
std::optional<uint16_t> parityCodeOfName(const QString& name)
{
    for (uint16_t code = kParityNone; code < kParityCodes; ++code)
        if (name == QLatin1String(ParityName(code)))
            return code;
    return std::nullopt;
}

// Where a device may be matched: its serial number, or what stands for it.
bool sameUnnumbered(const ListedDevice& a, const ListedDevice& b)
{
    // Both must lack a serial, so a numbered and an unnumbered device never pair; equal state and
    // link are then required, which makes an unnumbered device that changed its link count as one
    // gone plus one added.
    return !a.serial && !b.serial && a.state == b.state && a.link == b.link;
}

// Reads one earlier dump; a parse error is prefixed with the path so that the note added to
// InventoryChanges names the file that failed.
Gathered<SavedDump> loadDump(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Gathered<SavedDump>::failure(
            QCoreApplication::translate("kve::InventoryCompare", "Не удалось прочитать %1.").arg(path));
    Gathered<SavedDump> dump = ParseDump(file.readAll());
    if (!dump.ok())
        dump.error = path + QStringLiteral(": ") + dump.error;
    return dump;
}

} // namespace

Gathered<PreviousInventory> LoadPreviousInventory(const QString& folder)
{
    // The folder must hold a file named kInventoryJsonName; a missing or unreadable file gives a
    // failure that names the folder and the expected file.
    const QString path = QDir(folder).filePath(QLatin1String(kInventoryJsonName));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Gathered<PreviousInventory>::failure(
            QCoreApplication::translate("kve::InventoryCompare", "В папке %1 нет файла %2: это не инвентаризация.")
                .arg(folder, QLatin1String(kInventoryJsonName)));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject root = document.object();
    // document.object() is empty when parsing fails or the root is not an object, so this one
    // check rejects both a broken file and one without a devices array.
    if (error.error != QJsonParseError::NoError || !root.value(QStringLiteral("devices")).isArray())
        return Gathered<PreviousInventory>::failure(
            QCoreApplication::translate("kve::InventoryCompare", "Файл %1 повреждён или записан не этой программой.")
                .arg(path));
    PreviousInventory previous;
    previous.folder = folder;
    // A missing header or started value gives an empty string, not a failure.
    previous.started =
        root.value(QStringLiteral("header")).toObject().value(QStringLiteral("started")).toString().toStdString();
    for (const QJsonValue& value : root.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject d = value.toObject();
        const auto baud = speedCodeOfRate(d.value(QStringLiteral("baud")).toInteger());
        const auto parity = parityCodeOfName(d.value(QStringLiteral("parity")).toString());
        // The default of -1 makes a missing or non-numeric address fail the range check below; a
        // single bad device rejects the whole file instead of being skipped.
        const qint64 address = d.value(QStringLiteral("address")).toInteger(-1);
        if (!baud || !parity || address < 0 || address > kLastSearchAddress)
            return Gathered<PreviousInventory>::failure(
                QCoreApplication::translate("kve::InventoryCompare",
                                            "Файл %1: у прибора неверные скорость, паритет или адрес.")
                    .arg(path));
        ListedDevice device;
        device.link = {*baud, uint16_t(address), *parity};
        device.state = d.value(QStringLiteral("state")).toString().toStdString();
        device.dumpFile = d.value(QStringLiteral("dump_file")).toString().toStdString();
        // The report writes every fact as text, so the serial is parsed from a string; an empty or
        // non-numeric value leaves the device without a serial.
        const QJsonValue serial = d.value(QStringLiteral("facts")).toObject().value(QStringLiteral("serial"));
        bool isNumber = false;
        const uint serialNumber = serial.toString().toUInt(&isNumber);
        // A foreign device's number is not kept, so it is matched by state and link, like a device
        // without one.
        if (isNumber && device.state != InventoryStateName(InventoryState::Foreign))
            device.serial = serialNumber;
        previous.devices.push_back(std::move(device));
    }
    return {std::move(previous), {}};
}

QString NewestInventoryFolder(const QString& dir, const QString& except)
{
    // Matches the folder names MakeInventoryFolder builds from date and time, with the optional
    // numeric suffix for a repeated second.
    static const QRegularExpression name(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_\\d{6}(_\\d+)?$"));
    const QDir folder(dir);
    QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Same-second runs carry a suffix (_2, _3 …) that sorts after the bare name
    // only when compared by number.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // The first 17 characters are the timestamp and everything after the underscore at index
        // 17 is the suffix; a bare name keys to 0, so it sorts before _2, and _10 sorts after _2
        // instead of before it as plain text would. Names that don't match the pattern are sorted
        // too but are skipped below.
        const auto key = [](const QString& n) { return std::pair(n.left(17), n.mid(18).toInt()); };
        return key(a) < key(b);
    });
    // Both sides are compared as absolute paths, so except may be given relative or absolute.
    const QString skipped = except.isEmpty() ? QString() : QDir(except).absolutePath();
    // Walks from the newest name down and takes the first that matches the pattern, is not except
    // and holds inventory.json; a folder whose JSON was never written is passed over.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const QString path = folder.absoluteFilePath(*it);
        if (name.match(*it).hasMatch() && path != skipped
            && QFile::exists(QDir(path).filePath(QLatin1String(kInventoryJsonName))))
            return path;
    }
    return {};
}

std::vector<ListedDevice> ListedDevices(const Inventory& inventory, const std::vector<std::string>& dumpFiles)
{
    std::vector<ListedDevice> listed;
    for (size_t i = 0; i < inventory.devices.size(); ++i) {
        const InventoryDevice& d = inventory.devices[i];
        // Index i ties a device to its dump name; when dumpFiles is shorter, dumpFile stays empty.
        listed.push_back({SerialOf(d), d.link, InventoryStateName(d.state), i < dumpFiles.size() ? dumpFiles[i] : ""});
    }
    return listed;
}

InventoryChanges CompareInventories(const PreviousInventory& previous, const Inventory& now,
                                    const std::vector<std::string>& dumpFiles)
{
    InventoryChanges changes;
    changes.compared = true;
    changes.previousFolder = previous.folder;
    changes.previousStarted = previous.started;
    const std::vector<ListedDevice> current = ListedDevices(now, dumpFiles);
    // taken marks earlier devices already paired, so each earlier device matches at most one
    // current device, and the unpaired rest become gone.
    std::vector<bool> taken(previous.devices.size(), false);
    // Returns an untaken earlier device with the same serial (or, for an unnumbered one, the same
    // state and link), preferring one at the same address: with 70001 listed earlier at addresses
    // 5 and 7 and found now at 7, the one at 7 is taken, not the first in the list.
    const auto match = [&](const ListedDevice& d) -> std::optional<size_t> {
        std::optional<size_t> any;
        for (size_t i = 0; i < previous.devices.size(); ++i) {
            const ListedDevice& p = previous.devices[i];
            if (taken[i] || !(d.serial ? p.serial == d.serial : sameUnnumbered(p, d)))
                continue;
            if (p.link.address == d.link.address)
                return i;
            if (!any)
                any = i;
        }
        return any;
    };
    // current[n] and now.devices[n] are the same device because ListedDevices keeps order; the
    // dump lookup below relies on that.
    for (size_t n = 0; n < current.size(); ++n) {
        const ListedDevice& d = current[n];
        const std::optional<size_t> found = match(d);
        if (!found) {
            changes.added.push_back(d);
            continue;
        }
        taken[*found] = true;
        const ListedDevice& p = previous.devices[*found];
        // An unnumbered match already has an equal link and no serial to report a move or dump
        // change under, so being matched is all that counts.
        if (!d.serial)
            continue;
        if (p.link != d.link)
            changes.moved.push_back({*d.serial, p.link, d.link});
        const std::optional<DeviceDump>& dump = now.devices[n].dump;
        // Settings are compared only when the earlier inventory names a dump for the device and
        // the device was read this time.
        if (p.dumpFile.empty() || !dump)
            continue;
        const Gathered<SavedDump> before = loadDump(QDir(previous.folder).filePath(QString::fromStdString(p.dumpFile)));
        // An unreadable earlier dump becomes a note, and the device is then listed as neither
        // changed nor unchanged.
        if (!before.ok()) {
            changes.notes.push_back(before.error);
            continue;
        }
        if (std::vector<DumpDifference> differences = CompareDump(before.value, *dump); !differences.empty())
            changes.changed.push_back({*d.serial, d.link.address, std::move(differences)});
    }
    for (size_t i = 0; i < previous.devices.size(); ++i)
        if (!taken[i])
            changes.gone.push_back(previous.devices[i]);
    return changes;
}

QString ListedDeviceText(const ListedDevice& device)
{
    // The same link text the report's linkText builds, prefixed with the serial number when there
    // is one.
    const QString link = QStringLiteral("адрес %1, %2 %3")
                             .arg(device.link.address)
                             .arg(QLatin1String(BaudRateText(device.link.baudIndex)),
                                  QLatin1String(ParityName(device.link.parity)));
    if (device.serial)
        return QStringLiteral("заводской № %1, %2").arg(*device.serial).arg(link);
    return link;
}

} // namespace kve
