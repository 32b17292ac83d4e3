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
    setPalette(p);
}

QColor ValuePanel::colour() const
{
    return palette().color(QPalette::Window);
}

QColor colours::buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

} // namespace kve
