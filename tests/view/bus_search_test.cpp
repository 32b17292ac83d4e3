// SPDX-License-Identifier: MIT
// The bus search over a fake line on which devices answer only at their own
// rate, parity and address: the order of the probes, what counts as found,
// the stop, the full list, the port that cannot be opened, and the texts.
#include "support/fake_line.h"
#include "view/bus_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace kve {
namespace {

using Link = test::FakeLine::Link;

// Records what the search shows and stops it after a given number of probes.
class RecordingHost final : public SearchHost
{
public:
    // StopRequested turns true once this many probes have been shown, so the search is asked to
    // stop right after that probe.
    size_t stopAfterProbes = 0; // 0: never
    std::vector<SearchProbe> probes;
    // The count passed to each ShowFound call, in order; one entry per device found, so {1, 2}
    // means two finds reported as they came.
    std::vector<size_t> shownCounts;

    void ShowProbe(const SearchProbe& probe) override { probes.push_back(probe); }
    void ShowFound(const FoundList&, size_t count) override { shownCounts.push_back(count); }
    bool StopRequested() override { return stopAfterProbes != 0 && probes.size() >= stopAfterProbes; }
};

// Members are built in declaration order: the line takes the link, the device takes the line (as
// both of its first two arguments) and the params, and the search takes all of them, so moving a
// member above the ones it uses would hand it references to objects not yet built.
struct Rig
{
    LinkSettings link;
    test::FakeLine line{link};
    RecordingHost host;
    DeviceParams params;
    DeviceContext device{line, line, params};
    BusSearch search{device, link, line, host};
    // Filled by Run: the list of devices found and how many of its entries are used.
    FoundList found{};
    size_t count = 0;

