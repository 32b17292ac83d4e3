// SPDX-License-Identifier: MIT
#pragma once

// A disk that fills up after a few bytes, for this process only: files may
// not grow past the limit while the object lives, and a write that would
// gets EFBIG instead of the signal, as a full disk gives ENOSPC. What the
// write path does about a short write is then seen without a real full disk.

#include <csignal>
#include <sys/resource.h>

namespace kve::test {

class FullDisk
{
public:
    explicit FullDisk(rlim_t bytesLeft)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        limited.rlim_cur = bytesLeft;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signalBefore);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_before{};
    void (*m_signalBefore)(int) = SIG_DFL;
};

} // namespace kve::test
