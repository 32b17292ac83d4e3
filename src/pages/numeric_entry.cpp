#include "numeric_entry.h"

#include "app/numeric.h"
#include "value_panel.h"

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
        if (text.isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
            || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Delete)
            return false;
        if (key->key() == Qt::Key_Backspace)
            return false;

        QString accepted;
        for (const char32_t typed : text.toUcs4()) {
            const std::optional<char32_t> kept
                = m_filter == KeyFilter::Decimal ? FilterDecimalKey(typed) : FilterHexKey(typed);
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
    QPalette p = control->palette();
    p.setColor(QPalette::Base, colour);
    if (qobject_cast<QCheckBox*>(control)) {
        p.setColor(QPalette::Window, colour);
        control->setAutoFillBackground(true);
    } else if (qobject_cast<QComboBox*>(control)) {
        p.setColor(QPalette::Button, colour);
    }
    control->setPalette(p);
}

template <typename T>
T* find(QWidget& root, const QString& name)
{
    return root.findChild<T*>(name);
}

QString numbered(const char* prefix, int n)
{
    return QString::fromLatin1(prefix) + QString::number(n);
}

// The change handler of a marked control. Edits follow every change of their
// text, the program's own included, so a page fills its fields before it
// cleans them. Lists follow the user's choice and typing only, as a program
// selection does not count as a change (ComboBox9 is filled by the page but
// never cleaned by it). Check boxes follow every change of state.
void markOnChange(QWidget& root, const QString& name)
{
    QWidget* control = find<QWidget>(root, name);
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

} // namespace

void bindKeyFilter(QLineEdit* field, KeyFilter filter)
{
    if (field)
        field->installEventFilter(new KeyFilterObject(field, filter));
}

void MarkModified(QWidget* control)
{
    setMarkColour(control, colours::kAqua);
}

void MarkClean(QWidget* control)
{
    setMarkColour(control, colours::kWhite);
}

void installNumericEntry(QWidget& root)
{
    QStringList decimal;
    for (int n : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 96, 97, 98, 99})
        decimal << numbered("Edit", n);
    for (const QString& name : decimal)
        bindKeyFilter(find<QLineEdit>(root, name), KeyFilter::Decimal);
    for (const char* name : {"Edit17", "Edit18"})
        bindKeyFilter(find<QLineEdit>(root, QString::fromLatin1(name)), KeyFilter::Hex);

    QStringList marked;
    for (int n = 1; n <= 11; ++n)
        marked << numbered("Edit", n);
    for (int n : {15, 16, 96, 97, 98, 99, 17})
        marked << numbered("Edit", n);
    for (int n : {7, 8, 9, 10, 11, 12, 13})
        marked << numbered("ComboBox", n);
    for (int n : {6, 7, 9, 13, 14, 17})
        marked << numbered("CheckBox", n);
    for (const QString& name : marked)
        markOnChange(root, name);
}

} // namespace kve
