// SPDX-License-Identifier: MIT
// The inventory of a line through the engine kvectl inventory drives, on
// kvesim lines on a pty with kvesim pacing its answers at the baud rate.
//
// 1. Lines of 1, 4 and 16 devices at 19200 and at 115200 (no parity, fast
//    search over their addresses): the search's time, and the time of the
//    reads that follow (identity and a whole dump per device) against their
//    wire floor: the bytes of every request and answer at the baud rate plus
//    the 3.5 characters of silence that end each request. Goal: the reads at
//    most 1.2 x that floor. A pty carries the master's requests with no
//    character timing (only kvesim paces its answers), so the reads can come
//    in under the wire floor here; the floor of the answers alone is printed
//    beside, the part of the wire time a pty does carry.
// 2. 32 devices at 19200 without parity, fast search over addresses 1..247:
//    the total and the figure per device.
//
// Prints the figures; no pass or fail on absolute times.

#include "device/device_context.h"
#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/posix_serial_port.h"
#include "support/kvesim_process.h"
#include "view/inventory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace kve;

namespace {

// As kvectl waits: only the pauses the device needs (after writes, between
// attempts); the pause before each read is the window's rhythm.
class DeviceWaiter final : public Waiter
{
public:
    void PumpWait(WaitChannel channel, uint16_t ms) override
    {
        if (channel == WaitChannel::Write)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

class PortLink final : public LinkControl
{
public:
    PortLink(SerialPort& port, const LinkSettings& link, std::string path)
        : m_port(port), m_link(link), m_path(std::move(path))
    {
    }
    bool ReopenPort(bool) override
    {
        return openPortPath(m_port, m_path, m_link.baudIndex, 8, m_link.parity, m_link.timeOut, nullptr).ok;
    }

private:
    SerialPort& m_port;
    const LinkSettings& m_link;
    std::string m_path;
};

// Counts the bytes and frames of every transaction once counting is on.
class CountingTransport final : public RegisterTransport
{
public:
    explicit CountingTransport(RegisterTransport& inner) : m_inner(inner) {}
    ExchangeStatus ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override
    {
        add(8, 5 + 2 * size_t(count));
        return m_inner.ReadRegisters(start, count, values, exception);
    }
    ExchangeStatus WriteRegisters(uint16_t start, uint8_t count, const uint16_t* values, uint16_t& exception,
                                  QStringView label) override
    {
        add(9 + 2 * size_t(count), 8);
        return m_inner.WriteRegisters(start, count, values, exception, label);
    }
    ExchangeStatus ProbeRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override
    {
        add(8, 5 + 2 * size_t(count));
        return m_inner.ProbeRegisters(start, count, values, exception);
    }

    bool counting = false;
    size_t bytes = 0;
    size_t answerBytes = 0;
    size_t transactions = 0;

private:
    void add(size_t request, size_t answer)
    {
        if (!counting)
            return;
        bytes += request + answer;
        answerBytes += answer;
        ++transactions;
    }
    RegisterTransport& m_inner;
};

// Counting starts with the reads that follow the search.
class Host final : public InventoryHost
{
public:
    explicit Host(CountingTransport& counter) : m_counter(counter) {}
    void ShowProgress(const QString&) override { m_counter.counting = true; }
    bool StopRequested() override { return false; }

private:
    CountingTransport& m_counter;
};

struct Figures
{
    size_t devices = 0;
    size_t identified = 0;
    double total = 0;
    double search = 0;
    double reads = 0;
    double wireFloor = 0;
    double answerFloor = 0;
};

Figures inventory(const std::string& pty, uint32_t baud, uint16_t speedCode, uint16_t first, uint16_t last)
{
    LinkSettings link;
    PosixSerialPort port;
    DeviceWaiter waiter;
    ExchangeLog log;
    ModbusMaster master(port, link, waiter, log);
    CountingTransport counter(master);
    DeviceParams params;
    DeviceContext device{counter, waiter, params};
    PortLink portLink(port, link, pty);
    Host host(counter);
    InventoryRequest request;
    request.search.bauds = {};
    request.search.bauds[speedCode - kFirstSpeedCode] = true;
    request.search.parities = {true, false, false};
    request.search.first = first;
    request.search.last = last;
    request.mode = SearchMode::Fast;
    const Inventory result = RunInventory(device, link, portLink, host, request);

    Figures f;
    f.devices = result.devices.size();
    f.identified = size_t(std::count_if(result.devices.begin(), result.devices.end(), [](const InventoryDevice& d) {
        return d.state == InventoryState::Identified;
    }));
    f.total = result.seconds;
    f.search = result.searchSeconds;
    f.reads = result.seconds - result.searchSeconds;
    const double charSeconds = 10.0 / baud;
    f.wireFloor = double(counter.bytes) * charSeconds + double(counter.transactions) * 3.5 * charSeconds;
    f.answerFloor = double(counter.answerBytes) * charSeconds;
    return f;
}

std::vector<std::string> line(size_t devices, uint32_t baud)
{
    std::vector<std::string> setups;
    for (size_t a = 1; a <= devices; ++a)
        setups.push_back("address=" + std::to_string(a) + ",baud=" + std::to_string(baud) + ",parity=none");
    return test::pacedDevices(setups);
}

} // namespace

int main()
{
    std::printf("devices  baud    found  search s  reads s  wire floor s  reads/floor  answers s  reads/answers\n");
    for (const auto& [baud, code] : {std::pair<uint32_t, uint16_t>{19200, kBaudIndex19200}, {115200, kBaudIndex115200}})
        for (size_t devices : {1, 4, 16}) {
            const test::KvesimProcess sim(KVESIM_PATH, line(devices, baud));
            if (sim.pty().empty()) {
                std::fprintf(stderr, "kvesim did not start\n");
                return 1;
            }
            const Figures f = inventory(sim.pty(), baud, code, 1, uint16_t(devices));
            std::printf("%7zu  %6u  %5zu  %8.2f  %7.2f  %12.3f  %11.2f  %9.3f  %13.2f  %s\n", devices, baud,
                        f.identified, f.search, f.reads, f.wireFloor, f.reads / f.wireFloor, f.answerFloor,
                        f.reads / f.answerFloor, f.reads <= 1.2 * f.wireFloor ? "goal met" : "goal missed");
            std::fflush(stdout);
        }

    const test::KvesimProcess sim(KVESIM_PATH, line(32, 19200));
    const Figures f = inventory(sim.pty(), 19200, kBaudIndex19200, 1, 247);
    std::printf("\n32 devices at 19200, no parity, fast search over 1..247: %zu identified\n", f.identified);
    std::printf("total %.1f s (search %.1f s, reads %.1f s); %.2f s a device, of which reads %.2f s "
                "(wire floor %.2f s, answers %.2f s a device)\n",
                f.total, f.search, f.reads, f.total / double(std::max<size_t>(f.devices, 1)),
                f.reads / double(std::max<size_t>(f.devices, 1)), f.wireFloor / double(std::max<size_t>(f.devices, 1)),
                f.answerFloor / double(std::max<size_t>(f.devices, 1)));
    return 0;
}
