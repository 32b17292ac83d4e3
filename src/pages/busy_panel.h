// SPDX-License-Identifier: MIT
#pragma once

#include "device/busy_display.h"

#include <QLabel>

namespace kve {

// A panel laid over a page while a sequence of exchanges runs. It keeps itself
// centred over its page whatever the page's size, and shows its text before
// the first transaction starts (show() repaints at once). Unless it is given a
// colour of its own it has the desktop's button face, as the classic
// inactive-caption colour its design asked for was.
class BusyPanel final : public QLabel, public BusyDisplay
{
    Q_OBJECT
public:
    BusyPanel(const QString& objectName, QWidget* page);

    // As the device operations drive it.
    void show(const QString& text) override { showText(text); }
    void hide() override { hideNow(); }
    using QLabel::show;

    void showText(const QString& text);
    void hideNow();
    // A fixed background; the text takes black or white, whichever reads on it.
    void setColour(const QColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

} // namespace kve
