// SPDX-License-Identifier: MIT
// The window under a dark theme: Fusion with a dark palette, as a desktop in
// dark mode gives it. Every label, field, button, caption and table cell that
// shows on any page reads against what is behind it with a contrast of at
// least 4.5:1 (WCAG 2, level AA), and so does the text on each colour that
// carries meaning (the value panels', the modified mark's, the busy panels').
// The contrast is computed here from the WCAG formula, not with the window's
// own helpers.
#include "app/form1.h"
#include "pages/busy_panel.h"
#include "pages/numeric_entry.h"
#include "pages/sensor_page.h"
#include "pages/value_panel.h"
#include "support/dark_palette.h"
#include "support/scripted_dialogs.h"
#include "support/working_folder.h"
#include "ui_form1.h"
#include "ui_sensor_page.h"
#include "view/page_index.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QValueAxis>

#include <cmath>
#include <optional>

using namespace kve;

namespace {

// The WCAG 2 level AA minimum for normal text. Check::expect records a fault only below it, so a
// ratio of exactly 4.5:1 passes.
constexpr double kWanted = 4.5;

// Relative luminance per WCAG 2. Each sRGB channel in 0..1 is made linear, then the three are
// weighted, so pure white gives 1.0 and pure black gives 0.0.
double luminance(const QColor& colour)
{
    // Near zero the sRGB curve is linear, so small channel values are divided by 12.92 instead of
    // going through the power curve. For example, 0.04 gives about 0.0031.
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // toRgb converts a colour held in another spec, such as HSV or HSL, so that redF, greenF and
    // blueF return sRGB channels.
    const QColor c = colour.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The result does not depend on argument order, because the lighter luminance always goes on top
// and each side is offset by 0.05. White on black gives (1.0 + 0.05) / (0 + 0.05) = 21, and any
// colour on itself gives 1.
double contrast(const QColor& a, const QColor& b)
{
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Builds a label for fault lines: the object names from the widget up to, but not including, its
// window, joined by slashes. Unnamed widgets and Qt's internal "qt_" names are left out, so a
// chain with no usable names yields an empty string.
QString nameOf(const QWidget* w)
{
    QStringList path;
    for (const QWidget* at = w; at && !at->isWindow(); at = at->parentWidget())
        if (!at->objectName().isEmpty() && !at->objectName().startsWith(QLatin1String("qt_")))
            path.prepend(at->objectName());
    return path.join(QLatin1Char('/'));
}

// What lies behind a widget's text: the first of it and its parents that
// fills its own background, or a picture laid under it (the adjustment
// overlay's), sampled under the widget's corners and centre.
QList<QColor> behind(const QWidget* w)
{
    // Walks from the widget itself upward. A window ends the walk at the latest, because it always
    // paints its own background.
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        if (at->autoFillBackground() || at->isWindow())
            return {at->palette().color(at->backgroundRole())};
        const QWidget* parent = at->parentWidget();
        if (!parent)
            break;
        // A visible sibling label with a pixmap counts as a picture behind the widget. It is used
        // only if its geometry holds the widget's whole rectangle, mapped into this parent.
        for (const QLabel* picture : parent->findChildren<const QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (picture == at || !picture->isVisible() || picture->pixmap().isNull())
                continue;
            const QRect area(w->mapTo(parent, QPoint(0, 0)), w->size());
            if (!picture->geometry().contains(area))
                continue;
            const QImage image = picture->pixmap().toImage();
            QList<QColor> samples;
            for (const QPoint& point :
                 {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight(), area.center()}) {
                // Each sample point is moved into the picture's coordinates. Points outside the
                // image are dropped, so fewer than five colours, or none, may come back.
                const QPoint inside = point - picture->geometry().topLeft();
                if (image.valid(inside))
                    samples << image.pixelColor(inside);
            }
            return samples;
        }
    }
    // Reached when the walk runs out of parents without meeting a window. expect then reports
    // "nothing found behind it".
    return {};
}

// Gathers faults and a count of checks across many calls. One instance spans a whole test, so
// repeated checks of one widget add up.
struct Check
{
    QStringList faults;
    int checked = 0;

    // Every background in backs must reach kWanted. Only the first failing background is reported
    // for each call. checked counts calls, not backgrounds.
    void expect(const QString& what, const QColor& text, const QList<QColor>& backs)
    {
        ++checked;
        if (backs.isEmpty())
            faults << what + QStringLiteral(": nothing found behind it");
        for (const QColor& back : backs) {
            const double ratio = contrast(text, back);
            if (ratio < kWanted) {
                faults
                    << QStringLiteral("%1: %2 on %3, %4:1").arg(what, text.name(), back.name()).arg(ratio, 0, 'f', 2);
                return;
            }
        }
    }

    // Only the first 40 rows are checked, and empty cells are skipped.
    void table(const QString& where, const QAbstractItemView& view)
    {
        const QAbstractItemModel* model = view.model();
        if (!model)
            return;
        const QPalette& p = view.palette();
        for (int r = 0; r < std::min(model->rowCount(), 40); ++r)
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex index = model->index(r, c);
                if (model->data(index).toString().isEmpty())
                    continue;
                const QVariant fore = model->data(index, Qt::ForegroundRole);
                const QVariant back = model->data(index, Qt::BackgroundRole);
                const QColor text = fore.isValid() ? fore.value<QBrush>().color() : p.color(QPalette::Text);
                const QColor base = back.isValid() ? back.value<QBrush>().color() : p.color(QPalette::Base);
                // When the model sets no background, rows may alternate, so both Base and
                // AlternateBase are tested. When the model sets one, that colour is passed twice.
                const QColor alternate = back.isValid() ? base : p.color(QPalette::AlternateBase);
                expect(QStringLiteral("%1 [%2,%3]").arg(where).arg(r).arg(c), text, {base, alternate});
            }
    }

    // Each axis's labels and title, and the legend labels, are measured against the chart's
    // background brush.
    void chart(const QString& where, const QChart& chart)
    {
        const QColor back = chart.backgroundBrush().color();
        for (const QAbstractAxis* axis : chart.axes()) {
            expect(where + QStringLiteral(" axis labels"), axis->labelsBrush().color(), {back});
            expect(where + QStringLiteral(" axis title"), axis->titleBrush().color(), {back});
        }
        expect(where + QStringLiteral(" legend"), chart.legend()->labelColor(), {back});
    }

    // One widget with the colours the style paints its text in.
    void widget(QWidget* w)
    {
        // Widgets on pages that are not current are hidden and skipped here, which is why the
        // tests switch to each page before checking.
        if (!w->isVisible() || !w->isEnabled())
            return;
        const QString what = nameOf(w);
        // Any mention of "color" in a style sheet counts, including "background-color".
        if (w->styleSheet().contains(QLatin1String("color"), Qt::CaseInsensitive))
            faults << what + QStringLiteral(": coloured by a style sheet");
        const QPalette& p = w->palette();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().trimmed().isEmpty())
                return;
            // A colour named in a label's text, such as a rich-text font colour, is reported
            // whatever its contrast.
            if (label->text().contains(QLatin1String("color"), Qt::CaseInsensitive))
                faults << what + QStringLiteral(": a colour in its text");
            expect(what, p.color(label->foregroundRole()), behind(label));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            expect(what, p.color(QPalette::WindowText), behind(w));
        } else if (qobject_cast<QPushButton*>(w)) {
            expect(what, p.color(QPalette::ButtonText), {p.color(QPalette::Button)});
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                   || qobject_cast<QPlainTextEdit*>(w)) {
            // The text field inside a combo box is skipped; the combo box's own branch checks
            // those colours.
            if (qobject_cast<QComboBox*>(w->parentWidget()))
                return; // the list's own, checked with it
            expect(what, p.color(QPalette::Text), {p.color(QPalette::Base)});
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            if (list->isEditable())
                expect(what, p.color(QPalette::Text), {p.color(QPalette::Base)});
            else
                expect(what, p.color(QPalette::ButtonText), {p.color(QPalette::Button)});
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (!group->title().isEmpty())
                expect(what + QStringLiteral(" title"), p.color(QPalette::WindowText), behind(group));
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i)) {
                    // An invalid colour from tabTextColor means none was set for that tab, so the
                    // palette's WindowText is used on Window.
                    const QColor set = bar->tabTextColor(i);
                    expect(QStringLiteral("tab \"%1\"").arg(bar->tabText(i)),
                           set.isValid() ? set : p.color(QPalette::WindowText), {p.color(QPalette::Window)});
                }
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            const QAbstractItemModel* model = header->model();
            for (int s = 0; model && s < header->count(); ++s)
                if (!header->isSectionHidden(s) && !model->headerData(s, header->orientation()).toString().isEmpty())
                    expect(QStringLiteral("%1 header %2").arg(what).arg(s), p.color(QPalette::ButtonText),
                           {p.color(QPalette::Button)});
        } else if (auto* view = qobject_cast<QTableView*>(w)) {
            table(what, *view);
        } else if (auto* chartView = qobject_cast<QChartView*>(w)) {
            chart(what, *chartView->chart());
        } else if (qobject_cast<QMenuBar*>(w)) {
            expect(what, p.color(QPalette::ButtonText), {p.color(QPalette::Button)});
        }
    }

    // findChildren searches recursively, so this covers the root and every descendant.
    void everything(QWidget& root)
    {
        widget(&root);
        for (QWidget* w : root.findChildren<QWidget*>())
            widget(w);
    }
};

} // namespace

