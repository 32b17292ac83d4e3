// SPDX-License-Identifier: MIT
#include "device/unlocked_writes.h"

#include "device/operations.h"

namespace kve {

UnlockedWrites::UnlockedWrites(DeviceContext& device) : m_device(device)
{
    // UnlockWrites reports through m_unlockSent whether the unlock words went out, independent of
    // the status it returns.
    m_status = UnlockWrites(device, m_exception, m_unlockSent);
}

bool UnlockedWrites::ok() const
{
    return writeSucceeded(m_status, m_exception);
}

bool UnlockedWrites::run(const Operation& operation)
{
    if (!ok())
        return false;
    m_status = operation(m_device, m_exception);
    return ok();
}

void UnlockedWrites::lock()
{
    if (!m_unlockSent)
        return;
    // This is cleared before the lock is sent, so a second lock() sends nothing.
    m_unlockSent = false;
    // The lock's exception goes here so that m_exception keeps the first failure.
    uint16_t ignored = 0;
    LockWrites(m_device, ignored);
}

} // namespace kve
