// SPDX-License-Identifier: MIT
#include "gate/gate_log.h"

#include <cstdio>
#include <mutex>

namespace kve::gate {

// Builds the whole line before taking the lock, then writes and flushes it in one call, so lines
// from concurrent GateLog callers never interleave.
void GateLog(const QString& text)
{
    static std::mutex mutex;
    const QByteArray line = "kvegate: " + text.toUtf8() + '\n';
    const std::lock_guard lock(mutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace kve::gate
