// SPDX-License-Identifier: MIT
#pragma once

// Writes to protected registers, bracketed by the unlock and the lock.

#include "device/device_context.h"

#include <cstdint>
#include <functional>

namespace kve {

// The construction sends UnlockWrites; run() sends the writes, each only while
// everything before it went through; lock() sends LockWrites whenever the
// unlock words went out, whatever came of them or of the writes: a device
// that took the unlock but lost its answer, or a sequence that failed half
// way, is not left writable. When the unlock never reached USERLOCK (its first
// write failed), nothing can have been unlocked, and a silent device is not
// made to time out once more.
//
// The lock's own outcome is not examined; status() and exception() are those
// of the first failure, which the caller reports after lock(). lock() is the
// caller's to send, so that it can go out where the caller needs it (after
// the PC has followed the device to its new link).
class UnlockedWrites
{
public:
    using Operation = std::function<ExchangeStatus(DeviceContext&, uint16_t&)>;

    explicit UnlockedWrites(DeviceContext& device);
    UnlockedWrites(const UnlockedWrites&) = delete;
    UnlockedWrites& operator=(const UnlockedWrites&) = delete;

    // Runs operation unless something before it failed; whether all went through.
    bool run(const Operation& operation);
    bool ok() const;
    // Sends LockWrites if the unlock went out and no lock has been sent yet.
    void lock();

    ExchangeStatus status() const { return m_status; }
    uint16_t exception() const { return m_exception; }

private:
    DeviceContext& m_device;
    ExchangeStatus m_status = 0;
    uint16_t m_exception = 0;
    bool m_unlockSent = false;
};

} // namespace kve
