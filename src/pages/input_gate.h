// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace kve {

// Pending events while an exchange is under way: timers run and the window
// repaints, but clicks and keys reach only the controls marked below, since
// any other could start a second exchange on the same port and buffers.
// (Qt's own "exclude user input" drops them on X11, so a stop button pressed
// while a device was silent did nothing.)
void processEventsDuringExchange();

// A control whose click only asks what is running to stop (a flag, a timer):
// it takes clicks and keys in the middle of an exchange too.
void allowDuringExchange(QWidget* control);

} // namespace kve