    SearchEnd run(const SearchSettings& settings, SearchMode mode = SearchMode::Standard)
    {
        return search.Run(settings, mode, found, count);
    }
};

// A speed code maps to the bauds slot code − 3, so rates({7, 8}, …) ticks bauds[4] and bauds[5];
// all three parities are ticked and the range is taken as given, even upside down.
SearchSettings rates(std::initializer_list<uint16_t> speedCodes, uint16_t first, uint16_t last)
{
    SearchSettings s;
    s.bauds = {};
    for (uint16_t code : speedCodes)
        s.bauds[code - 3] = true;
    s.parities = {true, true, true};
    s.first = first;
    s.last = last;
    return s;
}

// Fake devices are keyed {speed code, parity, address}; the transactions "R 256x11 r/p/a" show
// parity changing fastest, then address, then rate: [3] is 7/0/1 and [9] is 8/0/0, giving 2 rates
// × 3 parities × 3 addresses = 18 probes. Only the clean {0, 0} answers count, and FoundDevice is
// {rate, address, parity}, so device {7, 0, 1} is found as {7, 1, 0}. The device answering only on
// a retry and the one answering with an exception are not listed.
TEST(BusSearch, TriesRateThenAddressThenParityAndListsCleanAnswers)
{
    Rig rig;
    rig.link.baudIndex = 6;
    rig.link.parity = 1;
    rig.link.netAddress = 9;
    rig.line.devices[{7, 0, 1}] = {0, 0};
    rig.line.devices[{8, 1, 2}] = {0, 0};
    rig.line.devices[{8, 2, 0}] = {0x8000, 0}; // answered only on a retry
    rig.line.devices[{7, 2, 2}] = {0x001A, 2}; // an exception

    EXPECT_EQ(rig.run(rates({7, 8}, 0, 2)), SearchEnd::Completed);
    ASSERT_EQ(rig.line.transactions().size(), 18u);
    EXPECT_EQ(rig.line.transactions()[0], "R 256x11 7/0/0");
    EXPECT_EQ(rig.line.transactions()[1], "R 256x11 7/1/0");
    EXPECT_EQ(rig.line.transactions()[2], "R 256x11 7/2/0");
    EXPECT_EQ(rig.line.transactions()[3], "R 256x11 7/0/1");
    EXPECT_EQ(rig.line.transactions()[9], "R 256x11 8/0/0");
    EXPECT_EQ(rig.line.transactions()[17], "R 256x11 8/2/2");
    EXPECT_EQ(rig.count, 2u);
    EXPECT_EQ(rig.found[0], (FoundDevice{7, 1, 0}));
    EXPECT_EQ(rig.found[1], (FoundDevice{8, 2, 1}));
    EXPECT_EQ(rig.found[2], FoundDevice{});
    EXPECT_EQ(rig.host.shownCounts, (std::vector<size_t>{1, 2}));
    ASSERT_EQ(rig.host.probes.size(), 18u);
    // Probe numbers are 1-based and each carries the total and the finds so far.
    EXPECT_EQ(rig.host.probes[17].number, 18u);
    EXPECT_EQ(rig.host.probes[17].total, 18u);
    EXPECT_EQ(rig.host.probes[17].found, 2u);

    // The link stays on the last combination until it is put back.
    EXPECT_EQ(rig.link.baudIndex, 8);
    // Puts back the rate 6, parity 1 and address 9 that the link had before Run.
    rig.search.RestoreLink();
    EXPECT_EQ(rig.link.baudIndex, 6);
    EXPECT_EQ(rig.link.parity, 1);
    EXPECT_EQ(rig.link.netAddress, 9);
    // Reopened at every probe and once more for the link put back.
    EXPECT_EQ(std::count(rig.line.events.begin(), rig.line.events.end(), "reopen"), 19);
    EXPECT_EQ(rig.line.events[0], "reopen"); // each combination opened before it is read
}

// Fast mode sends one "P" probe per combination instead of the standard read; all 3 × 3 = 9 are
// still made after the find at 10/2/5.
TEST(BusSearch, FastModeProbesOnceAndFindsTheSame)
{
    Rig rig;
    rig.line.devices[{10, 2, 5}] = {0, 0};
    EXPECT_EQ(rig.run(rates({10}, 4, 6), SearchMode::Fast), SearchEnd::Completed);
    EXPECT_EQ(rig.line.transactions().front(), "P 256x11 10/0/4");
    EXPECT_EQ(rig.line.transactions().size(), 9u);
    EXPECT_EQ(rig.count, 1u);
    EXPECT_EQ(rig.found[0], (FoundDevice{10, 5, 2}));
}

// Behind a Modbus TCP gateway the rate and parity are the gateway's: only the
// addresses are walked, at the link's own, and the gateway's "target did not
// answer" is an empty address.
TEST(BusSearch, BehindAGatewayOnlyTheAddresses)
{
    Rig rig;
    rig.line.kind = PortKind::ModbusTcp;
    rig.link.baudIndex = 7;
    rig.link.parity = 2;
    rig.line.devices[{7, 2, 2}] = {0, 0};
    // Exception 0x0B from the gateway is taken as no device at address 3; of the two codes
    // checked, only 0x0B counts as no answer and 0x0A does not.
    rig.line.devices[{7, 2, 3}] = {0x001A, 0x0B};
    EXPECT_EQ(rig.run(rates({6, 7, 8}, 1, 3), SearchMode::Fast), SearchEnd::Completed);
    EXPECT_EQ(rig.line.transactions(),
              (std::vector<std::string>{"P 256x11 7/2/1", "P 256x11 7/2/2", "P 256x11 7/2/3"}));
    EXPECT_EQ(rig.host.probes.back().total, 3u);
    ASSERT_EQ(rig.count, 1u);
    EXPECT_EQ(rig.found[0], (FoundDevice{7, 2, 2}));
    EXPECT_TRUE(noDeviceAnswered(0x001A, 0x0B));
    EXPECT_FALSE(noDeviceAnswered(0x001A, 0x0A));
}

// Only parity 2 is ticked and the range is given as 10 to 5; the six probes still walk the
// addresses upward from 5 to 10.
TEST(BusSearch, OnlyTheTickedParitiesAndTheRangeInEitherOrder)
{
    Rig rig;
    SearchSettings s = rates({6}, 10, 5);
    s.parities = {false, false, true};
    rig.run(s);
    ASSERT_EQ(rig.line.transactions().size(), 6u);
    EXPECT_EQ(rig.line.transactions().front(), "R 256x11 6/2/5");
    EXPECT_EQ(rig.line.transactions().back(), "R 256x11 6/2/10");
}

// The stop is checked after each probe, so with a limit of 2 exactly two transactions go out
// before the search ends as stopped.
TEST(BusSearch, StopIsNoticedAfterTheProbe)
{
    Rig rig;
    rig.host.stopAfterProbes = 2;
    EXPECT_EQ(rig.run(rates({7}, 1, 247)), SearchEnd::StoppedByUser);
    EXPECT_EQ(rig.line.transactions().size(), 2u);
}

// With only parity 0 ticked, each of the first 33 probes finds a device; the 33rd find fills the
// list (found[32] is address 33) and ends the search at once, with no 34th probe.
TEST(BusSearch, ThirtyThirdDeviceEndsTheSearch)
{
    Rig rig;
    for (uint16_t address = 1; address <= 40; ++address)
        rig.line.devices[{7, 0, address}] = {0, 0};
    SearchSettings s = rates({7}, 1, 247);
    s.parities = {true, false, false};
    EXPECT_EQ(rig.run(s), SearchEnd::TooManyDevices);
    EXPECT_EQ(rig.count, kFoundListSize);
    EXPECT_EQ(rig.found[32], (FoundDevice{7, 33, 0}));
    EXPECT_EQ(rig.line.transactions().size(), 33u);
}

// The 2 addresses × 3 parities give six reopens that all fail: only the first is reported and the
// other five are quiet. The search still ends as completed with nothing found, and RestoreLink
// reopens loudly again.
TEST(BusSearch, PortThatCannotBeOpenedIsReportedOnce)
{
    Rig rig;
    rig.line.portOpens = false;
    EXPECT_EQ(rig.run(rates({7}, 1, 2)), SearchEnd::Completed);
    EXPECT_EQ(rig.count, 0u);
    EXPECT_EQ(std::count(rig.line.events.begin(), rig.line.events.end(), "reopen"), 1);
    EXPECT_EQ(std::count(rig.line.events.begin(), rig.line.events.end(), "reopen quietly"), 5);
    rig.search.RestoreLink();
    EXPECT_EQ(rig.line.events.back(), "reopen");
}

// Nothing ticked falls back to bauds slots 3 and 4 (speed codes 6 and 7) and all three parities;
// an upside-down range is swapped, and addresses above 247 are clamped to 247.
TEST(SearchSettings, AsTheSearchTakesThem)
{
    struct Row
    {
        const char* what;
        SearchSettings given;
        SearchSettings taken;
    };
    SearchSettings nothing;
    nothing.bauds = {};
    nothing.parities = {};
    nothing.first = 10;
    nothing.last = 5;
    SearchSettings defaulted = nothing;
    defaulted.bauds[3] = defaulted.bauds[4] = true;
    defaulted.parities = {true, true, true};
    defaulted.first = 5;
    defaulted.last = 10;
    SearchSettings beyond = rates({10}, 250, 300);
    SearchSettings clamped = rates({10}, 247, 247);
    const Row rows[] = {
        {"nothing ticked, range upside down", nothing, defaulted},
        {"addresses no device can have", beyond, clamped},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(NormaliseSearchSettings(row.given), row.taken);
    }
    // 2 rates × 3 parities × 6 addresses (5…10) = 36 probes.
    EXPECT_EQ(SearchProbeCount(defaulted), 2u * 3u * 6u);
}

TEST(SearchTexts, ProgressListCsvAndEnd)
{
    SearchProbe probe;
    probe.baudIndex = 7;
    probe.parity = 2;
    probe.address = 5;
    EXPECT_EQ(SearchProgressText(probe), QStringLiteral("Проверяется скорость 19200 четный паритет номер прибора 5"));
    probe.baudIndex = 3;
    probe.parity = 0;
    EXPECT_EQ(SearchProgressText(probe), QStringLiteral("Проверяется скорость 1200 без паритета номер прибора 5"));

    FoundList list{};
    list[0] = {7, 1, 0};
    list[1] = {8, 7, 1};
    list[2] = {10, 247, 2};
    // FoundListLines stops at the first empty entry, so entry 4, which comes after the empty entry
    // 3, is left out.
    list[4] = {6, 3, 0}; // after an empty entry: not shown
    EXPECT_EQ(FoundListLines(list), (QStringList{QStringLiteral("Скорость 19200  без парит. Сет. номер 1"),
                                                 QStringLiteral("Скорость 38400  нечёт. пар. Сет. номер 7"),
                                                 QStringLiteral("Скорость 115200  чет. пар. Сет. номер 247")}));
    // CSV order is rate, parity word, address, for the entry {8, 7, 1}.
    EXPECT_EQ(FoundDeviceCsv(list[1]), "38400,odd,7");
    EXPECT_EQ(FoundDeviceCsv(list[2]), "115200,even,247");

    EXPECT_EQ(SearchEndMessage(SearchEnd::Completed), QStringLiteral("Процедура поиска завершена."));
    EXPECT_EQ(SearchEndMessage(SearchEnd::StoppedByUser), QStringLiteral("Процедура поиска завершена пользователем."));
    EXPECT_EQ(SearchEndMessage(SearchEnd::TooManyDevices),
              QStringLiteral("Процедура поиска завершена.На линии слишком много приборов."));
}

// The pace of the probes tried so far, applied to the ones left (this one
// included); time shown to the nearest second, hours not wrapped at a day.
TEST(SearchLeft, CombinationsAndTimeAtThePaceSoFar)
{
    struct Row
    {
        const char* what;
        size_t number;
        size_t total;
        double elapsed;
        const char* text;
    };
    // Each done probe sets the pace as elapsed / (number − 1), and what is left counts the current
    // probe: total − number + 1. For example, 6.4 s over 1 probe × 65 left = 416 s = 0:06:56; 64 s
    // over 10 probes × 990 = 6336 s = 1:45:36. Rounding is to the nearest second, half up, and a
    // negative time shows as zero.
    const Row rows[] = {
        {"first probe: no pace yet", 1, 66, 0.0,
         "Осталось комбинаций: 66 из 66, время станет известно после первого опроса"},
        {"standard probes at 19200", 2, 66, 6.4, "Осталось комбинаций: 65 из 66, времени: около 0:06:56"},
        {"last probe", 3, 3, 2.0, "Осталось комбинаций: 1 из 3, времени: около 0:00:01"},
        {"over an hour", 11, 1000, 64.0, "Осталось комбинаций: 990 из 1000, времени: около 1:45:36"},
        {"over a day", 2, 1000, 100.0, "Осталось комбинаций: 999 из 1000, времени: около 27:45:00"},
        {"under half a second rounds down", 2, 2, 0.4, "Осталось комбинаций: 1 из 2, времени: около 0:00:00"},
        {"half a second rounds up", 2, 2, 0.5, "Осталось комбинаций: 1 из 2, времени: около 0:00:01"},
        {"clock gone back", 2, 5, -3.0, "Осталось комбинаций: 4 из 5, времени: около 0:00:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SearchProbe probe;
        probe.number = row.number;
        probe.total = row.total;
        EXPECT_EQ(SearchLeftText(probe, row.elapsed), QString::fromUtf8(row.text));
    }

    SearchProbe probe;
    probe.number = 5;
    probe.total = 12;
    // Probe 5 of 12 after 2.0 s: 4 probes done at 0.5 s each, 12 − 5 + 1 = 8 left, so 4.0 s.
    EXPECT_EQ(EstimateSearchLeft(probe, 2.0), (SearchLeft{8, 4.0}));
}

TEST(SearchTexts, OutcomeAfterTheSearch)
{
    // Zero gets a "none found" text of its own; any other count is shown as a number.
    EXPECT_EQ(SearchResultText(0), QStringLiteral("Приборы не найдены."));
    EXPECT_EQ(SearchResultText(1), QStringLiteral("Найдено приборов: 1."));
    EXPECT_EQ(SearchResultText(33), QStringLiteral("Найдено приборов: 33."));
}

} // namespace
} // namespace kve
