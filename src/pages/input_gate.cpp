// SPDX-License-Identifier: MIT
#include "pages/input_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace kve {

namespace {

const char* const kAllowedProperty = "kveAllowedDuringExchange";

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Sees every event while installed; lets through what is not user input, and
// user input meant for a control marked as allowed. Events addressed to the
// native window pass here so that Qt can route them to the widget underneath,
// where they are judged.
class InputGate final : public QObject
{
public:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (!isUserInput(event->type()) || !target->isWidgetType())
            return false;
        return !static_cast<QWidget*>(target)->property(kAllowedProperty).toBool();
    }
};

} // namespace

void processEventsDuringExchange()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    static InputGate gate;
    // Nested pumps (a repaint inside a pump) install it once.
    static int depth = 0;
    if (depth++ == 0)
        app->installEventFilter(&gate);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (--depth == 0)
        app->removeEventFilter(&gate);
}

void allowDuringExchange(QWidget* control)
{
    control->setProperty(kAllowedProperty, true);
}

} // namespace kve
