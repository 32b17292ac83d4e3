// SPDX-License-Identifier: MIT
#include "link/unicast_transport.h"

#include "link/modbus_protocol.h"

namespace kve {

// Clears the exception first, so a refused call reports kBroadcastRefused with exception 0. The
// address is read through a reference to the settings, so a change to it applies from the next
// call on.
bool UnicastTransport::refused(uint16_t& exception) const
{
    exception = 0;
    return m_settings.netAddress == modbus::kBroadcastAddress;
}

// Each of the three transactions makes the same check before anything goes to the transport
// beneath; a refused one never reaches it.
ExchangeStatus UnicastTransport::ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception)
{
    if (refused(exception))
        return kBroadcastRefused;
    return m_transport.ReadRegisters(start, count, values, exception);
}

ExchangeStatus UnicastTransport::WriteRegisters(uint16_t start, uint8_t count, const uint16_t* values,
                                                uint16_t& exception, QStringView label)
{
    if (refused(exception))
        return kBroadcastRefused;
    return m_transport.WriteRegisters(start, count, values, exception, label);
}

ExchangeStatus UnicastTransport::ProbeRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception)
{
    if (refused(exception))
        return kBroadcastRefused;
    return m_transport.ProbeRegisters(start, count, values, exception);
}

} // namespace kve
