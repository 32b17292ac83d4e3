// SPDX-License-Identifier: MIT
// What a screen reader finds in the window: every input of every page, and
// of the link bar, reached through the accessibility tree as an assistive
// technology walks it, carries a name, and no two inputs of one page (or of
// the link bar) share one.
#include "app/form1.h"
#include "support/scripted_dialogs.h"
#include "support/working_folder.h"
#include "ui_form1.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QMap>
#include <QTabWidget>
#include <QTest>

#include <optional>

using namespace kve;

namespace {

bool isInput(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
        return true;
    default:
        return false;
    }
}

struct Input
{
    QString objectName;
    QString name;
};

// The name a screen reader announces. On Linux a list's own name is its
// current text, so the reader takes its labels instead: the label whose buddy
// it is and the titled group it sits in.
QString spokenName(QAccessibleInterface* input)
{
    if (input->role() != QAccessible::ComboBox)
        return input->text(QAccessible::Name).trimmed();
    QStringList labels;
    for (const auto& [label, relation] : input->relations(QAccessible::Label))
        if (label)
            labels << label->text(QAccessible::Name).trimmed();
    return labels.join(QStringLiteral(", "));
}

// The inputs below one node of the tree. An editable list's or a spin box's
// own text field is a part of it, not an input of its own; a page laid inside
// a page (the link bar holds none, the tab widget holds the pages) is walked
// by its own row.
void collectInputs(QAccessibleInterface* node, QList<Input>& inputs, const QObject* stopAt)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || (stopAt && child->object() == stopAt))
            continue;
        const QAccessible::Role role = child->role();
        if (isInput(role)) {
            inputs.append({child->object() ? child->object()->objectName() : QString(), spokenName(child)});
            if (role == QAccessible::ComboBox || role == QAccessible::SpinBox)
                continue;
        }
        collectInputs(child, inputs, stopAt);
    }
}

// "Sheet: Edit3 (no name)" and "Sheet: Edit17, Edit18 share "Код"", one a line.
QStringList faults(const QString& where, const QList<Input>& inputs)
{
    QStringList out;
    QMap<QString, QStringList> byName;
    for (const Input& input : inputs) {
        if (input.name.isEmpty())
            out << QStringLiteral("%1: %2 has no name").arg(where, input.objectName);
        else
            byName[input.name] << input.objectName;
    }
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        if (it.value().size() > 1)
            out << QStringLiteral("%1: %2 share \"%3\"").arg(where, it.value().join(QStringLiteral(", ")), it.key());
    return out;
}

} // namespace

class WindowAccessibleTest : public QObject
{
    Q_OBJECT
private:
    std::optional<test::WorkingFolder> m_workingFolder;

private Q_SLOTS:
    void init()
    {
        m_workingFolder.emplace();
        QVERIFY(m_workingFolder->isValid());
    }
    void cleanup() { m_workingFolder.reset(); }

    void everyInputNamedOncePerPage()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Timer10Timer();
        QTabWidget* pages = form.ui().PageControl1;
        QStringList found;
        int total = 0;

        // The link bar and the rest of the window outside the pages.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
        QVERIFY(window);
        QList<Input> outside;
        collectInputs(window, outside, pages);
        QVERIFY2(!outside.isEmpty(), "the link bar's inputs are not in the tree");
        found << faults(QStringLiteral("link bar"), outside);
        total += int(outside.size());

        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            QAccessibleInterface* page = QAccessible::queryAccessibleInterface(pages->widget(i));
            QVERIFY(page);
            QList<Input> inputs;
            collectInputs(page, inputs, nullptr);
            found << faults(pages->widget(i)->objectName(), inputs);
            total += int(inputs.size());
        }
        // The polynomial page alone has 67 coefficient fields.
        QVERIFY2(total > 150, qPrintable(QString::number(total)));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(WindowAccessibleTest)
#include "test_window_accessible.moc"
