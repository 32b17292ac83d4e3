// SPDX-License-Identifier: MIT
// The measurement, sensor, ADC, polynomial and diagnostics pages as built:
// their controls by name, fixed sizes, the key filters and the modified marks.
#include "app/form1.h"
#include "pages/input_gate.h"
#include "pages/measurement_page.h"
#include "pages/numeric_entry.h"
#include "support/caption.h"
#include "support/scripted_dialogs.h"
#include "support/working_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace kve;
using test::captionOf;

namespace {

// Expected mark colours compared by exact RGB: aqua means the control changed since its last
// MarkClean, white means it is clean.
const QColor kAqua(0, 255, 255);
const QColor kWhite(255, 255, 255);

// Check boxes are read in the Window role and every other control in the Base role, so one helper
// reads the mark on line edits, combo boxes and check boxes alike.
QColor background(const QWidget* control)
{
    return control->palette().color(qobject_cast<const QCheckBox*>(control) ? QPalette::Window : QPalette::Base);
}

// One expected control on the built pages. controlsByName looks it up by object name and checks it
// against every field of this entry.
struct Control
{
    // Object name given to findChild. If several children share a name, only the first match is
    // checked.
    const char* name;
    // Class name tested with QObject::inherits, so a subclass of the listed type also passes.
    const char* type;
    const char* caption; // nullptr: not checked
    // Compared against isHidden(), not isVisible(), so a control counts as shown even while its
    // page or the overlay above it is hidden.
    bool visible;
};

// Hidden means hidden on its own; controls of the overlay are shown with it.
const Control kControls[] = {
    // Measured value
    {"Panel1", "kve::ValuePanel", "", true},
    {"Label11", "QLabel", "", true},
    {"Label10", "QLabel", "", true},
    {"Panel2", "kve::ValuePanel", "", true},
    {"Panel3", "kve::ValuePanel", "", true},
    {"Panel4", "kve::ValuePanel", "", true},
    {"Panel5", "kve::ValuePanel", "", true},
    {"Panel6", "kve::ValuePanel", "", true},
    {"Panel7", "kve::ValuePanel", "INIT", true},
    {"Panel8", "kve::ValuePanel", "Установка нуля", true},
    {"Panel9", "kve::ValuePanel", "Установки по умолчанию", true},
    {"Panel10", "kve::ValuePanel", "Заводские установки", true},
    {"Panel11", "kve::ValuePanel", "Смена стр. индикации", true},
    {"Label23", "QLabel", "0", true},
    {"Label24", "QLabel", "0", true},
    {"Label25", "QLabel", "0", true},
    {"Label26", "QLabel", "0", true},
    {"Button3", "QPushButton", "Прочитать однократно", true},
    {"Button4", "QPushButton", "Начать циклический опрос", true},
    {"Button5", "QPushButton", "Завершить цикл. опрос", true},
    {"Button6", "QPushButton", "Защелкнуть значение", true},
    {"Button7", "QPushButton", "Прочитать защелкнутое", true},
    {"Button8", "QPushButton", "Сброс счетчиков циклов и ошибок", true},
    {"CheckBox4", "QCheckBox", "чтение константы", true},
    {"CheckBox5", "QCheckBox", "Запись результатов измерения в файл", true},
    // Sensor settings
    {"ComboBox7", "QComboBox", nullptr, true},
    {"ComboBox8", "QComboBox", nullptr, true},
    {"ComboBox9", "QComboBox", nullptr, true},
    {"Edit1", "QLineEdit", nullptr, false},
    {"Edit2", "QLineEdit", nullptr, false},
    {"Panel54", "QGroupBox", "Диапазон преобразования в кПа", true},
    {"Edit3", "QLineEdit", nullptr, true},
    {"Edit4", "QLineEdit", nullptr, true},
    {"Edit5", "QLineEdit", nullptr, true},
    {"Edit6", "QLineEdit", nullptr, true},
    {"Edit7", "QLineEdit", nullptr, true},
    {"Edit8", "QLineEdit", nullptr, true},
    {"Edit9", "QLineEdit", nullptr, true},
    {"Edit10", "QLineEdit", nullptr, true},
    {"Edit11", "QLineEdit", nullptr, true},
    {"Edit12", "QLineEdit", nullptr, true},
    {"Edit13", "QLineEdit", nullptr, true},
    {"Edit14", "QLineEdit", nullptr, true},
    {"Edit15", "QLineEdit", nullptr, true},
    {"Edit16", "QLineEdit", nullptr, true},
    {"CheckBox6", "QCheckBox", nullptr, true},
    {"CheckBox7", "QCheckBox", nullptr, true},
    {"CheckBox8", "QCheckBox", nullptr, true},
    {"CheckBox9", "QCheckBox", nullptr, true},
    {"CheckBox10", "QCheckBox", nullptr, false},
    {"CheckBox11", "QCheckBox", nullptr, true},
    {"CheckBox12", "QCheckBox", nullptr, true},
    {"CheckBox13", "QCheckBox", nullptr, true},
    {"CheckBox14", "QCheckBox", nullptr, true},
    {"Label45", "QLabel", nullptr, true},
    {"Label48", "QLabel", nullptr, true},
    {"Label49", "QLabel", nullptr, true},
    {"Label62", "QLabel", nullptr, true},
    {"Label67", "QLabel", nullptr, true},
    {"Button9", "QPushButton", "Прочитать", true},
    {"Button10", "QPushButton", "Записать", true},
    {"Button11", "QPushButton", "Сделать заводскими установками", false},
    {"Button12", "QPushButton", "Перейти на заводские установки", true},
    {"Button13", "QPushButton", "Автонастройка", true},
    {"Button14", "QPushButton", "Прочитать", true},
    {"Button15", "QPushButton", "Записать", true},
    {"ComboBox4", "QComboBox", nullptr, false},
    {"ComboBox5", "QComboBox", nullptr, false},
    {"ComboBox6", "QComboBox", nullptr, false},
    {"BitBtn1", "QPushButton", "Скопировать", false},
    // Adjustment overlay
    {"Panel41", "QFrame", nullptr, false},
    {"Image1", "QLabel", nullptr, true},
    {"Label201", "QLabel", "Подбор параметров подстройки значения канала", false},
    {"Label202", "QLabel", "Измеренное значение", false},
    {"Label203", "QLabel", "Смещение", false},
    {"Panel42", "kve::ValuePanel", "", true},
    {"Label209", "QLabel", nullptr, true},
    {"Label221", "QLabel", nullptr, true},
    {"Label222", "QLabel", nullptr, true},
    {"LabelSpanTargetUnit", "QLabel", nullptr, true},
    {"Edit96", "QLineEdit", nullptr, true},
    {"Label204", "QLabel", "Требуемое значение", true},
    {"Edit97", "QLineEdit", nullptr, true},
    {"Button50", "QPushButton", "Подстроить 0", true},
    {"Button51", "QPushButton", "Записать", true},
    {"Label205", "QLabel", "Подстройка", true},
    {"Edit98", "QLineEdit", nullptr, true},
    {"Label206", "QLabel", "Требуемое значение", true},
    {"Edit99", "QLineEdit", nullptr, true},
    {"Button52", "QPushButton", "Подстроить диапазон", true},
    {"Button53", "QPushButton", "Записать", true},
    {"Button49", "QPushButton", "Прочитать", true},
    {"Button54", "QPushButton", "Выход", true},
    {"Panel43", "kve::ValuePanel", "", true},
    {"Panel44", "QLabel", nullptr, false},
    // ADC settings
    {"Edit17", "QLineEdit", nullptr, true},
    {"Edit18", "QLineEdit", nullptr, true},
    {"CheckBox15", "QCheckBox", "использовать", true},
    {"CheckBox16", "QCheckBox", "использовать", true},
    {"EditAdcCalib", "QLineEdit", nullptr, true},
    {"CheckBox17", "QCheckBox", "Разрешение контроля напряжения питания", true},
    {"ComboBox10", "QComboBox", nullptr, true},
    {"ComboBox11", "QComboBox", nullptr, true},
    {"ComboBox12", "QComboBox", nullptr, true},
    {"ComboBox13", "QComboBox", nullptr, true},
    {"groupAdcLimits", "QGroupBox", "Граничное значение кодов АЦП", true},
    {"Button16", "QPushButton", "Прочитать", true},
    {"Button17", "QPushButton", "Записать", true},
    // Polynomials (the coefficient fields are checked in a loop below)
    {"BitBtn2", "QPushButton", "из файла", true},
    {"BitBtn3", "QPushButton", "в файл", true},
    {"Button18", "QPushButton", "Считать из головки", true},
    {"Panel12", "kve::ValuePanel", nullptr, true},
    {"Button19", "QPushButton", "Прочитать код ошибки загрузки", true},
    {"CheckBox18", "QCheckBox", "Проверять номер головки при включении", true},
    {"Button20", "QPushButton", "Прочитать", true},
    {"Button21", "QPushButton", "Записать", true},
    {"Button22", "QPushButton", "Прочитать", true},
    {"Button23", "QPushButton", "Записать", true},
    // ADC diagnostics
    {"Panel13", "kve::ValuePanel", "Нет данных", true},
    {"Panel14", "kve::ValuePanel", nullptr, true},
    {"Panel15", "kve::ValuePanel", nullptr, true},
    {"Panel16", "kve::ValuePanel", nullptr, true},
    {"Panel17", "kve::ValuePanel", nullptr, true},
    {"Panel18", "QFrame", nullptr, true},
    {"Panel49", "QFrame", nullptr, true},
    {"Panel19", "kve::ValuePanel", nullptr, true},
    {"Panel20", "kve::ValuePanel", nullptr, true},
    {"Panel21", "kve::ValuePanel", nullptr, true},
    {"Panel22", "kve::ValuePanel", nullptr, true},
    {"Panel23", "kve::ValuePanel", nullptr, true},
    {"Panel24", "QFrame", nullptr, true},
    {"Panel50", "QFrame", nullptr, true},
    {"Panel25", "kve::ValuePanel", nullptr, true},
    {"Panel26", "kve::ValuePanel", nullptr, true},
    {"Panel27", "kve::ValuePanel", nullptr, true},
    {"Button34", "QPushButton", "Обнулить", true},
    {"Button35", "QPushButton", "Прочитать однократно", true},
    {"Button36", "QPushButton", "Начать циклический опрос", true},
    {"Button37", "QPushButton", "Завершить циклический опрос", true},
    {"CheckBox21", "QCheckBox", "Запись кодов в файл", true},
    // Processing diagnostics
    {"groupProcessing", "QGroupBox", "Результаты измерения и его дальнейшей обработки", true},
    {"Panel28", "kve::ValuePanel", "Нет данных", true},
    {"Panel33", "kve::ValuePanel", "Нет данных", true},
    {"Panel35", "kve::ValuePanel", "Нет данных", true},
    {"Panel36", "kve::ValuePanel", "-", true},
    {"Panel37", "kve::ValuePanel", "-", true},
    {"Label212", "QLabel", "кПа", true},
    {"Label213", "QLabel", "кПа", true},
    {"Label214", "QLabel", nullptr, true},
    {"Label215", "QLabel", nullptr, true},
    {"Label216", "QLabel", nullptr, true},
    {"Label183", "QLabel", nullptr, true},
    {"Button38", "QPushButton", "Прочитать однократно", true},
    {"Button39", "QPushButton", "Начать циклической опрос", true},
    {"Button40", "QPushButton", "Остановить циклический опрос", true},
    {"CheckBox22", "QCheckBox", "Запись в файл", true},
};

} // namespace

