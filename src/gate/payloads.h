// SPDX-License-Identifier: MIT
#pragma once

// The gateway's topics and the JSON of its messages (share/kvegate/schema
// holds a schema of each). Numbers are JSON numbers, never locale text;
// times are UTC, ISO 8601 with milliseconds.

#include "view/setting_names.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>

#include <cstdint>
#include <span>
#include <string>

namespace kve::gate {

struct Topics
{
    std::string prefix;
    std::string line;

    std::string lineStatus() const { return prefix + '/' + line + "/status"; }
    std::string device(uint32_t serial, const char* leaf) const
    {
        return prefix + '/' + line + '/' + std::to_string(serial) + '/' + leaf;
    }
};

// Where a device stands on its line, for every message about it.
struct DeviceHeader
{
    std::string line;
    uint16_t address = 0;
    uint32_t serial = 0;
};

// The names of each message: identity data, the configuration (every other
// setting), and the measurement.
std::span<const SettingName* const> IdentityNames();
std::span<const SettingName* const> ConfigNames();
std::span<const SettingName* const> MeasureNames();

QByteArray ValuePayload(const DeviceHeader& device, uint64_t cycle, const QDateTime& time, const DeviceImage& image,
                        ExchangeStatus status);
// identity or config: the names' values as kvectl get --json gives them.
QByteArray SettingsPayload(const DeviceHeader& device, const QDateTime& time, std::span<const SettingName* const> names,
                           const DeviceImage& image);
QByteArray ReplyPayload(const QJsonValue& id, bool ok, const QString& message, const QJsonValue& value = {});

} // namespace kve::gate
