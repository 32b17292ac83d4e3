// SPDX-License-Identifier: MIT
#include "view/line_poll.h"

#include "device/registers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace kve;

namespace {

// A line of devices behind one transport: each read is answered from the
// registers of the address the link settings name at that moment, and
// recorded with the link it went out on ("3@7/0 R256x11").
class FakeLine final : public RegisterTransport, public Waiter, public LinkControl
{
public:
    // Holds the rig's LinkSettings by reference, so each read sees the address, rate and parity
    // LinePoll has set at that moment.
    explicit FakeLine(LinkSettings& link) : m_link(link) {}

    std::map<uint16_t, std::vector<uint16_t>> devices; // address -> registers
    std::set<uint16_t> silent;                         // addresses that never answer
    std::vector<std::string> events;
    // Runs after the read is recorded but before it is answered, so a test can change the link in
    // the middle of a cycle.
    std::function<void()> duringRead;

    // Gives the device 2048 zeroed registers with only the low serial word set, so serialLow is
    // the whole serial number. It also sets two letters of user text, a relative value and a unit
    // word.
    void addDevice(uint16_t address, uint16_t serialLow, uint16_t relative)
    {
        std::vector<uint16_t>& image = devices[address];
        image.assign(2048, 0);
        image[reg::kSerialNumber + 1] = serialLow;
        image[reg::kUserText] = 0x4142; // "AB"
        image[reg::kLiveMeasurement + 2] = relative;
        image[reg::kLiveMeasurement + 4] = 0x0200; // kPa
    }

    // Only start + count within the 2048 registers can be read. A missing or silent address gets
    // every value set to 0xEEEE and returns kNothingReceived.
    ExchangeStatus ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override
    {
        exception = 0;
        events.push_back(std::to_string(m_link.netAddress) + '@' + std::to_string(m_link.baudIndex) + '/'
                         + std::to_string(m_link.parity) + " R" + std::to_string(start) + 'x' + std::to_string(count));
        if (duringRead)
            duringRead();
        const auto device = devices.find(m_link.netAddress);
        if (device == devices.end() || silent.count(m_link.netAddress)) {
            std::fill_n(values, count, 0xEEEE);
            return kNothingReceived;
        }
        std::copy_n(device->second.begin() + start, count, values);
        return 0;
    }
    // Writes are answered as silent and never recorded, so events hold only reads and reopens.
    ExchangeStatus WriteRegisters(uint16_t, uint8_t, const uint16_t*, uint16_t&, QStringView) override
    {
        return kNothingReceived;
    }
    void PumpWait(WaitChannel, uint16_t) override {}
    // A reopen records the rate and parity it reopens with. Address changes show only in the reads
    // that follow.
    bool ReopenPort(bool) override
    {
        events.push_back("reopen " + std::to_string(m_link.baudIndex) + '/' + std::to_string(m_link.parity));
        return true;
    }

private:
    LinkSettings& m_link;
};

// Members are built in declaration order, so link exists before line takes a reference to it, and
// both exist before poll. The bar starts at rate index 7, parity 0, address 9.
struct Rig
{
    Rig()
    {
        link.baudIndex = 7;
        link.parity = 0;
        link.netAddress = 9;
    }
    LinkSettings link;
    FakeLine line{link};
    LinePoll poll{line, line, link, line};
};

} // namespace

TEST(LinePoll, EachDeviceOnItsOwnLineFewestChangesAndTheBarsLinkBackAfter)
{
    Rig rig;
    rig.line.addDevice(1, 11, 16384);
    rig.line.addDevice(2, 22, 32768);
    rig.line.addDevice(3, 33, 49152);
    // A typed device, one found at 9600 even, one found on the bar's own line.
    rig.poll.setDevices({{3, 6, 2}, {1, 0, 0}, {2, 7, 0}});
    rig.poll.RunCycle();
    const std::vector<std::string> expected{
        "1@7/0 R1025x2", "1@7/0 R1038x8", "1@7/0 R256x11", "2@7/0 R1025x2", "2@7/0 R1038x8", "2@7/0 R256x11",
        "reopen 6/2",    "3@6/2 R1025x2", "3@6/2 R1038x8", "3@6/2 R256x11", "reopen 7/0",
    };
    EXPECT_EQ(rig.line.events, expected);
    // The bar's address is put back after the cycle, just as the final reopen restores its rate
    // and parity.
    EXPECT_EQ(rig.link.netAddress, 9);

    // Serial number and text are read once; the rows are in the list's order.
    rig.line.events.clear();
    rig.poll.RunCycle();
    EXPECT_EQ(rig.line.events, (std::vector<std::string>{"1@7/0 R256x11", "2@7/0 R256x11", "reopen 6/2",
                                                         "3@6/2 R256x11", "reopen 7/0"}));
    // Rows stay in setDevices order, with device 3 first, though device 3 was polled last.
    const std::vector<LineRow>& rows = rig.poll.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].device.address, 3);
    EXPECT_EQ(rows[0].serialNumber, 33u);
    EXPECT_EQ(rows[0].userText, QStringLiteral("AB"));
    EXPECT_EQ(rows[0].lastGood.record.relativeValue, 49152);
    EXPECT_EQ(rows[1].lastGood.record.relativeValue, 16384);
    // 49152 / 65536 = 0.75, shown as "75.00". Rate index 6 with parity 2 is shown as 9600 even.
    EXPECT_EQ(ViewLineRow(rows[0]).percent, QStringLiteral("75.00"));
    EXPECT_EQ(ViewLineRow(rows[0]).link, QStringLiteral("9600, чёт"));
}

