// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

class QWidget;

namespace kve {

// One control's hint: the text shown when the mouse rests on it.
struct Hint
{
    const char* objectName;
    const char* text; // UTF-8
};

// Every hint of the window, one per control; controls not listed have none.
const std::vector<Hint>& hintTable();

// Gives each control of the table its hint. A control the window does not
// have is skipped.
void SetHints(QWidget& form);

} // namespace kve
