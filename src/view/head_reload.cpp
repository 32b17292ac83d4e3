// SPDX-License-Identifier: MIT
#include "view/head_reload.h"

#include "device/registers.h"

#include <array>

namespace kve {

HeadReloadOutcome AwaitHeadReload(DeviceContext& device, const HeadReloadWatch& watch)
{
    const int64_t start = watch.nowMs();
    const auto seconds = [&] { return int((watch.nowMs() - start) / 1000); };
    while (true) {
        if (seconds() >= watch.giveUpSeconds)
            return {HeadReloadEnd::GaveUp, seconds()};
        if (watch.progress && !watch.progress(seconds()))
            return {HeadReloadEnd::Stopped, seconds()};
        device.waiter.PumpWait(WaitChannel::Read, watch.probePeriodMs);
        if (watch.progress && !watch.progress(seconds()))
            return {HeadReloadEnd::Stopped, seconds()};
        std::array<uint16_t, 3> words{};
        uint16_t exception = 0;
        const ExchangeStatus status = device.transport.ProbeRegisters(reg::kIdentity, 3, words.data(), exception);
        // An exception answer is an answer too: the device is back. A garbled
        // frame is not taken for one: it may be the line, not the device.
        if (exchangeClean(status, 0) || (exception != 0 && !nothingAnswered(status)))
            return {HeadReloadEnd::Answered, seconds()};
    }
}

} // namespace kve
