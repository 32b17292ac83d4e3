// SPDX-License-Identifier: MIT
#pragma once

#include "link/network_entry.h"

namespace kve {

// The PC's side of the link as a page or a command moves it: after the
// exchange parameters page has moved a device to another link (the PC
// follows it), at each combination the bus search tries and when it puts the
// link back, and when a found device is taken. The caller changes the link
// settings first; the window then reopens its port and refreshes its link
// bar, kvectl reopens its port.
class LinkControl
{
public:
    virtual ~LinkControl() = default;
    // Opens the port again with the link settings as they now stand. A port
    // that cannot be opened stays closed and, when report is set, is reported
    // to the user ("Невозможно открыть последовательный порт"); whether it opened.
    virtual bool ReopenPort(bool report) = 0;
    // Shows the link settings on the link bar, where there is one.
    virtual void ShowLinkRow() {}
    // The kind of the port in use: whether the PC can follow the device to
    // another rate and parity (toolSetsLine).
    virtual PortKind portKind() const { return PortKind::Device; }
};

} // namespace kve
