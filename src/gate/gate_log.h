// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kve::gate {

// One line "kvegate: TEXT" on stderr (the journal under systemd), whole even
// when several threads report at once.
void GateLog(const QString& text);

} // namespace kve::gate
