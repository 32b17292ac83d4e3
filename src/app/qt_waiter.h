// SPDX-License-Identifier: MIT
#pragma once

#include "link/transport.h"

class QTimer;

namespace kve {

// PumpWait on the window's two one-shot timers (Timer8 writes, Timer9 reads):
// the wait runs the event loop until its own timer has fired, so the window
// repaints and takes clicks meanwhile, and a wait on one channel never ends a
// wait on the other.
class QtWaiter final : public Waiter
{
public:
    QtWaiter(QTimer& writeTimer, QTimer& readTimer);

    void PumpWait(WaitChannel channel, uint16_t milliseconds) override;
    void ProcessEvents() override;

private:
    QTimer& m_writeTimer;
    QTimer& m_readTimer;
};

// What the serial port calls while it waits for bytes: repaint and run timers,
// but take no clicks or keys but a stop control's, so nothing can start a
// second exchange on the port in the middle of a reception.
void pumpWithoutUserInput();

} // namespace kve
