// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

namespace kve {

// Turns SIGTERM, SIGINT and SIGHUP (a desktop logout, a closed terminal) into
// a Qt signal, so the window closes through its usual shut-down and saves its
// files. The handler only writes one byte to a socket; everything else runs
// in the event loop.
class QuitSignals final : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // Whether a signal has come in already (before anyone was listening).
    bool requested() const { return m_requested; }

Q_SIGNALS:
    void quitRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
    bool m_requested = false;
};

} // namespace kve
