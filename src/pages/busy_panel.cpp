// SPDX-License-Identifier: MIT
#include "pages/busy_panel.h"

#include "pages/colours.h"
#include "pages/input_gate.h"

#include <QCoreApplication>
#include <QEvent>

namespace kve {

// The page becomes the panel's Qt parent, and the panel watches that page's events, so place() can
// keep it sized to whatever the page is now.
BusyPanel::BusyPanel(const QString& objectName, QWidget* page) : QLabel(page)
{
    setObjectName(objectName);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    setFont(f);
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::ButtonText);
    setAutoFillBackground(true);
    // QLabel::hide is called directly because the class's own hide() is the device-operations
    // override, which also runs processEventsDuringExchange.
    QLabel::hide();
    // Through this filter, each resize of the page calls place().
    page->installEventFilter(this);
    place();
}

void BusyPanel::showText(const QString& text)
{
    setText(text);
    place();
    // Raised above the page's other children so the controls under it cannot cover it.
    raise();
    QLabel::show();
    // Events are processed first and then repaint() paints at once, so the text is on screen
    // before the exchange that follows blocks the thread.
    processEventsDuringExchange();
    repaint();
}

void BusyPanel::hideNow()
{
    QLabel::hide();
    processEventsDuringExchange();
}

void BusyPanel::setColour(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Button, colour);
    // The text takes black or white against the panel, never the style's own
    // text colour, which a dark style makes as light as the panel.
    p.setColor(QPalette::ButtonText, colours::inkOn(colour));
    setPalette(p);
}

bool BusyPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void BusyPanel::place()
{
    const QWidget* page = parentWidget();
    // Width is the page less 40 pixels, at most 640; height is fixed. On an 800×600 page: w = 640,
    // x = (800 − 640) / 2 = 80, y = (600 − 90) / 3 = 170, so the panel sits centred across and a
    // third of the way down.
    const int w = qMin(page->width() - 40, 640);
    const int h = 90;
    setGeometry((page->width() - w) / 2, (page->height() - h) / 3, qMax(w, 200), h);
}

} // namespace kve
