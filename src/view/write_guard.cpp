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

bool ConfirmDeviceIdentity(DeviceContext& device, Dialogs& dialogs)
{
    if (CheckIdentity(device) == IdentityCheck::Match)
        return true;
    return dialogs.confirm(kIdentityQuestion);
}

} // namespace kve
