// SPDX-License-Identifier: MIT
#pragma once

#include "link/link_settings.h"
#include "link/transport.h"

namespace kve {

// A transport that sends nothing while the link's address is 0: that is the
// broadcast, which no device answers, so every read (and every write, which
// waits for its answer too) would only run out its time-outs and attempts
// before saying that nothing came. Such a transaction is refused at once with
// kBroadcastRefused. Any other address goes to the transport beneath.
class UnicastTransport final : public RegisterTransport
{
public:
    UnicastTransport(RegisterTransport& transport, const LinkSettings& settings)
        : m_transport(transport), m_settings(settings)
    {
    }

    ExchangeStatus ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override;
    ExchangeStatus WriteRegisters(uint16_t start, uint8_t count, const uint16_t* values, uint16_t& exception,
                                  QStringView label) override;
    ExchangeStatus ProbeRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override;

private:
    bool refused(uint16_t& exception) const;

    RegisterTransport& m_transport;
    const LinkSettings& m_settings;
};

} // namespace kve
