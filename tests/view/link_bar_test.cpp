// SPDX-License-Identifier: MIT
// The link bar's controls as plain values, and its summary line.
#include "view/link_bar.h"

#include <gtest/gtest.h>

using namespace kve;

TEST(LinkBar, ControlsAndSettings)
{
    const std::vector<uint16_t> ports{1, 3, 12};
    LinkSettings s;
    LinkBarState bar;
    // Bar index 2 picks port 12. Bar rate entry 4 becomes rate index 7, and parity on but not even
    // gives 1.
    bar.portIndex = 2;
    bar.baudIndex = 4;
    bar.parityOn = true;
    bar.parityEven = false;
    bar.addressIndex = 17;
    SettingsFromLinkBar(bar, ports, s);
    EXPECT_EQ(s.portNumber, 12);
    EXPECT_EQ(s.baudIndex, 7); // entry 4 is 19200
    EXPECT_EQ(s.parity, 1);
    EXPECT_EQ(s.netAddress, 17);

    // A default bar leaves the port and the address as they were. Rate entry 3 gives index 6, and
    // parity off gives 0.
    bar = {};
    bar.baudIndex = 3;
    SettingsFromLinkBar(bar, ports, s);
    EXPECT_EQ(s.portNumber, 12); // nothing selected: unchanged
    EXPECT_EQ(s.baudIndex, 6);
    EXPECT_EQ(s.parity, 0);
    EXPECT_EQ(s.netAddress, 17);

    // Rate index 0 shows as entry 3 with "?" in the summary. Parity 2 shows as even, and address
    // 255 has no entry, hence -1.
    s.portNumber = 5; // not listed: the last entry
    s.baudIndex = 0;
    s.parity = 2;
    s.netAddress = 255;
    s.useLogFile = 1;
    const LinkBarState shown = ShowLinkRow(s, ports);
    EXPECT_EQ(shown.portIndex, 2);
    EXPECT_EQ(shown.baudIndex, 3);
    EXPECT_TRUE(shown.parityOn);
    EXPECT_TRUE(shown.parityEven);
    EXPECT_EQ(shown.addressIndex, -1);
    EXPECT_TRUE(shown.logging);
    // The summary names the configured COM5, not the entry the list fell back to, and ends with a
    // space.
    EXPECT_EQ(shown.summary, QStringLiteral("COM5, ? четный паритет "));

    s.portNumber = 3;
    s.baudIndex = 10;
    s.parity = 7;
    // Parity 7, neither 1 nor 2, reads as no parity.
    EXPECT_EQ(ShowLinkSummary(s), QStringLiteral("COM3, 115200 , без паритета "));
    s.parity = 1;
    s.baudIndex = 6;
    EXPECT_EQ(ShowLinkSummary(s), QStringLiteral("COM3, 9600 , нечетный паритет "));
    // The server's own line on raw TCP; the tool sets it over RFC 2217.
    EXPECT_EQ(ShowLinkSummary(s, PortKind::RawTcp),
              QStringLiteral("COM3, 9600 , нечетный паритет (tcp: линию задает сервер, скорость и паритет — только для "
                             "тайм-аутов)"));
    EXPECT_EQ(ShowLinkSummary(s, PortKind::Rfc2217), QStringLiteral("COM3, 9600 , нечетный паритет "));
    EXPECT_EQ(ShowLinkSummary(s, PortKind::ModbusTcp),
              QStringLiteral("COM3, 9600 , нечетный паритет (mbtcp: шлюз Modbus TCP, линию за ним задает шлюз, "
                             "скорость и паритет — только для тайм-аутов)"));
    // ShowLinkRow passes the port kind on to its summary.
    EXPECT_EQ(ShowLinkRow(s, ports, PortKind::RawTcp).summary, ShowLinkSummary(s, PortKind::RawTcp));
}

TEST(LinkBar, PortList)
{
    struct Row
    {
        const char* what;
        std::vector<uint16_t> ports;
        uint16_t configured;
        QStringList items;
        std::vector<uint16_t> numbers;
        int selected;
        int absent;
    };
    // A configured port missing from the list is inserted in number order, marked "— нет
    // устройства" and selected; absent is its entry, or -1 when the port is listed. With no ports
    // at all, it becomes the only entry.
    const Row rows[] = {
        {"configured port listed", {2, 4, 9}, 4, {"COM2", "COM4", "COM9"}, {2, 4, 9}, 1, -1},
        {"configured device missing: shown in its place, marked",
         {2, 4, 9},
         5,
         {"COM2", "COM4", "COM5 — нет устройства", "COM9"},
         {2, 4, 5, 9},
         2,
         2},
        {"missing before the first",
         {2, 4, 9},
         1,
         {"COM1 — нет устройства", "COM2", "COM4", "COM9"},
         {1, 2, 4, 9},
         0,
         0},
        {"no port at all", {}, 1, {"COM1 — нет устройства"}, {1}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const PortListView view = FillPortList(row.ports, row.configured);
        EXPECT_EQ(view.items, row.items);
        EXPECT_EQ(view.numbers, row.numbers);
        EXPECT_EQ(view.selected, row.selected);
        EXPECT_EQ(view.absent, row.absent);
        EXPECT_EQ(view.text, row.items[row.selected]);
        // The bar finds the configured port among the entries.
        LinkSettings s;
        s.portNumber = row.configured;
        // The numbers list includes the absent entry, so ShowLinkRow selects the configured port
        // at the same index the list chose.
        EXPECT_EQ(ShowLinkRow(s, view.numbers).portIndex, row.selected);
    }
}
