// SPDX-License-Identifier: MIT
#pragma once

// The values of named settings as JSON: kvectl's documents and the gateway's
// configuration messages carry them alike.

#include "view/setting_names.h"

#include <QJsonArray>
#include <QJsonObject>

#include <vector>

namespace kve::json {

// {"name", "kind", "value"} with "unit" where the value has one, "code" for
// a choice, and "value": null with "valid": false for a float the device's
// own check rejected. Numbers and flags are numbers, texts and entries strings.
QJsonObject settingValue(const SettingName& name, const SettingValue& value);
QJsonArray settingValues(const std::vector<const SettingName*>& names, const DeviceImage& image);

} // namespace kve::json