class WindowDarkTest : public QObject
{
    Q_OBJECT
private:
    std::optional<test::WorkingFolder> m_workingFolder;
    // Shared by every test, unlike the form, which init rebuilds each time.
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;

private Q_SLOTS:
    // Style and palette are set once, before any form is built, so each form created in init picks
    // them up.
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(test::darkPalette());
    }

    void init()
    {
        m_workingFolder.emplace();
        QVERIFY(m_workingFolder->isValid());
        m_form = std::make_unique<TForm1>(&m_dialogs);
        // A fixed size keeps layouts, and so what is visible and what the pictures cover, the same
        // on every run.
        m_form->resize(1280, 800);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->Timer10Timer();
    }

    void cleanup()
    {
        // The form is destroyed before its working folder is removed, the reverse of the order
        // init set them up in.
        m_form.reset();
        m_workingFolder.reset();
    }

    // The window as it opens, page by page; the current tab's caption is
    // checked on each.
    void everyPageReadsOnADarkPalette()
    {
        QTabWidget* pages = m_form->ui().PageControl1;
        Check check;
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            // Each pass checks the whole window, so widgets outside the pages are checked once per
            // page. That inflates checked (hence the 500 floor counts repeats) and repeats faults,
            // which the step after the loop collapses.
            check.everything(*m_form);
        }
        check.faults.removeDuplicates();
        QVERIFY2(check.checked > 500, qPrintable(QString::number(check.checked)));
        QVERIFY2(check.faults.isEmpty(), qPrintable(check.faults.join(QLatin1Char('\n'))));
    }

    // The colours that carry meaning stay fixed on a dark desktop; the text
    // on them must still read: every value panel in every state, every field
    // marked changed and clean, every busy panel with its text, and the
    // adjustment overlay over its picture.
    void fixedColoursCarryReadableText()
    {
        QTabWidget* pages = m_form->ui().PageControl1;
        Check check;
        // Six background states each value panel is put in. Its text colour is read after each
        // setColour, so any change the panel makes to its own palette is what gets measured.
        const QColor states[] = {colours::kWhite, colours::kYellow, colours::kLime,
                                 colours::kAqua,  colours::stale(), colours::buttonFace()};
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            QWidget* page = pages->widget(i);
            for (ValuePanel* panel : page->findChildren<ValuePanel*>()) {
                if (panel->text().isEmpty())
                    panel->setText(QStringLiteral("12.345"));
                for (const QColor& state : states) {
                    panel->setColour(state);
                    check.expect(QStringLiteral("%1 on %2").arg(nameOf(panel), state.name()),
                                 panel->palette().color(QPalette::WindowText), {state});
                }
            }
            for (QWidget* field : page->findChildren<QWidget*>()) {
                if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field)
                    && !qobject_cast<QCheckBox*>(field))
                    continue;
                // The line edit inside a combo box is skipped, as in Check::widget.
                if (qobject_cast<QComboBox*>(field->parentWidget()))
                    continue;
                // Each field is checked while marked modified and again while marked clean, which
                // leaves it clean afterwards.
                for (void (*mark)(QWidget*) : {&MarkModified, &MarkClean}) {
                    mark(field);
                    check.widget(field);
                }
            }
            for (BusyPanel* busy : page->findChildren<BusyPanel*>()) {
                busy->showText(QStringLiteral("Идет обмен с прибором"));
                check.widget(busy);
                // The busy panel is hidden again so it does not cover widgets checked later.
                busy->hideNow();
            }
        }
        // After the loop the sensor page is set up with its adjustment overlay, Panel41, raised
        // above its siblings, and only that overlay's subtree is checked. Labels lying on its
        // picture are then measured against sampled pixels by behind.
        SensorPage& sensor = *m_form->pages().find<SensorPage>();
        pages->setCurrentIndex(kPageSensor);
        sensor.ShowAdjustFields();
        sensor.ShowAdjustValue(1.2f, 0, 0x0200);
        sensor.ui().Panel41->show();
        sensor.ui().Panel41->raise();
        sensor.ui().Panel44->setText(QStringLiteral("Чтение измеренного значения"));
        sensor.ui().Panel44->show();
        QApplication::processEvents();
        check.everything(*sensor.ui().Panel41);
        // Unlike the page test, no minimum number of checks is required here.
        QVERIFY2(check.faults.isEmpty(), qPrintable(check.faults.join(QLatin1Char('\n'))));
    }
};

// QTEST_MAIN creates the QApplication and runs initTestCase, then init, test and cleanup for each
// test slot.
QTEST_MAIN(WindowDarkTest)
#include "test_window_dark.moc"
