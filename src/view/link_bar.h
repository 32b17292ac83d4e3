// SPDX-License-Identifier: MIT
#pragma once

#include "link/link_settings.h"
#include "link/network_entry.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kve {

// The state of the link bar's controls as plain values, so the window only
// copies them in and out of its widgets. An index of -1 means nothing selected.
struct LinkBarState
{
    int portIndex = -1;      // ComboBox1: index into the port list
    int baudIndex = -1;      // ComboBox2: 0 = "1200" … 7 = "115200"
    bool parityOn = false;   // CheckBox1 "Паритет"
    bool parityEven = false; // CheckBox2 "Четный"
    int addressIndex = -1;   // ComboBox3: entry n is address n (0..247)
    bool logging = false;    // CheckBox3 "Запись обмена в файл"
    QString summary;         // Label7
};

inline constexpr int kAddressEntries = 248;

// Copies the bar into the settings; port and address stay when nothing is selected.
void SettingsFromLinkBar(const LinkBarState& bar, const std::vector<uint16_t>& portList, LinkSettings& settings);
// What the bar shows for the settings, on a port of the given kind.
LinkBarState ShowLinkRow(const LinkSettings& settings, const std::vector<uint16_t>& portList,
                         PortKind kind = PortKind::Device);
// "COM1, 19200 , без паритета ". On a raw TCP server the line is the
// server's own, and the summary says that the rate and parity shown only
// choose the time-outs.
QString ShowLinkSummary(const LinkSettings& settings, PortKind kind = PortKind::Device);

// Whether giving the device this speed code and parity would leave the PC
// behind: the rate or the parity differ from the link's, and the port cannot
// set its line (toolSetsLine). A speed code outside 3..10 counts as 19200, as
// the PC would follow it. An address or reply delay change never does.
bool LineChangeOutOfReach(const LinkSettings& link, PortKind kind, uint16_t speedCode, uint16_t parity);
// The question asked before such a change is written.
QString LineChangeOutOfReachQuestion(uint16_t speedCode, uint16_t parity);

// ComboBox1's entries, its selection and its text. The ports that can be
// opened, in order, and the configured port among them even when its device is
// missing (marked, so the bar never pretends another port is in use).
struct PortListView
{
    QStringList items;
    std::vector<uint16_t> numbers; // the port number of each entry
    int selected = -1;
    int absent = -1; // the entry of the configured port whose device is missing
    QString text;
};
PortListView FillPortList(const std::vector<uint16_t>& portList, uint16_t configuredPort);

} // namespace kve
