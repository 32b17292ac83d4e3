// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kve {

// Which port an exchange used, as the user knows it: its number ("COM3"),
// when it has one, and the device behind it. Both may be empty.
struct PortIdentity
{
    QString name;
    QString devicePath;
    // Why the link could not open it the last time it tried, if it could not
    // (only the port keeper knows; empty otherwise).
    QString reason = {};
    // The last reopen found the device but no terminal behind it.
    bool notATerminal = false;
    // The last reopen found the terminal, but it would not be driven as
    // ports.dat asks (an option its driver lacks): why, without the path.
    QString refusal = {};
};

} // namespace kve
