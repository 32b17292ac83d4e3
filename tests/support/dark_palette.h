// SPDX-License-Identifier: MIT
#pragma once

// A dark palette as dark desktop themes give Fusion: light text on dark grey,
// the link and selection in a mid blue.

#include <QColor>
#include <QPalette>

namespace kve::test {

// Builds and returns a fresh QPalette with dark backgrounds and light text, one grey shared by
// Window and Button, and one blue for both Link and Highlight. Each two-argument setColor applies
// its colour to every colour group. The loop then sets only the Disabled group of the three text
// roles to the dimmer grey, so it must come last: any later all-group call on those roles would
// overwrite the greyed text.
inline QPalette darkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53);
    const QColor text(240, 240, 240);
    const QColor greyed(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    p.setColor(QPalette::ToolTipBase, QColor(25, 25, 25));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, greyed);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(30, 30, 30));
    p.setColor(QPalette::Shadow, QColor(15, 15, 15));
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, greyed);
    return p;
}

} // namespace kve::test