// Qt Test fixture that builds one main form in initTestCase and destroys it in cleanupTestCase.
// Every test function works on that same form and its controls, and QtTest runs the slots in
// declaration order. Most tests therefore clear a field or call MarkClean before checking it, and
// put back what they change, such as the overlay's visibility or the cyclic poll.
class PagesATest : public QObject
{
    Q_OBJECT
private:
    // Emplaced before the form is built and reset after the form is destroyed, so the form never
    // runs without the working folder.
    std::optional<test::WorkingFolder> m_workingFolder;
    // Passed to the form's constructor by address. Declared before m_form, so as a member it is
    // destroyed after the form.
    test::ScriptedDialogs m_dialogs;
    // Owning pointer, so cleanupTestCase can destroy the form at a chosen point, ahead of the
    // working folder.
    std::unique_ptr<TForm1> m_form;

    // Finds a descendant of the form by object name and type T. On a miss it logs the name and
    // returns nullptr, so the missing name shows in the output before the check that fails.
    template <typename T = QWidget>
    T* control(const char* name)
    {
        // findChild searches recursively by default, so controls inside pages, group boxes and the
        // overlay are all reached from the form.
        T* w = m_form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qWarning("no control %s", name);
        return w;
    }

private Q_SLOTS:
    // Order matters here: the folder comes first, then the form with the scripted dialogs, then
    // every page's controls. Only then is the form sized and shown. Timer10Timer is called once by
    // hand rather than waiting on a timer.
    void initTestCase()
    {
        m_workingFolder.emplace();
        // Aborts the whole test case if the folder is not usable, before any form is created.
        QVERIFY(m_workingFolder->isValid());
        m_form = std::make_unique<TForm1>(&m_dialogs);
        m_form->pages().buildAll(); // these tests reach every page's controls
        // fixedSizesAndFit asserts this exact size, and its page fit checks depend on it.
        m_form->resize(1280, 800);
        m_form->show();
        m_form->Timer10Timer();
        // Later tests read geometry, grab pixels and post mouse events, so the window must be
        // exposed and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void cleanupTestCase()
    {
        // The form goes before the working folder, the reverse of construction order.
        m_form.reset();
        m_workingFolder.reset();
    }

    // For each table entry it checks existence, class, caption when one is given, and hidden
    // state. It then checks the coefficient fields Edit19 to Edit85, which are 67 fields: 60 for
    // A0-F9 plus 7 for X, M1, M2 and S0-S3. Finally it checks which computed fields are read-only.
    void controlsByName()
    {
        for (const Control& c : kControls) {
            QWidget* w = control(c.name);
            // QVERIFY2 returns from the test function on failure, so the checks below never run on
            // a null widget.
            QVERIFY2(w, c.name);
            // The failure message names the class actually found, not the one expected.
            QVERIFY2(w->inherits(c.type),
                     qPrintable(QStringLiteral("%1 is a %2")
                                    .arg(QLatin1String(c.name), QLatin1String(w->metaObject()->className()))));
            // Caption entries are UTF-8 literals, so they are decoded with fromUtf8 before the
            // comparison.
            if (c.caption)
                QCOMPARE(captionOf(w), QString::fromUtf8(c.caption));
            // Fails when the hidden state is the same as c.visible, for example when a control
            // listed as visible is hidden.
            QVERIFY2(w->isHidden() != c.visible, c.name);
        }
        // The coefficient fields: A0-F9 in Edit19-Edit78, then X, M1, M2, S0-S3.
        for (int n = 19; n <= 85; ++n)
            QVERIFY2(control<QLineEdit>(qPrintable(QStringLiteral("Edit%1").arg(n))), qPrintable(QString::number(n)));
        // Computed fields cannot be typed into.
        for (const char* name : {"Edit7", "Edit12", "Edit13", "Edit14"})
            QVERIFY2(control<QLineEdit>(name)->isReadOnly(), name);
        // These fields must stay editable. keyFilters types into Edit8, and Edit96 is the
        // overlay's offset entry.
        for (const char* name : {"Edit8", "Edit15", "Edit16", "Edit96"})
            QVERIFY2(!control<QLineEdit>(name)->isReadOnly(), name);
    }

    // While an exchange waits, a stop button hears its click and every other
    // control loses it; timers and repaints go on.
    void onlyStopControlsTakeInputDuringAnExchange()
    {
        // Shows the measurement page so the buttons have real geometry and a mapped position for
        // the posted mouse events.
        control<QTabWidget>("PageControl1")->setCurrentIndex(kPageMeasurement);
        auto* stop = control<QPushButton>("Button5");  // ends the cyclic poll
        auto* start = control<QPushButton>("Button4"); // would start it
        // Both buttons are enabled, so a lost click cannot come from a disabled button.
        stop->setEnabled(true);
        start->setEnabled(true);
        // Counts clicked emissions, which a button sends only after a full press and release.
        QSignalSpy stopped(stop, &QPushButton::clicked);
        QSignalSpy started(start, &QPushButton::clicked);
        // Posts a press then a release at the button's centre rather than sending them. The events
        // wait in the queue until processEventsDuringExchange drains them.
        const auto click = [](QPushButton* button) {
            const QPointF at(button->width() / 2.0, button->height() / 2.0);
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    button,
                    new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
        };
        // Both clicks are queued before the drain, so the result depends on which control may take
        // input, not on event order.
        click(start);
        click(stop);
        // The keyboard is a second way to activate the start button. The Space press and release
        // are queued the same way and must be lost as well.
        start->setFocus();
        QCoreApplication::postEvent(
            start, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
        QCoreApplication::postEvent(
            start, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
        // A zero-delay single shot that only fires if timers keep running while the exchange
        // waits.
        bool timerRan = false;
        QTimer::singleShot(0, [&] { timerRan = true; });
        // Drains the queued clicks and keys under exchange conditions. Afterwards the stop button
        // must have exactly one click and the start button none.
        processEventsDuringExchange();
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(started.count(), 0);
        QVERIFY(timerRan);
        // Lost, not held back for later.
        QCoreApplication::processEvents();
        // A second drain outside the exchange must still find no click for the start button, so
        // the earlier input was dropped and not deferred.
        QCOMPARE(started.count(), 0);
        // Outside an exchange the same click counts.
        click(start);
        QCoreApplication::processEvents();
        // One press and release pair outside an exchange gives exactly one clicked, from 0 to 1.
        QCOMPARE(started.count(), 1);
        // Leaves the measurement page without a running cyclic poll for the tests that follow.
        m_form->pages().find<MeasurementPage>()->StopCyclicPoll();
    }

    // For pages 0, 1, 2, 3, 5 and 6 it checks that the page layout's minimum size fits inside the
    // page at the fixed form size. It also checks fixed widths on page 5 and the overlay's size,
    // position and transparent unit labels on page 1.
    void fixedSizesAndFit()
    {
        QTabWidget* pages = m_form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        // The form still has the size set in initTestCase.
        QCOMPARE(m_form->size(), QSize(1280, 800));
        for (int index : {0, 1, 2, 3, 5, 6}) {
            pages->setCurrentIndex(index);
            // Lets the newly selected page receive its geometry before its size is read.
            QApplication::processEvents();
            QWidget* sheet = pages->widget(index);
            // The smallest size the page's layout can shrink to. If it is larger than the page,
            // some controls would be cut off.
            const QSize needed = sheet->layout()->minimumSize();
            QVERIFY2(needed.width() <= sheet->width() && needed.height() <= sheet->height(),
                     qPrintable(QStringLiteral("page %1 needs %2x%3, has %4x%5")
                                    .arg(index)
                                    .arg(needed.width())
                                    .arg(needed.height())
                                    .arg(sheet->width())
                                    .arg(sheet->height())));
            // On page 5, the frames Panel18 and Panel24 must each keep a width of exactly 401.
            if (index == 5) {
                QCOMPARE(control("Panel18")->width(), 401);
                QCOMPARE(control("Panel24")->width(), 401);
            }
            if (index == 1) {
                // The overlay must measure exactly 956x501 and start hidden, as the table lists
                // it.
                QWidget* overlay = control("Panel41");
                QCOMPARE(overlay->size(), QSize(956, 501));
                QVERIFY(overlay->isHidden());
                // Shown, it lies over the page and within it.
                overlay->show();
                // The bottom-right corner, mapped into page coordinates, must lie inside the page,
                // and the left edge must not be negative. Together these keep the shown overlay
                // within the page.
                QVERIFY(sheet->rect().contains(overlay->mapTo(sheet, overlay->rect().bottomRight())));
                QVERIFY(overlay->mapTo(sheet, QPoint(0, 0)).x() >= 0);
                // The unit labels show the picture through them: no pale box
                // of one colour over the gradient.
                const QImage picture = control<QLabel>("Image1")->pixmap().toImage();
                // The picture must match the overlay's size. The check below reads the same point
                // in both images, so a size mismatch would compare unrelated pixels.
                QCOMPARE(picture.size(), QSize(956, 501));
                // Renders the overlay and its children as they are now, labels included.
                const QImage shown = overlay->grab().toImage();
                for (const char* name : {"Label209", "Label221", "Label222", "LabelSpanTargetUnit"}) {
                    QWidget* label = control(name);
                    // QRect::bottomRight() is already one pixel inside the edge, and subtracting
                    // (1,1) moves one more pixel in, so the sample falls inside the label.
                    // geometry() is in the label's parent coordinates, and the check uses it
                    // directly as overlay coordinates.
                    const QPoint corner = label->geometry().bottomRight() - QPoint(1, 1);
                    // An equal pixel means the label drew no background there and the picture
                    // shows through.
                    QVERIFY2(shown.pixelColor(corner) == picture.pixelColor(corner), name);
                }
                // Hidden again so later tests and the table's hidden state still hold.
                overlay->hide();
            }
        }
    }

    // Each row names a field, the characters typed one by one, and the text expected afterwards.
    void keyFilters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Edit5 turns a typed comma into a point: "1,5" shows as "1.5".
        QTest::addRow("comma becomes point") << "Edit5"
                                             << "1,5"
                                             << "1.5";
        // Edit97 accepts minus and point at any position and any number of times. The filter
        // checks only characters, not whether the text forms a number.
        QTest::addRow("minus and point anywhere") << "Edit97"
                                                  << "-1.-."
                                                  << "-1.-.";
        // In Edit10, "1a G2" keeps only the digits: the a, the blank and the G are dropped, giving
        // "12".
        QTest::addRow("letters and blanks dropped") << "Edit10"
                                                    << "1a G2"
                                                    << "12";
        // Edit17 raises hex letters to upper case: "a0f" becomes "A0F".
        QTest::addRow("hex lower case raised") << "Edit17"
                                               << "a0f"
                                               << "A0F";
        // Edit18 drops G because it is not a hex digit, and also drops the blank and the point, so
        // "1G .2" gives "12".
        QTest::addRow("hex drops G, blank, point") << "Edit18"
                                                   << "1G .2"
                                                   << "12";
        // Edit8 has no filter, so the comma that Edit5 would turn into a point stays, along with
        // the letters and the blank.
        QTest::addRow("unfiltered field keeps all") << "Edit8"
                                                    << "a, G"
                                                    << "a, G";
    }
    // keyClicks sends a key event per character, so each character passes through the field's key
    // handling; setText would bypass it.
    void keyFilters()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto* edit = control<QLineEdit>(qPrintable(field));
        // Starts from empty so the expected text depends only on this row's keys.
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
    }

    // In Edit5 (decimal) and Edit17 (hex), Return and Enter are swallowed: no returnPressed and no
    // change to the text. Editing keys must still work. "12" with Backspace becomes "1", then Left
    // puts the cursor before the 1 and Delete removes it, leaving an empty field.
    void enterSwallowedBackspaceWorks()
    {
        for (const char* name : {"Edit5", "Edit17"}) {
            auto* edit = control<QLineEdit>(name);
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("12"));
            // Created after the typing, so only the Return and Enter keys can be counted.
            QSignalSpy returned(edit, &QLineEdit::returnPressed);
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClick(edit, Qt::Key_Enter);
            QCOMPARE(returned.count(), 0);
            QCOMPARE(edit->text(), QStringLiteral("12"));
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCOMPARE(edit->text(), QStringLiteral("1"));
            // Left then Delete checks cursor movement and forward deletion, which a second
            // Backspace would not.
            QTest::keyClick(edit, Qt::Key_Left);
            QTest::keyClick(edit, Qt::Key_Delete);
            QCOMPARE(edit->text(), QString());
        }
    }

