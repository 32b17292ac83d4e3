// SPDX-License-Identifier: MIT
#pragma once

// Devices on a serial line as the bus search meets them: a read answers only
// at a device's own baud rate, parity and address (with the outcome scripted
// for it, clean unless said otherwise); elsewhere the line is silent. Reads,
// probes and port reopenings are recorded as short strings:
// "R 256x11 7/0/1" (read, rate index / parity / address), "P ..." (probe),
// "reopen" / "reopen quietly" (with or without reporting a failure), "link row".

#include "link/link_settings.h"
#include "link/transport.h"
#include "view/link_control.h"

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kve::test {

class FakeLine final : public RegisterTransport, public Waiter, public LinkControl
{
public:
    using Link = std::tuple<uint16_t, uint16_t, uint16_t>; // rate index, parity, address

    explicit FakeLine(LinkSettings& link) : m_link(link) {}

    std::map<Link, std::pair<ExchangeStatus, uint16_t>> devices;
    std::vector<std::string> events;
    bool portOpens = true;
    PortKind kind = PortKind::Device;
    // Runs inside each reopening (a click during a search), with its number from 1.
    std::function<void(size_t)> duringReopen;

    ExchangeStatus ReadRegisters(uint16_t start, uint8_t count, uint16_t*, uint16_t& exception) override
    {
        return answer('R', start, count, exception);
    }
    ExchangeStatus ProbeRegisters(uint16_t start, uint8_t count, uint16_t*, uint16_t& exception) override
    {
        return answer('P', start, count, exception);
    }
    ExchangeStatus WriteRegisters(uint16_t start, uint8_t count, const uint16_t*, uint16_t& exception,
                                  QStringView) override
    {
        events.push_back("W " + std::to_string(start) + "x" + std::to_string(count));
        exception = 0;
        return 0x006E;
    }
    void PumpWait(WaitChannel, uint16_t ms) override { events.push_back("wait " + std::to_string(ms)); }

    bool ReopenPort(bool report) override
    {
        events.push_back(report ? "reopen" : "reopen quietly");
        ++m_reopened;
        if (duringReopen)
            duringReopen(m_reopened);
        return portOpens;
    }
    void ShowLinkRow() override { events.push_back("link row"); }
    PortKind portKind() const override { return kind; }

    // The transactions among the events.
    std::vector<std::string> transactions() const
    {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e[0] == 'R' || e[0] == 'P' || e[0] == 'W')
                out.push_back(e);
        return out;
    }

private:
    ExchangeStatus answer(char kind, uint16_t start, uint8_t count, uint16_t& exception)
    {
        events.push_back(std::string(1, kind) + " " + std::to_string(start) + "x" + std::to_string(count) + " "
                         + std::to_string(m_link.baudIndex) + "/" + std::to_string(m_link.parity) + "/"
                         + std::to_string(m_link.netAddress));
        exception = 0;
        const auto found = devices.find({m_link.baudIndex, m_link.parity, m_link.netAddress});
        if (!portOpens || found == devices.end())
            return 0x006E;
        exception = found->second.second;
        return found->second.first;
    }

    LinkSettings& m_link;
    size_t m_reopened = 0;
};

} // namespace kve::test
