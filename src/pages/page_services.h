#pragma once

#include "app/dialogs.h"
#include "device/device_context.h"
#include "link/link_settings.h"
#include "link/transport.h"

#include <functional>

class QTabWidget;

namespace kve {

// What the pages share with the window and with each other: the device, the
// link, the boxes, and the state that one page's exchange changes for another.
struct PageServices
{
    DeviceContext& device;
    LinkSettings& link;
    Dialogs& dialogs;
    QTabWidget& pageControl;
    // Shows the box of a failed transaction, if its status calls for one.
    std::function<void(ExchangeStatus, uint16_t)> reportExchange;

    // The measured-value poll. Other pages clear it before an exchange of
    // their own, so the poll does not interleave with it.
    bool cyclicPollActive = false;
};

} // namespace kve
