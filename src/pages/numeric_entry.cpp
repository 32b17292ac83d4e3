// SPDX-License-Identifier: MIT
#include "pages/numeric_entry.h"

#include "pages/value_panel.h"
#include "view/numeric.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <optional>

namespace kve {
namespace {

class KeyFilterObject final : public QObject
{
public:
    KeyFilterObject(QLineEdit* field, KeyFilter filter) : QObject(field), m_filter(filter) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* field = static_cast<QLineEdit*>(watched);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
        // Shortcuts (paste among them) and keys that type nothing - arrows,
        // Delete, Tab, Escape - are not characters and pass as they are.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = key->text();
        if (text.isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape
            || key->key() == Qt::Key_Delete)
            return false;
        if (key->key() == Qt::Key_Backspace)
            return false;

        QString accepted;
        for (const char32_t typed : text.toUcs4()) {
            const std::optional<char32_t> kept = m_filter == KeyFilter::Decimal ? FilterDecimalKey(typed)
                                                                                : FilterHexKey(typed);
            if (kept && *kept >= 0x20)
                accepted += QString::fromUcs4(&*kept, 1);
        }
        if (accepted == text)
            return false;
        if (!accepted.isEmpty() && !field->isReadOnly())
            field->insert(accepted);
        return true;
    }

private:
    KeyFilter m_filter;
};

void setMarkColour(QWidget* control, const QColor& colour)
{
    if (!control)
        return;
    if (auto* panel = qobject_cast<ValuePanel*>(control)) {
        panel->setColour(colour);
        return;
    }
    // The mark's colours are fixed, so the text on them is too: black on
    // white and aqua, where a dark style's own light text would vanish.
    // A disabled field keeps its text greyed.
    QPalette p = control->palette();
    const auto fill = [&p, &colour](QPalette::ColorRole back, QPalette::ColorRole text) {
        const QColor ink = colours::inkOn(colour);
        p.setColor(back, colour);
        p.setColor(text, ink);
        p.setColor(QPalette::Disabled, text, colours::mix(ink, colour, 0.5));
    };
    fill(QPalette::Base, QPalette::Text);
    if (qobject_cast<QCheckBox*>(control)) {
        // The mark shows in the box itself (base and text); the caption beside
        // it stays in the desktop's colours, on the button face the box fills
        // its background with.
        p.setColor(QPalette::Window, colour);
        control->setAutoFillBackground(true);
    } else if (qobject_cast<QComboBox*>(control)) {
        fill(QPalette::Button, QPalette::ButtonText);
    }
    control->setPalette(p);
}

} // namespace

void bindKeyFilter(std::initializer_list<QLineEdit*> fields, KeyFilter filter)
{
    for (QLineEdit* field : fields)
        field->installEventFilter(new KeyFilterObject(field, filter));
}

void markOnChange(std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls) {
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { MarkModified(edit); });
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            QObject::connect(list, &QComboBox::activated, list, [list] { MarkModified(list); });
            if (QLineEdit* typed = list->lineEdit())
                QObject::connect(typed, &QLineEdit::textEdited, list, [list] { MarkModified(list); });
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            QObject::connect(box, &QCheckBox::toggled, box, [box] { MarkModified(box); });
        }
    }
}

void MarkModified(QWidget* control)
{
    setMarkColour(control, colours::kAqua);
}

void MarkClean(QWidget* control)
{
    setMarkColour(control, colours::kWhite);
}

void MarkComputed(QWidget* control)
{
    setMarkColour(control, colours::kLime);
}

} // namespace kve
