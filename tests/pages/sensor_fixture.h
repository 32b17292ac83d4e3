#pragma once

// The sensor settings page alone over a recording fake device, with scripted
// boxes and a fake measured-value poll; the device answers as a transmitter
// fresh from the factory would.

#include "pages/page_services.h"
#include "pages/sensor_page.h"
#include "support/fake_bus.h"
#include "support/scripted_dialogs.h"
#include "ui_sensor_page.h"
#include "view/poll_control.h"

#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <memory>

namespace kve::test {

inline const QColor kWhite(255, 255, 255);
inline const QColor kAqua(0, 255, 255);
inline const QColor kLime(0, 255, 0);

inline QColor background(const QWidget* field)
{
    return field->palette().color(QPalette::Base);
}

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

inline void putFloat(FakeBus& bus, uint16_t address, float value)
{
    const auto bits = std::bit_cast<uint32_t>(value);
    bus.set(address, {uint16_t(bits >> 16), uint16_t(bits & 0xFFFF)});
}

// Unit kPa, sensor range 0-250 kPa, damping 1.5 s, cut-offs off, 1 % linear
// zone, 10 % overshoots, SHIFT 12.5 kPa, SHIFT_USR 0.5 kPa, user text
// "kvesim", two digits, accuracy class 0.5, sensor 123456.
inline void loadTransmitter(FakeBus& bus)
{
    bus.set(1152, {0x4B56, 0x4532, 0x0014});
    bus.set(1280, {2, 0x0002, 0x0003, 0, 0x0001, 0, 0, 15});
    putFloat(bus, 1288, 0.0f);
    putFloat(bus, 1290, 250.0f);
    bus.set(1292, {0, 0, 655, 6553, 6553, 0});
    putFloat(bus, 1298, 12.5f);
    putFloat(bus, 1300, 1.0f);
    bus.set(1302, {0});
    putFloat(bus, 1303, 0.0f);
    putFloat(bus, 1305, 250.0f);
    bus.set(1038, {0x6B76, 0x6573, 0x696D, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020}); // "kvesim"
    bus.set(1311, {0x4B56, 0x4520, 0x3230}); // "KVE 20", then zeros
    bus.set(1505, {2, 0x0001, 0xE240, 0x2E30, 0x0035});
    putFloat(bus, 1568, 0.5f);
    putFloat(bus, 1570, 0.0f);
    putFloat(bus, 1572, 1.0f);
    bus.set(1574, {2});
    // The live block and the processing block read 1.2 kPa.
    putFloat(bus, 256, 1.2f);
    bus.set(259, {0, 0x0200});
    putFloat(bus, 290, 1.2f);
    bus.set(304, {0, 0x0200});
}

struct SensorFixture
{
    std::unique_ptr<QTemporaryDir> dir;
    QString oldDir;
    std::unique_ptr<FakeBus> bus;
    DeviceParams params;
    std::unique_ptr<DeviceContext> device;
    LinkSettings link;
    ScriptedDialogs dialogs;
    ReadMarks marks;
    FakePoll poll;
    std::unique_ptr<PageServices> services;
    std::unique_ptr<SensorPage> page;

    void setUp()
    {
        dir = std::make_unique<QTemporaryDir>();
        oldDir = QDir::currentPath();
        QDir::setCurrent(dir->path());
        bus = std::make_unique<FakeBus>();
        loadTransmitter(*bus);
        params = DeviceParams{};
        link = LinkSettings{};
        device = std::make_unique<DeviceContext>(DeviceContext{*bus, *bus, params, kDefaultGuard});
        dialogs = ScriptedDialogs{};
        marks = ReadMarks{};
        transactionsCleared = 0;
        poll = FakePoll{};
        services = std::make_unique<PageServices>(
            PageServices{*device, link, dialogs, marks, [](PageIndex) { return true; }, 1});
        page = std::make_unique<SensorPage>(*services, poll, nullptr);
        page->resize(1280, 760);
        page->StartUp();
    }

    void tearDown()
    {
        page.reset();
        QDir::setCurrent(oldDir);
        dir.reset();
    }

    Ui::SensorPage& ui() { return page->ui(); }
    QStringList boxes() const { return dialogs.texts(); }
    int transactionsCleared = 0;

    int transactions() const
    {
        return transactionsCleared + int(std::count_if(bus->events.begin(), bus->events.end(), [](const std::string& e) {
                   return e[0] == 'R' || e[0] == 'W';
               }));
    }
    // Forget what happened so far: the next check sees one action alone.
    void clear()
    {
        transactionsCleared = transactions();
        bus->events.clear();
        dialogs.shown.clear();
    }
    // The n-th transaction from now on has this outcome.
    void nextOutcome(int n, std::pair<ExchangeStatus, uint16_t> outcome)
    {
        bus->outcomes[transactions() + n] = outcome;
    }
    int count(const std::string& event) const
    {
        return int(std::count(bus->events.begin(), bus->events.end(), event));
    }
};

inline const Events kUnlock = {"w400", "W 1264x2 4B56 4532 | Запись ULDESIG.", "w100", "w100",
                               "W 1278x2 A55A A55A | Запись USERLOCK.", "w100"};
inline const Events kLock = {"w400", "W 1278x2 0000 0000 | Запись USERLOCK.", "w100"};
inline const Events kIdentity = {"r100", "R 1152x3"};

inline Events operator+(Events a, const Events& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace kve::test