    // Pasted text skips the key filter: "1g2" pasted into the hex field Edit17 keeps its lower
    // case and the g.
    void pasteIsNotFiltered()
    {
        auto* edit = control<QLineEdit>("Edit17");
        edit->clear();
        QApplication::clipboard()->setText(QStringLiteral("1g2"));
        // Reads the clipboard back to detect a platform without one, and skips the test there
        // rather than failing it.
        if (QApplication::clipboard()->text() != QStringLiteral("1g2"))
            QSKIP("no clipboard on this platform");
        // Ctrl+V arrives as a key event, yet the pasted text is not filtered like typed keys.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("1g2"));
    }

    void modifiedAndCleanMarks()
    {
        // Typing turns a field aqua; cleaning turns it white.
        auto* edit1 = control<QLineEdit>("Edit1");
        // Each check starts from a clean mark, whatever earlier tests left on the field.
        MarkClean(edit1);
        QTest::keyClicks(edit1, QStringLiteral("5"));
        QCOMPARE(background(edit1), kAqua);
        MarkClean(edit1);
        QCOMPARE(background(edit1), kWhite);

        // A field the program fills is marked too, and ends white once cleaned.
        auto* edit16 = control<QLineEdit>("Edit16");
        MarkClean(edit16);
        // Text set by the program, not typed, must also turn the field aqua.
        edit16->setText(QStringLiteral("0.500000     "));
        QCOMPARE(background(edit16), kAqua);
        MarkClean(edit16);
        QCOMPARE(background(edit16), kWhite);

        // Check boxes by their click, lists by the user's choice.
        for (const char* name : {"CheckBox6", "CheckBox17"}) {
            auto* box = control<QCheckBox>(name);
            MarkClean(box);
            // click() toggles the box and emits clicked as a user's click would.
            box->click();
            QCOMPARE(background(box), kAqua);
        }
        auto* digits = control<QComboBox>("ComboBox9");
        // Adds three items only if the list has fewer than two, so the Down key has a second item
        // to move to.
        if (digits->count() < 2)
            digits->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        MarkClean(digits);
        // A selection made by the program must leave the list white, unlike setText on a line edit
        // above.
        digits->setCurrentIndex(0);
        QCOMPARE(background(digits), kWhite);
        // Focus is needed so the Down key changes the selection as a user would, from index 0 to
        // 1. That change turns the list aqua.
        digits->setFocus();
        QTest::keyClick(digits, Qt::Key_Down);
        QCOMPARE(digits->currentIndex(), 1);
        QCOMPARE(background(digits), kAqua);

        // The upper ADC code and the two limit switches carry no mark.
        auto* edit18 = control<QLineEdit>("Edit18");
        MarkClean(edit18);
        // F is a valid hex digit, so it is typed into the field, yet the field must stay white.
        QTest::keyClicks(edit18, QStringLiteral("F"));
        QCOMPARE(background(edit18), kWhite);
        for (const char* name : {"CheckBox15", "CheckBox16"}) {
            auto* box = control<QCheckBox>(name);
            MarkClean(box);
            box->click();
            QCOMPARE(background(box), kWhite);
        }
        // Read-only computed fields carry none either.
        auto* edit12 = control<QLineEdit>("Edit12");
        // Takes Edit12's current colour as the reference instead of a fixed value. setText must
        // leave that colour unchanged.
        const QColor grey = background(edit12);
        edit12->setText(QStringLiteral("1.000000"));
        QCOMPARE(background(edit12), grey);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(PagesATest)
#include "test_pages_a.moc"
