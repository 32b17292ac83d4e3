// SPDX-License-Identifier: MIT
#pragma once

// A page (or a few) alone over a recording fake device, without a window: the
// device context, the link settings, scripted boxes, the "never read" marks,
// a fake measured-value poll and the page services around them. A page test
// derives from the rig, calls startRig() in init() and builds its page on
// m_services and m_poll; cleanup() drops the page, then calls stopRig().

#include "pages/page_services.h"
#include "support/fake_bus.h"
#include "support/scripted_dialogs.h"
#include "support/working_folder.h"
#include "view/poll_control.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kve::test {

// The field colours that carry meaning.
inline const QColor kWhite(255, 255, 255);
inline const QColor kAqua(0, 255, 255);
inline const QColor kLime(0, 255, 0);
inline const QColor kYellow(255, 255, 0);

inline QColor background(const QWidget* field)
{
    return field->palette().color(QPalette::Base);
}

using Outcome = std::pair<ExchangeStatus, uint16_t>;
// A transaction nobody answered, as the master reports it.
inline constexpr Outcome kSilentDevice{0x0040 | 0x0020 | 0x0008 | 0x0004 | 0x0002, 0};

// The identity check, the unlock and the lock with the default guard words,
// as they appear on the bus.
inline const Events kIdentity = {"r100", "R 1152x3"};
inline const Events kUnlock = {"w400", "W 1264x2 4B56 4532 | Запись ULDESIG.",  "w100",
                               "w100", "W 1278x2 A55A A55A | Запись USERLOCK.", "w100"};
inline const Events kLock = {"w400", "W 1278x2 0000 0000 | Запись USERLOCK.", "w100"};

inline Events operator+(Events a, const Events& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline void putFloat(FakeBus& bus, uint16_t address, float value)
{
    const auto bits = std::bit_cast<uint32_t>(value);
    bus.set(address, {uint16_t(bits >> 16), uint16_t(bits & 0xFFFF)});
}

// The measured value page's poll as the other pages see it: running until a
// page stops it, and counting the stops.
class FakePoll final : public PollControl
{
public:
    bool active = true;
    int stops = 0;
    bool CyclicPollActive() const override { return active; }
    void StopCyclicPoll() override
    {
        active = false;
        ++stops;
    }
};

class PageRig
{
public:
    // In a working folder of its own when the page writes files (its logs).
    std::optional<WorkingFolder> m_workingFolder;
    std::unique_ptr<FakeBus> m_bus;
    DeviceParams m_params;
    std::unique_ptr<DeviceContext> m_device;
    LinkSettings m_link;
    ScriptedDialogs m_dialogs;
    ReadMarks m_marks;
    FakePoll m_poll;
    std::unique_ptr<PageServices> m_services;

    // Everything afresh: a blank device on the fake bus, default link
    // settings, no boxes, every page unread, the poll running. Every page
    // counts as the one on screen (m_services->isCurrentPage says otherwise)
    // and the cyclic reads come every millisecond.
    void startRig() { startRig(nullptr, nullptr); }
    // The same over another transport (a line of several devices).
    void startRig(RegisterTransport& transport, Waiter& waiter) { startRig(&transport, &waiter); }

    void enterOwnWorkingFolder() { m_workingFolder.emplace(); }

    void stopRig()
    {
        m_services.reset();
        m_device.reset();
        m_bus.reset();
        m_workingFolder.reset();
    }

    QStringList boxes() const { return m_dialogs.texts(); }

    // Reads, probes and writes so far, those forgotten by clear() included.
    int transactions() const
    {
        return m_transactionsCleared
               + int(std::count_if(m_bus->events.begin(), m_bus->events.end(),
                                   [](const std::string& e) { return e[0] == 'R' || e[0] == 'W' || e[0] == 'P'; }));
    }
    // The n-th transaction from now on has this outcome.
    void nextOutcome(int n, Outcome outcome) { m_bus->outcomes[transactions() + n] = outcome; }
    // Forget the events and boxes so far: the next check sees one action alone.
    void clear()
    {
        m_transactionsCleared = transactions();
        m_bus->events.clear();
        m_dialogs.shown.clear();
    }
    int count(const std::string& event) const
    {
        return int(std::count(m_bus->events.begin(), m_bus->events.end(), event));
    }

private:
    void startRig(RegisterTransport* transport, Waiter* waiter)
    {
        m_bus = std::make_unique<FakeBus>();
        m_params = DeviceParams{};
        m_device = std::make_unique<DeviceContext>(
            DeviceContext{transport ? *transport : *m_bus, waiter ? *waiter : *m_bus, m_params, kDefaultGuard});
        m_link = LinkSettings{};
        m_dialogs = ScriptedDialogs{};
        m_marks = ReadMarks{};
        m_poll = FakePoll{};
        m_transactionsCleared = 0;
        m_services = std::make_unique<PageServices>(
            PageServices{*m_device, m_link, m_dialogs, m_marks, [](PageIndex) { return true; }, 1});
    }

    int m_transactionsCleared = 0;
};

} // namespace kve::test
