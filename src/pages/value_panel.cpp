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

// The text can be selected and copied with the mouse, but only while the
// pointer is over the panel or the panel holds a selection: a selectable label
// keeps its text in a text document, and setting and measuring that at every
// reading cost a polled window more than the reading itself.
bool ValuePanel::event(QEvent* event)
{
    const bool handled = QLabel::event(event);
    switch (event->type()) {
    case QEvent::ApplicationPaletteChange:
        paint();
        break;
    case QEvent::Enter:
        setSelectable(true);
        break;
    case QEvent::Leave:
        if (!hasFocus() || !hasSelectedText())
            setSelectable(false);
        break;
    case QEvent::FocusOut:
        if (!underMouse())
            setSelectable(false);
        break;
    default:
        break;
    }
    return handled;
}

void ValuePanel::setSelectable(bool selectable)
{
    const Qt::TextInteractionFlags flags = selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction;
    if (textInteractionFlags() != flags)
        setTextInteractionFlags(flags);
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