TEST(LinePoll, ASilentDeviceCountsErrorsKeepsItsLastGoodReadingAndTheOthersGoOn)
{
    Rig rig;
    rig.line.addDevice(1, 1, 100);
    rig.line.addDevice(2, 2, 200);
    rig.poll.setDevices({{1, 0, 0}, {2, 0, 0}});
    rig.poll.RunCycle();
    rig.line.silent.insert(1);
    // Device 2's value changes, so the check on 300 proves the second cycle read it afresh.
    rig.line.devices[2][reg::kLiveMeasurement + 2] = 300;
    const std::vector<LineReading> readings = rig.poll.RunCycle();
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_FALSE(readings[0].good);
    EXPECT_TRUE(readings[1].good);
    EXPECT_EQ(readings[1].record.relativeValue, 300);
    const LineRow& off = rig.poll.rows()[0];
    // One failed cycle adds one error, while the row keeps 100 from the first cycle as its last
    // good reading.
    EXPECT_EQ(off.errors, 1u);
    EXPECT_EQ(off.lastGood.record.relativeValue, 100);
    const LineRowView view = ViewLineRow(off);
    EXPECT_TRUE(view.exchangeError);
    EXPECT_TRUE(view.stale);
    EXPECT_EQ(view.exchange, QStringLiteral("Нет ответа"));
    EXPECT_EQ(rig.poll.rows()[1].errors, 0u);
}

TEST(LinePoll, StopEndsTheCycleAndALinkTheUserChangedMeanwhileIsLeftAlone)
{
    Rig rig;
    for (uint16_t a = 1; a <= 3; ++a)
        rig.line.addDevice(a, a, a);
    rig.poll.setDevices({{1, 0, 0}, {2, 0, 0}, {3, 6, 0}});
    rig.poll.RunCycle(); // identities read
    rig.line.events.clear();

    int asked = 0;
    // The predicate's first call lets device 1 through, and its second stops the cycle before
    // device 2. Readings still holds an entry for device 2, with time 0. Device 3 is never
    // reached, so no reopen appears.
    const std::vector<LineReading> stopped = rig.poll.RunCycle([&asked] { return ++asked > 1; });
    EXPECT_EQ(rig.line.events, (std::vector<std::string>{"1@7/0 R256x11"}));
    EXPECT_EQ(stopped[1].time, 0);
    EXPECT_EQ(rig.link.netAddress, 9) << "a stopped cycle puts the bar's link back too";

    // The user picks another address on the link bar during the first read.
    rig.line.events.clear();
    // Sets address 42 during the first read, then clears itself so it fires only once. The cycle
    // ends after that read, the bar keeps the new address, and its rate is never changed.
    rig.line.duringRead = [&rig] {
        rig.link.netAddress = 42;
        rig.line.duringRead = {};
    };
    rig.poll.RunCycle();
    EXPECT_EQ(rig.line.events, (std::vector<std::string>{"1@7/0 R256x11"}));
    EXPECT_EQ(rig.link.netAddress, 42);
    EXPECT_EQ(rig.link.baudIndex, 7);
}

// A hand-edited profile is also loaded: only 4/9600/odd survives, and only once. Address 0, the
// rate 12345, "x", the repeat, 300 and the entry without parity are skipped.
TEST(LineDevices, ProfileTextFoundListAndTypedAddresses)
{
    const std::vector<LineDevice> devices{{1, 0, 0}, {3, 7, 0}, {5, 5, 2}};
    // A device on the bar's line is written as its address alone; others as address/rate/parity.
    // Rate index 7 is 19200, 5 is 4800, and parity 2 is even.
    EXPECT_EQ(LineDevicesText(devices), QStringLiteral("1,3/19200/none,5/4800/even"));
    EXPECT_EQ(LineDevicesFromText(LineDevicesText(devices)), devices);
    // What a hand-edited profile may hold: the rest still loads.
    EXPECT_EQ(LineDevicesFromText(u"0,2/12345/none,x,4/9600/odd,4/9600/odd,300,6/9600"),
              (std::vector<LineDevice>{{4, 6, 1}}));

    // A found entry lists the rate first, so {7, 3, 0} becomes device {3, 7, 0}. The zeroed
    // entries after the second give no device.
    FoundList found{};
    found[0] = {7, 3, 0};
    found[1] = {6, 4, 1};
    EXPECT_EQ(LineDevicesFromFound(found), (std::vector<LineDevice>{{3, 7, 0}, {4, 6, 1}}));
    // Typed addresses not yet listed are appended on the bar's line. Address 3 is already there,
    // so it is not added twice.
    EXPECT_EQ(WithTypedAddresses({{3, 7, 0}}, {2, 3, 4}), (std::vector<LineDevice>{{3, 7, 0}, {2, 0, 0}, {4, 0, 0}}));
}
