// SPDX-License-Identifier: MIT
#include "link/any_serial_port.h"

#include "link/network_entry.h"

namespace kve {

AnySerialPort::AnySerialPort()
{
    // Through this port's own pump, so a pump set later reaches both.
    m_device.setPump([this] { callPump(); });
    m_network.setPump([this] { callPump(); });
}

void AnySerialPort::callPump()
{
    if (const std::function<void()> pump = m_pump)
        pump();
}

bool AnySerialPort::open(const std::string& entry)
{
    close();
    m_active = isNetworkEntry(entry) ? static_cast<SerialPort*>(&m_network) : &m_device;
    return m_active->open(entry);
}

void AnySerialPort::setTimeouts(const ReadTimeouts& timeouts)
{
    m_device.setTimeouts(timeouts);
    m_network.setTimeouts(timeouts);
}

} // namespace kve
