// SPDX-License-Identifier: MIT
#include "view/setting_json.h"

#include <QJsonValue>

namespace kve::json {

QJsonObject settingValue(const SettingName& name, const SettingValue& value)
{
    QJsonObject o;
    // The name and the kind name are ASCII identifiers, so the Latin-1 conversion carries them
    // unchanged.
    o.insert(QStringLiteral("name"), QString::fromLatin1(name.name));
    o.insert(QStringLiteral("kind"), QString::fromLatin1(SettingKindName(name.kind)));
    switch (name.kind) {
    case SettingKind::Text:
        o.insert(QStringLiteral("value"), value.text);
        break;
    case SettingKind::Choice:
        // A choice carries both its entry text and its register code.
        o.insert(QStringLiteral("value"), value.text);
        o.insert(QStringLiteral("code"), qint64(value.number));
        break;
    case SettingKind::Float:
        // The shortest decimal that gives the device's float back, not the
        // float's binary expansion (1.1, not 1.100000023841858).
        o.insert(QStringLiteral("value"),
                 value.valid ? QJsonValue(QString::fromStdString(value.shown).toDouble()) : QJsonValue());
        break;
    // Number and Bits names both give a plain JSON integer, so a bit register comes out in
    // decimal, not as its "0x" text.
    case SettingKind::Number:
    case SettingKind::Bits:
        o.insert(QStringLiteral("value"), qint64(value.number));
        break;
    }
    // The "valid" key appears only when the value is invalid; a valid value has no such key.
    if (!value.valid)
        o.insert(QStringLiteral("valid"), false);
    if (!value.unit.isEmpty())
        o.insert(QStringLiteral("unit"), value.unit);
    return o;
}

QJsonArray settingValues(const std::vector<const SettingName*>& names, const DeviceImage& image)
{
    QJsonArray values;
    // One object per name, in the order given. Each is read from the image by ReadSetting, with no
    // exchange with the device.
    for (const SettingName* name : names)
        values.append(settingValue(*name, ReadSetting(*name, image)));
    return values;
}

} // namespace kve::json
