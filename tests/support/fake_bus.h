// SPDX-License-Identifier: MIT
#pragma once

// A recording bus for the device operations: transport, waiter and busy panel
// write into one event list, so a test sees waits, transactions and the panel
// in the order they happened.
//
// Events read as text: "r100" / "w400" (wait channel and ms), "R 1280x27"
// (read start x count), "P 256x11" (a probe read), "W 1280x3 0003 0010 0020 | label" (write with the
// words sent), "events" (pending UI events processed), "busy <text>", "hide".

#include "device/busy_display.h"
#include "link/transport.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kve::test {

using Events = std::vector<std::string>;

class FakeBus final : public RegisterTransport, public Waiter, public BusyDisplay
{
public:
    FakeBus() : image(65536, 0) {}

    // The device's registers, answered by successful reads.
    std::vector<uint16_t> image;
    // Outcome of the n-th transaction (reads and writes counted together, from 0).
    std::map<int, std::pair<ExchangeStatus, uint16_t>> outcomes;
    Events events;
    // Runs inside every wait, as window events run inside the real waits: a
    // test can act there as a user would (leave a page, press a button).
    std::function<void()> duringWait;

    void set(uint16_t address, std::initializer_list<uint16_t> words)
    {
        for (uint16_t word : words)
            image[address++] = word;
    }

    ExchangeStatus ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override
    {
        events.push_back("R " + std::to_string(start) + "x" + std::to_string(count));
        const auto [status, code] = outcome();
        exception = code;
        for (unsigned i = 0; i < count; ++i)
            // A failed read leaves rubbish in the buffer; nothing may store it.
            values[i] = ((status & 0x7FFF) != 0 || code != 0) ? 0xEEEE : image[(start + i) & 0xFFFF];
        return status;
    }

    // Recorded as "P 256x11"; answered as a read.
    ExchangeStatus ProbeRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override
    {
        const ExchangeStatus status = ReadRegisters(start, count, values, exception);
        events.back()[0] = 'P';
        return status;
    }

    ExchangeStatus WriteRegisters(uint16_t start, uint8_t count, const uint16_t* values, uint16_t& exception,
                                  QStringView label) override
    {
        std::string text = "W " + std::to_string(start) + "x" + std::to_string(count);
        for (unsigned i = 0; i < count; ++i) {
            char word[8];
            std::snprintf(word, sizeof word, " %04X", values[i]);
            text += word;
        }
        text += " | " + label.toString().toStdString();
        events.push_back(text);
        const auto [status, code] = outcome();
        exception = code;
        return status;
    }

    void PumpWait(WaitChannel channel, uint16_t milliseconds) override
    {
        events.push_back((channel == WaitChannel::Read ? "r" : "w") + std::to_string(milliseconds));
        if (duringWait)
            duringWait();
    }
    void ProcessEvents() override { events.push_back("events"); }

    void show(const QString& text) override { events.push_back("busy " + text.toStdString()); }
    void hide() override { events.push_back("hide"); }

private:
    std::pair<ExchangeStatus, uint16_t> outcome()
    {
        const auto found = outcomes.find(m_transactions++);
        return found == outcomes.end() ? std::pair<ExchangeStatus, uint16_t>{0, 0} : found->second;
    }

    int m_transactions = 0;
};

} // namespace kve::test
