// SPDX-License-Identifier: MIT
#include "link/timed_receive.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <poll.h>

namespace kve {

namespace {
using Clock = std::chrono::steady_clock;
} // namespace

// Splits the slice into whole seconds and nanoseconds for ppoll; for example, 4 ms is 4000000 ns,
// giving {0, 4000000}, and 1.5 s gives {1, 500000000}. A timeout (r == 0) and an EINTR both come
// back as Ready, so the caller simply checks its clock and reads again.
ReceiveSource::Wait waitForInput(int fd, std::chrono::nanoseconds slice)
{
    if (fd < 0)
        return ReceiveSource::Wait::Gone;
    const auto ns = slice.count();
    const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    pollfd pfd{fd, POLLIN, 0};
    const int r = ::ppoll(&pfd, 1, &ts, nullptr);
    if ((r < 0 && errno != EINTR) || (r > 0 && (pfd.revents & POLLNVAL)))
        return ReceiveSource::Wait::Gone;
    // POLLHUP/POLLERR with input: the next read collects what is left and
    // then meets end of file or an error.
    if (r > 0 && !(pfd.revents & POLLIN) && (pfd.revents & (POLLHUP | POLLERR)))
        return ReceiveSource::Wait::HungUp;
    return ReceiveSource::Wait::Ready;
}

size_t timedReceive(ReceiveSource& source, uint8_t* buffer, size_t maxBytes, const ReadTimeouts& t, const FrameEnd& end)
{
    if (maxBytes == 0)
        return 0;
    const Clock::time_point start = Clock::now();
    // An interval of all ones with no total limit: take what is there, do not wait.
    const bool noWait = t.interval == UINT32_MAX && t.multiplier == 0 && t.constant == 0;
    const bool totalLimited = t.multiplier != 0 || t.constant != 0;
    // Computed even when neither multiplier nor constant is set, but used only when totalLimited
    // is true. The uint64_t product keeps a large multiplier times maxBytes from wrapping; for
    // example, multiplier 2, maxBytes 8 and constant 50 put the deadline 66 ms after start.
    const Clock::time_point totalDeadline = start
                                            + std::chrono::milliseconds(uint64_t(t.multiplier) * maxBytes + t.constant);
    const bool intervalLimited = t.interval != 0 && !noWait;
    const auto interval = std::chrono::milliseconds(t.interval);
    const bool firstByteLimited = t.firstByte != 0 && !noWait;
    const Clock::time_point firstByteDeadline = start + std::chrono::milliseconds(t.firstByte);

    size_t got = 0;
    bool frameComplete = false;
    Clock::time_point lastByte{};
    Clock::time_point lastPump = start;
    for (;;) {
        // Reads straight into the unfilled tail of the buffer, so got always counts contiguous
        // bytes from buffer[0].
        const ptrdiff_t n = source.readAvailable(buffer + got, maxBytes - got);
        if (n > 0) {
            got += size_t(n);
            lastByte = Clock::now();
            if (got == maxBytes)
                return got;
            // Without a progress callback every read is Partial, so only a full buffer, a deadline
            // or a lost port ends the receive. Checked ends it at once; Complete only shortens the
            // wait to end.silence after the last byte.
            const FrameProgress progress = end.progress ? end.progress(buffer, got) : FrameProgress::Partial;
            if (progress == FrameProgress::Checked)
                return got;
            // Sticky: once the frame has looked complete, a later Partial does not lift the
            // silence deadline.
            frameComplete = frameComplete || progress == FrameProgress::Complete;
            continue;
        }
        // In no-wait mode the first empty read ends the call with whatever has already come.
        if (n < 0 || noWait)
            return got;

        const Clock::time_point now = Clock::now();
        // The nearest applicable limit wins. The interval counts only after the first byte and the
        // first-byte limit only before it; with none applicable, the loop waits until bytes arrive
        // or the port goes.
        Clock::time_point deadline = Clock::time_point::max();
        if (totalLimited)
            deadline = totalDeadline;
        if (intervalLimited && got > 0)
            deadline = std::min(deadline, lastByte + interval);
        if (firstByteLimited && got == 0)
            deadline = std::min(deadline, firstByteDeadline);
        if (frameComplete)
            deadline = std::min(deadline, lastByte + std::chrono::duration_cast<Clock::duration>(end.silence));
        if (now >= deadline)
            return got;

        // Pumps at most once per kPumpSlice, and then loops back to read before waiting, because
        // events handled in the pump may have let bytes or time pass.
        if (now - lastPump >= kPumpSlice) {
            lastPump = now;
            if (!source.pump())
                return got; // closed or reopened from inside the pump
            continue;       // the pump took time: look at the clock again
        }

        // Never waits longer than one slice, so a 66 ms deadline is reached in steps of about 4 ms
        // with pumps between them.
        const auto wait = std::min<Clock::duration>(deadline - now, kPumpSlice);
        switch (source.waitReadable(wait)) {
        case ReceiveSource::Wait::Ready:
            break;
        case ReceiveSource::Wait::Gone:
            return got;
        case ReceiveSource::Wait::HungUp:
            // What the peer sent before it hung up is still there once.
            if (const ptrdiff_t last = source.readAvailable(buffer + got, maxBytes - got); last > 0)
                got += size_t(last);
            source.dropHungUp();
            return got;
        }
    }
}

// Discards incoming bytes until the line has been quiet for `silence` since the last byte, or
// until `limit` has passed since start, whichever is first. If nothing is there on the first pass,
// it returns at once.
void settleInput(ReceiveSource& source, std::chrono::nanoseconds silence, std::chrono::milliseconds limit)
{
    const Clock::time_point start = Clock::now();
    Clock::time_point lastByte{};
    bool heard = false;
    uint8_t sink[256];
    for (;;) {
        // Taken before the read: a byte that comes after it is read below.
        const Clock::time_point now = Clock::now();
        const ptrdiff_t n = source.readAvailable(sink, sizeof sink);
        if (n > 0) {
            heard = true;
            lastByte = Clock::now();
            continue;
        }
        if (n < 0 || !heard)
            return; // gone, or a quiet line
        // For example, with silence 3 ms and limit 100 ms, a byte at 10 ms moves the end to 13 ms,
        // while bytes that never stop are cut off at 100 ms.
        const Clock::time_point deadline = std::min(lastByte + std::chrono::duration_cast<Clock::duration>(silence),
                                                    start + limit);
        if (now >= deadline)
            return;
        // Unlike timedReceive, the pump runs on every pass that has to wait.
        if (!source.pump())
            return;
        // Clamped at zero because the pump may already have run past the deadline.
        const auto wait = std::clamp<Clock::duration>(deadline - Clock::now(), Clock::duration::zero(), kPumpSlice);
        if (source.waitReadable(wait) == ReceiveSource::Wait::Gone)
            return;
    }
}

} // namespace kve
