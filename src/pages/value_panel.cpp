#include "pages/value_panel.h"

#include <QApplication>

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
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    // On the style's own face its own text colour; on a fixed colour black or
    // white, since a dark style's text would be as light as yellow or lime.
    const QPalette style = QApplication::palette();
    p.setColor(QPalette::WindowText, colour == colours::kStale                 ? QColor(112, 112, 112)
                                     : colour == style.color(QPalette::Button) ? style.color(QPalette::ButtonText)
                                     : colour.lightness() >= 128               ? QColor(Qt::black)
                                                                               : QColor(Qt::white));
    setPalette(p);
}

QColor ValuePanel::colour() const
{
    return palette().color(QPalette::Window);
}

void ShowPanelsCurrent(QWidget& page, bool current)
{
    for (ValuePanel* panel : page.findChildren<ValuePanel*>())
        panel->setColour(current ? colours::buttonFace() : colours::kStale);
}

QColor colours::buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

} // namespace kve
