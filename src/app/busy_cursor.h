// SPDX-License-Identifier: MIT
#pragma once

#include "link/transport.h"

#include <QTimer>

#include <functional>

namespace kve {

// The window's exchanges, with a wait cursor over the window while they run.
// The cursor stays through the short pauses between the transactions of one
// command and goes a moment after the last; the cyclic readings, which run
// while the user goes on working, show none.
class BusyCursorTransport final : public RegisterTransport
{
public:
    BusyCursorTransport(RegisterTransport& transport, std::function<bool()> background);
    ~BusyCursorTransport() override;

    ExchangeStatus ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override;
    ExchangeStatus WriteRegisters(uint16_t start, uint8_t count, const uint16_t* values, uint16_t& exception,
                                  QStringView label) override;
    ExchangeStatus ProbeRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override;

private:
    template <class Exchange>
    ExchangeStatus busy(Exchange exchange);
    void release();

    RegisterTransport& m_transport;
    std::function<bool()> m_background;
    QTimer m_release;
    bool m_shown = false;
};

} // namespace kve
