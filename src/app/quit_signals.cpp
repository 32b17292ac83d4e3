// SPDX-License-Identifier: MIT
#include "app/quit_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kve {
namespace {

// The handler writes to g_fds[0] and the notifier reads g_fds[1]. They are file-scope because a
// signal handler cannot reach an object.
int g_fds[2] = {-1, -1};

void onSignal(int)
{
    // The signal may land in the middle of a read whose errno the serial
    // port is about to look at.
    const int savedErrno = errno;
    const char byte = 1;
    // write is async-signal-safe. The socket is non-blocking, so a full buffer loses the byte
    // instead of stalling the handler, and one byte already waiting is enough.
    [[maybe_unused]] ssize_t n = ::write(g_fds[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    // If the socket pair fails, no handlers are installed and the three signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Drains every pending byte, so several signals in a row lead to few emissions, not one
        // per signal.
        while (::read(g_fds[1], buffer, sizeof buffer) > 0) {
        }
        m_requested = true;
        Q_EMIT quitRequested();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    // Default actions are restored before the sockets close, so a late signal cannot write to a
    // closed or reused descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    delete m_notifier;
    for (int& fd : g_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace kve
