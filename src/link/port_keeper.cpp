// SPDX-License-Identifier: MIT
#include "link/port_keeper.h"

#include "link/network_entry.h"
#include "link/open_port.h"

#include <cerrno>

namespace kve {

PortKeeper::PortKeeper(SerialPort& port, const LinkSettings& settings, IdentitySource identity)
    : m_port(port), m_settings(settings), m_identity(std::move(identity))
{
}

bool PortKeeper::ensureOpen()
{
    // An open port clears the records of the last failure, so identity() reports none.
    if (m_port.isOpen()) {
        m_lastFailure.clear();
        m_notATerminal = false;
        m_refusal.clear();
        return true;
    }
    // The path is asked for again on each reopen, and no reporter is passed, so nothing is shown.
    const std::string path = m_identity().devicePath.toStdString();
    const PortOpenResult opened = openPortPath(m_port, path, m_settings.baudIndex, m_settings.dataBits,
                                               m_settings.parity, m_settings.timeOut, nullptr);
    m_lastFailure = opened.reason;
    m_notATerminal = !opened.ok && m_port.openError() == ENOTTY;
    // The port's own refusal text is kept only for a device. A server's text already makes up the
    // reason.
    m_refusal = opened.ok || isNetworkEntry(path) ? QString() : QString::fromStdString(m_port.openFailureText());
    return opened.ok;
}

PortIdentity PortKeeper::identity() const
{
    // The source's current identity, with the last reopen's outcome laid over it.
    PortIdentity identity = m_identity();
    identity.reason = m_lastFailure;
    identity.notATerminal = m_notATerminal;
    identity.refusal = m_refusal;
    return identity;
}

} // namespace kve
