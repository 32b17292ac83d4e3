// SPDX-License-Identifier: MIT
#pragma once

// The sensor settings page alone over a recording fake device, with scripted
// boxes and a fake measured-value poll; the device answers as a transmitter
// fresh from the factory would.

#include "pages/sensor_page.h"
#include "support/page_rig.h"
#include "ui_sensor_page.h"

#include <QLineEdit>

#include <memory>

namespace kve::test {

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
    bus.set(1311, {0x4B56, 0x4520, 0x3230});                                         // "KVE 20", then zeros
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

struct SensorFixture : PageRig
{
    std::unique_ptr<SensorPage> page;
    // The rig's parts under the names the sensor tests use.
    std::unique_ptr<FakeBus>& bus = m_bus;
    DeviceParams& params = m_params;
    LinkSettings& link = m_link;
    ScriptedDialogs& dialogs = m_dialogs;
    ReadMarks& marks = m_marks;
    FakePoll& poll = m_poll;

    void setUp()
    {
        enterOwnWorkingFolder();
        startRig();
        loadTransmitter(*m_bus);
        page = std::make_unique<SensorPage>(*m_services, m_poll, nullptr);
        page->resize(1280, 760);
        page->StartUp();
    }

    void tearDown()
    {
        page.reset();
        stopRig();
    }

    Ui::SensorPage& ui() { return page->ui(); }
};

} // namespace kve::test
