// SPDX-License-Identifier: MIT
#include "app/qt_waiter.h"

#include "pages/input_gate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace kve {

QtWaiter::QtWaiter(QTimer& writeTimer, QTimer& readTimer) : m_writeTimer(writeTimer), m_readTimer(readTimer)
{
    for (QTimer* timer : {&m_writeTimer, &m_readTimer})
        timer->setSingleShot(true);
}

void QtWaiter::PumpWait(WaitChannel channel, uint16_t milliseconds)
{
    QTimer& timer = channel == WaitChannel::Write ? m_writeTimer : m_readTimer;
    timer.start(milliseconds);
    // WaitForMoreEvents sleeps until something happens (the timer's own expiry
    // included), so a wait costs no processor time.
    while (timer.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// A transaction calls this between its steps, with its frames half built or
// half read: a click let in here could start a second exchange on the same
// port and buffers. Only the stop controls take input here; the rest waits
// for the pauses between transactions.
void QtWaiter::ProcessEvents()
{
    processEventsDuringExchange();
}

void pumpWithoutUserInput()
{
    processEventsDuringExchange();
}

} // namespace kve
