// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kve::gate {

// Exit codes: 0 after SIGTERM or SIGINT, 1 when the broker connection
// cannot be set up, 2 for bad options or settings.
inline constexpr int kGateExitOk = 0;
inline constexpr int kGateExitFailed = 1;
inline constexpr int kGateExitBadSettings = 2;

// kvegate's whole run: the options, the settings, one thread per line and
// the broker, until SIGTERM or SIGINT (which the caller has blocked in every
// thread, so this one takes them with sigwait).
int RunGateway(const std::vector<std::string>& args, std::ostream& out);

} // namespace kve::gate
