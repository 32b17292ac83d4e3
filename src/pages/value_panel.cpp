// SPDX-License-Identifier: MIT
#include "pages/value_panel.h"

#include <QApplication>
#include <QEvent>

namespace kve {

ValuePanel::ValuePanel(QWidget* parent) : QLabel(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setMinimumHeight(24);
    setColour(colours::buttonFace());
}

void ValuePanel::setColour(const QColor& colour)
{
    m_face = colour == colours::buttonFace() ? Face::Button : colour == colours::stale() ? Face::Stale : Face::Fixed;
    m_fixed = colour;
    paint();
}

void ValuePanel::paint()
{
    QPalette p = palette();
    // On the style's own face its own text colour; on a fixed colour black or
    // white, since a dark style's text would be as light as yellow or lime.
    switch (m_face) {
    case Face::Button:
        p.setColor(QPalette::Window, colours::buttonFace());
        p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
        break;
    case Face::Stale:
        p.setColor(QPalette::Window, colours::stale());
        p.setColor(QPalette::WindowText, colours::staleInk());
        break;
    case Face::Fixed:
        p.setColor(QPalette::Window, m_fixed);
        p.setColor(QPalette::WindowText, colours::inkOn(m_fixed));
        break;
    }
    setPalette(p);
}

bool ValuePanel::event(QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange)
        paint();
    return QLabel::event(event);
}

QColor ValuePanel::colour() const
{
    return palette().color(QPalette::Window);
}

void ShowPanelsCurrent(QWidget& page, bool current)
{
    for (ValuePanel* panel : page.findChildren<ValuePanel*>())
        panel->setColour(current ? colours::buttonFace() : colours::stale());
}

} // namespace kve
