// SPDX-License-Identifier: MIT
#include "gate/payloads.h"

#include "view/measurement_view.h"
#include "view/setting_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace kve::gate {

namespace {

// Walks SettingNames() in its own order and keeps a pointer to each entry whose name passes the
// test, so every list below keeps that order.
std::vector<const SettingName*> namesWhere(bool (*wanted)(std::string_view))
{
    std::vector<const SettingName*> names;
    for (const SettingName& n : SettingNames())
        if (wanted(n.name))
            names.push_back(&n);
    return names;
}

bool isIdentity(std::string_view name)
{
    return name.starts_with("identity.");
}
// Name prefixes alone sort the settings: "identity." and "measure." names form two lists,
// everything else is configuration.
bool isMeasure(std::string_view name)
{
    return name.starts_with("measure.");
}

// The serial is widened to qint64 so it goes into the JSON as a number. The time is converted to
// UTC before being formatted as ISO 8601 with milliseconds, whatever zone the caller's QDateTime
// carries.
QJsonObject header(const DeviceHeader& device, const QDateTime& time)
{
    return {{QStringLiteral("line"), QString::fromStdString(device.line)},
            {QStringLiteral("address"), device.address},
            {QStringLiteral("serial"), qint64(device.serial)},
            {QStringLiteral("time"), time.toUTC().toString(Qt::ISODateWithMs)}};
}

// Compact output has no spaces or line breaks, so each payload is one line of JSON.
QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Formats one setting the way json::settingValue does for the settings messages and keeps only its
// "value" member. The name must be one FindSettingName knows, since its result is dereferenced.
QJsonValue valueOf(std::string_view name, const DeviceImage& image)
{
    const SettingName* n = FindSettingName(name);
    return json::settingValue(*n, ReadSetting(*n, image)).value(QStringLiteral("value"));
}

} // namespace

std::span<const SettingName* const> IdentityNames()
{
    // Built on the first call and kept; every later call returns a view of the same vector.
    static const std::vector<const SettingName*> names = namesWhere(&isIdentity);
    return names;
}

std::span<const SettingName* const> ConfigNames()
{
    // Every name that is neither identity nor measure, so the three lists together hold each
    // setting exactly once.
    static const std::vector<const SettingName*> names = namesWhere(
        [](std::string_view n) { return !isIdentity(n) && !isMeasure(n); });
    return names;
}

std::span<const SettingName* const> MeasureNames()
{
    static const std::vector<const SettingName*> names = namesWhere(&isMeasure);
    return names;
}

QByteArray ValuePayload(const DeviceHeader& device, uint64_t cycle, const QDateTime& time, const DeviceImage& image,
                        ExchangeStatus status)
{
    const MeasurementRecord& r = image.params.measurement;
    const MeasurementView view = ViewMeasurement(r, r.IZMERR, r.STATP, status);
    // The reading's numbers go through valueOf, so they match what a settings message would show.
    // IZMERR, STATP and BTN are written raw as numbers next to the trimmed state text.
    QJsonObject o = header(device, time);
    o.insert(QStringLiteral("cycle"), qint64(cycle));
    o.insert(QStringLiteral("value"), valueOf("measure.value", image));
    o.insert(QStringLiteral("unit"), ReadSetting(*FindSettingName("measure.value"), image).unit);
    o.insert(QStringLiteral("percent"), valueOf("measure.relative", image));
    o.insert(QStringLiteral("temperature"), valueOf("measure.temperature", image));
    o.insert(QStringLiteral("state"), QString::fromStdString(view.state).trimmed());
    o.insert(QStringLiteral("izmerr"), r.IZMERR);
    o.insert(QStringLiteral("statp"), r.STATP);
    o.insert(QStringLiteral("btn"), r.BTN);
    return compact(o);
}

QByteArray SettingsPayload(const DeviceHeader& device, const QDateTime& time, std::span<const SettingName* const> names,
                           const DeviceImage& image)
{
    QJsonObject o = header(device, time);
    // The names are handed on in the span's order, so the "values" object follows the chosen list.
    o.insert(QStringLiteral("values"), json::settingValues({names.begin(), names.end()}, image));
    return compact(o);
}

QByteArray ReplyPayload(const QJsonValue& id, bool ok, const QString& message, const QJsonValue& value)
{
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("ok"), ok}, {QStringLiteral("message"), message}};
    // Only an undefined value leaves the key out; any other value, null included, is written.
    if (!value.isUndefined())
        o.insert(QStringLiteral("value"), value);
    return compact(o);
}

} // namespace kve::gate
