#include "view/write_guard.h"

#include "device/operations.h"

namespace kve {

bool ConfirmUnreadOnce(bool& mark, Dialogs& dialogs, const QString& question)
{
    if (!mark)
        return true;
    mark = false;
    return dialogs.confirm(question);
}

bool ConfirmDeviceIdentity(DeviceContext& device, Dialogs& dialogs, const PortIdentity& port)
{
    ExchangeStatus status = 0;
    uint16_t exception = 0;
    switch (CheckIdentity(device, status, exception)) {
    case IdentityCheck::Match:
        return true;
    case IdentityCheck::NoAnswer:
        ReportExchange(dialogs, status, exception, port);
        return false;
    case IdentityCheck::NoMatch:
        break;
    }
    return dialogs.confirm(kIdentityQuestion);
}

} // namespace kve
