// SPDX-License-Identifier: MIT
#pragma once

#include "link/link_settings.h"
#include "link/port_identity.h"
#include "link/serial_port.h"

#include <functional>

namespace kve {

// Keeps the link's port usable across an adapter that is unplugged and
// plugged in again: the port drops a device that went away, and before the
// next exchange the keeper opens it again, with the link settings in force,
// as soon as its device is there. No port list refresh and no message: a port
// that cannot be opened yet simply stays closed, and the exchange says so.
class PortKeeper
{
public:
    // The port as the link means it at the moment of the call (the window
    // looks the number up in its port map each time).
    using IdentitySource = std::function<PortIdentity()>;

    PortKeeper(SerialPort& port, const LinkSettings& settings, IdentitySource identity);

    // Opens the port if it is closed; whether it is open afterwards.
    bool ensureOpen();
    // The port as the link means it, with the reason the last reopen failed.
    PortIdentity identity() const;

private:
    SerialPort& m_port;
    const LinkSettings& m_settings;
    IdentitySource m_identity;
    QString m_lastFailure;
    bool m_notATerminal = false;
    QString m_refusal;
};

} // namespace kve
