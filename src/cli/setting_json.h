// SPDX-License-Identifier: MIT
#pragma once

// kvectl's documents carry named values as view/setting_json.h writes them.

#include "view/setting_json.h"

namespace kve::cli::json {

using kve::json::settingValue;
using kve::json::settingValues;

} // namespace kve::cli::json
