// SPDX-License-Identifier: MIT
// The exchange, search, integrity, Metran and user-register pages as built,
// and the fixed lists, hints and grid layout the window fills at start-up.
#include "app/form1.h"
#include "app/hints.h"
#include "pages/choice_list.h"
#include "support/caption.h"
#include "support/scripted_dialogs.h"
#include "support/working_folder.h"
#include "ui_form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <optional>

using namespace kve;
using test::captionOf;

namespace {

// Code points, so that a Latin letter cannot pass for its Cyrillic twin.
QList<uint> codePoints(const QString& text)
{
    QList<uint> points;
    for (char32_t c : text.toUcs4())
        points << uint(c);
    return points;
}

} // namespace

// Qt Test class for the pages at PageControl1 indices 4, 7, 8, 9 and 10 and for the lists and
// hints the window fills; before every slot init() builds a new window with all its pages, and
// after it cleanup() tears the window down.
class PagesBTest : public QObject
{
    Q_OBJECT
private:
    // Held in an optional so that init() can make a new folder for each test and cleanup() can
    // drop it after the window.
    std::optional<test::WorkingFolder> m_workingFolder;
    // The window takes this by pointer; declared before m_form, it is destroyed after it, and it
    // lives for the whole run, so init() clears what earlier tests recorded.
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;

    // Searches the whole window by object name; returns null when no child of type T has that
    // name, so callers verify the pointer before using it.
    template <class T = QWidget>
    T* control(const char* name) const
    {
        return m_form->findChild<T*>(QString::fromLatin1(name));
    }

    // Runs the window's fill of hints and lists; with the default argument every design-dependent
    // list is given an empty source.
    void fill(const DesignListsView& design = {}) { m_form->FillHintsAndLists(design); }

private Q_SLOTS:
    void init()
    {
        // The folder is made and checked before the window exists, so a failed folder stops the
        // test before any window is built.
        m_workingFolder.emplace();
        QVERIFY(m_workingFolder->isValid());
        m_dialogs.shown.clear();
        m_form = std::make_unique<TForm1>(&m_dialogs);
        m_form->pages().buildAll(); // these tests reach every page's controls
    }
    void cleanup()
    {
        // The window goes first and the folder after it, the reverse of the order init() made
        // them.
        m_form.reset();
        m_workingFolder.reset();
    }

    // Each row gives a control's sheet, name, exact class, caption, whether it is hidden and, for
    // line edits only, whether it is read-only; the control name is the row tag, so a failure
    // names the control.
    void controlsOfThePages_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("readOnly");
        struct Row
        {
            const char* sheet;
            const char* name;
            const char* type;
            const char* caption;
            bool hidden;
            bool readOnly;
        };
        // Captions are compared exactly, spaces included: the Label208 caption ends with a space
        // and the Edit95 caption is padded to a fixed width.
        const Row rows[] = {
            {"TabSheet5", "ComboBox14", "QComboBox", "", false, false},
            {"TabSheet5", "Edit86", "QLineEdit", "0", false, false},
            {"TabSheet5", "ComboBox15", "QComboBox", "", false, false},
            {"TabSheet5", "CheckBox19", "QCheckBox", "Паритет", false, false},
            {"TabSheet5", "CheckBox20", "QCheckBox", "Четный", false, false},
            {"TabSheet5", "Label208", "QLabel", "COM1, 19200 ,без паритета ", false, false},
            {"TabSheet5", "ComboBox16", "QComboBox", "", false, false},
            {"TabSheet5", "Button24", "QPushButton", "Прочитать", false, false},
            {"TabSheet5", "Button25", "QPushButton", "Записать", false, false},
            {"TabSheet5", "Edit87", "QLineEdit", "10", false, true},
            {"TabSheet5", "Edit88", "QLineEdit", "0", false, true},
            {"TabSheet5", "Edit89", "QLineEdit", "0", false, true},
            {"TabSheet5", "Button28", "QPushButton", "Прочитать", false, false},
            {"TabSheet5", "Button29", "QPushButton", "Записать", true, false},
            {"TabSheet5", "Edit90", "QLineEdit", "0", false, true},
            {"TabSheet5", "Edit91", "QLineEdit", "0", false, true},
            {"TabSheet5", "Edit100", "QLineEdit", "0", true, true},
            {"TabSheet5", "CheckBox34", "QCheckBox", "длинный", false, false},
            {"TabSheet5", "Panel53", "kve::ValuePanel", "15                6                  2011", false, false},
            {"TabSheet5", "Button26", "QPushButton", "Прочитать", false, false},
            {"TabSheet5", "ComboBox17", "QComboBox", "", true, false},
            {"TabSheet5", "ComboBox18", "QComboBox", "", true, false},
            {"TabSheet5", "ComboBox19", "QComboBox", "", true, false},
            {"TabSheet5", "Button27", "QPushButton", "Записать", true, false},
            {"TabSheet5", "ComboBox20", "QComboBox", "", false, false},
            {"TabSheet5", "ComboBox21", "QComboBox", "", false, false},
            {"TabSheet5", "Button30", "QPushButton", "Прочитать", false, false},
            {"TabSheet5", "Button31", "QPushButton", "Записать", false, false},
            {"TabSheet5", "Button32", "QPushButton", "Прочитать все на закладке", false, false},
            {"TabSheet5", "Button33", "QPushButton", "Записать все на закладке", true, false},
            {"TabSheet5", "labelReplyDelay", "QLabel", "Задержка перед ответом мс", false, false},
            {"TabSheet5", "labelListNumber", "QLabel", "Номер прибора в\nсписке приборов", false, false},
            {"TabSheet5", "labelGapTitle", "QLabel", "Дополнительный допустимый временной зазор \nмежду байтами в  мс",
             false, false},
            {"TabSheet5", "labelGapProgram", "QLabel", "в компьюторе", false, false},
            {"TabSheet1", "CheckBox23", "QCheckBox", "1200", false, false},
            {"TabSheet1", "CheckBox29", "QCheckBox", "57600", false, false},
            {"TabSheet1", "CheckBox30", "QCheckBox", "115200", false, false},
            {"TabSheet1", "CheckBox31", "QCheckBox", "нет", false, false},
            {"TabSheet1", "CheckBox32", "QCheckBox", "нечетный", false, false},
            {"TabSheet1", "CheckBox33", "QCheckBox", "четный", false, false},
            {"TabSheet1", "ComboBox22", "QComboBox", "", false, false},
            {"TabSheet1", "ComboBox23", "QComboBox", "", false, false},
            {"TabSheet1", "ListBox1", "QListWidget", "", false, false},
            {"TabSheet1", "Panel38", "kve::ValuePanel", "", false, false},
            {"TabSheet1", "Button41", "QPushButton", "Начать поиск", false, false},
            {"TabSheet1", "Button42", "QPushButton", "Остановить поиск", false, false},
            {"TabSheet1", "groupSearchSpeeds", "QGroupBox", "Скорости для поиска", false, false},
            {"TabSheet1", "groupSearchAddresses", "QGroupBox", "Диапазон адресов для поиска", false, false},
            {"TabSheet9", "Panel39", "kve::ValuePanel", "Нет данных", false, false},
            {"TabSheet9", "Panel40", "kve::ValuePanel", "-", false, false},
            {"TabSheet9", "Button43", "QPushButton", "Прочитать", false, false},
            {"TabSheet9", "Button44", "QPushButton", "Переписать", false, false},
            {"TabSheet9", "labelReferenceChecksum", "QLabel", "Контрольная сумма для сравнения (храниться в приборе)",
             false, false},
            {"TabSheet10", "groupMetran", "QGroupBox",
             "Параметры используемые для совместимости с Метраном (носят справочный характер)", false, false},
            // Start-up shows the Metran values held: zeros until a profile is loaded.
            {"TabSheet10", "Edit92", "QLineEdit", "0", false, false},
            {"TabSheet10", "ComboBox24", "QComboBox", "", false, false},
            {"TabSheet10", "ComboBox25", "QComboBox", "", false, false},
            {"TabSheet10", "ComboBox26", "QComboBox", "", false, false},
            {"TabSheet10", "Edit93", "QLineEdit", "0.10", false, false}, // the new profile's accuracy
            {"TabSheet10", "Edit94", "QLineEdit", "0", false, false},
            {"TabSheet10", "Edit95", "QLineEdit", "Варнек 100МП4                   ", false, false},
            {"TabSheet10", "Button45", "QPushButton", "Прочитать", false, false},
            {"TabSheet10", "Button46", "QPushButton", "Записать", false, false},
            {"TabSheet8", "StringGrid1", "QTableWidget", "", false, false},
            {"TabSheet8", "Button47", "QPushButton", "Прочитать", false, false},
            {"TabSheet8", "Button48", "QPushButton", "Записать", false, false},
        };
        for (const Row& row : rows)
            QTest::newRow(row.name) << QString::fromLatin1(row.sheet) << QString::fromLatin1(row.name)
                                    << QString::fromLatin1(row.type) << QString::fromUtf8(row.caption) << row.hidden
                                    << row.readOnly;
    }
    // Checks one row: the control must exist exactly once in the whole window, sit on the named
    // sheet, have the exact class, caption and hidden flag, and, if it is a line edit, the
    // read-only flag.
    void controlsOfThePages()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, caption);
        QFETCH(bool, hidden);
        QFETCH(bool, readOnly);
        auto* page = m_form->findChild<QWidget*>(sheet);
        QVERIFY(page);
        // The search covers the whole window, not just the sheet, so the same name on another page
        // makes the count 2 and fails.
        const QList<QWidget*> found = m_form->findChildren<QWidget*>(name);
        QCOMPARE(found.size(), 1);
        QWidget* widget = found.first();
        // isAncestorOf accepts any depth, so a control inside a group box on the sheet passes.
        QVERIFY2(page->isAncestorOf(widget), qPrintable(name + " is not on " + sheet));
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), type);
        QCOMPARE(captionOf(widget), caption);
        QCOMPARE(widget->isHidden(), hidden);
        // The readOnly column is only consulted for line edits; for every other type its value is
        // ignored.
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            QCOMPARE(edit->isReadOnly(), readOnly);
    }

    // Names are how the handlers find their controls: none may be taken twice.
    void namesOnThePagesAreUnique()
    {
        // Gathers every offending name before failing, so one run reports all duplicates; a name
        // used twice is listed once for each widget that carries it.
        QStringList twice;
        for (int index : {4, 7, 8, 9, 10})
            for (QWidget* widget : m_form->ui().PageControl1->widget(index)->findChildren<QWidget*>()) {
                const QString name = widget->objectName();
                // Unnamed widgets and Qt's own internal children, whose names start with qt_, are
                // skipped; the count is taken over the whole window, so a clash with a control on
                // any other page is caught too.
                if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))
                    && m_form->findChildren<QWidget*>(name).size() != 1)
                    twice << name;
            }
        QVERIFY2(twice.isEmpty(), qPrintable("names used twice: " + twice.join(QLatin1Char(' '))));
    }

    // Each row checks one item of a list: the list's size, an index in it, the text at that index
    // and whether the box accepts typed text; for example the years run from index 0 to 25, so
    // index 25 is 2025 and index 11, shown at start-up, is 2011.
    void fixedLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("editable");
        struct Row
        {
            const char* what;
            const char* name;
            int count;
            int index;
            const char* entry;
            bool editable;
        };
        // Address entries are right-aligned to three characters, so 0 is "  0" and 17 is " 17";
        // the 248 items cover addresses 0 to 247.
        const Row rows[] = {
            {"link bar rates", "ComboBox2", 8, 7, "115200", false},
            {"device rates", "ComboBox14", 8, 0, "1200", false},
            {"days choice only", "ComboBox17", 31, 30, "31", false},
            {"months choice only", "ComboBox18", 12, 11, "12", false},
            {"years choice only", "ComboBox19", 26, 25, "2025", false},
            {"link address first", "ComboBox3", 248, 0, "  0", false},
            {"link address 17", "ComboBox3", 248, 17, " 17", false},
            {"link address last", "ComboBox3", 248, 247, "247", false},
            {"device address", "ComboBox15", 248, 100, "100", false},
            {"first address searched", "ComboBox22", 248, 9, "  9", false},
            {"last address searched", "ComboBox23", 248, 247, "247", false},
            {"units", "ComboBox7", 12, 4, "кгс/см2 (атм тех)", true},
            {"damping 5 s", "ComboBox8", 101, 5, "  5", true},
            {"damping 100 s", "ComboBox8", 101, 100, "100", true},
            {"ADC rate unknown", "ComboBox10", 16, 0, "?", true},
            {"ADC rate 60 Hz", "ComboBox10", 16, 8, "101 ms 90dB(60 Hz)", true},
            {"ADC rate last", "ComboBox10", 16, 15, "480 ms 74dB(50 Hz)", true},
            {"gain 1", "ComboBox11", 8, 7, "128", true},
            {"gain 2", "ComboBox12", 8, 3, "8", true},
            {"averaging", "ComboBox13", 8, 7, "8", true},
            {"byte order", "ComboBox16", 4, 1, "2 3 0 1", false},
            {"device gap", "ComboBox20", 4, 3, "100", true},
            {"PC gap", "ComboBox21", 4, 2, "50", true},
            {"oxygen", "ComboBox24", 2, 1, "Кислородное", true},
            {"climate", "ComboBox25", 5, 1, "УХЛ 3.1", true},
            {"application", "ComboBox26", 4, 0, "Общепромышленное", true},
            {"display digits", "ComboBox9", 4, 3, "3", true},
        };
        // The readable "what" is the row tag because one box, such as ComboBox3, appears in
        // several rows.
        for (const Row& row : rows)
            QTest::newRow(row.what) << QString::fromLatin1(row.name) << row.count << row.index
                                    << QString::fromUtf8(row.entry) << row.editable;
    }
    void fixedLists()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QString, entry);
        QFETCH(bool, editable);
        auto* box = m_form->findChild<QComboBox*>(name);
        QVERIFY2(box, qPrintable(name + " missing"));
        // This is a second fill after the start-up one; the selections checked below must survive
        // it, although fillChoiceList on its own leaves no current item.
        fill();
        QCOMPARE(box->count(), count);
        QCOMPARE(box->itemText(index), entry);
        QCOMPARE(box->isEditable(), editable);
        // An editable box must not add what the user types as a new item, so NoInsert keeps the
        // list at its fixed count.
        if (editable)
            QCOMPARE(box->insertPolicy(), QComboBox::NoInsert);
        // Selecting is the show routines' business; start-up shows a value in these.
        const QStringList adc = {QStringLiteral("ComboBox10"), QStringLiteral("ComboBox11"),
                                 QStringLiteral("ComboBox12"), QStringLiteral("ComboBox13")};
        if (adc.contains(name))
            return;
        // Expected current index and text per box after the fill; ComboBox20 and ComboBox21 expect
        // index -1 with text "0", meaning an editable box showing typed text with no item
        // selected.
        const QHash<QString, QPair<int, QString>> shownAtStartUp = {
            {QStringLiteral("ComboBox14"), {4, QStringLiteral("19200")}},
            {QStringLiteral("ComboBox15"), {1, QStringLiteral("  1")}},
            {QStringLiteral("ComboBox16"), {0, QStringLiteral("0 1 2 3")}},
            {QStringLiteral("ComboBox17"), {14, QStringLiteral("15")}},
            {QStringLiteral("ComboBox18"), {5, QStringLiteral("6")}},
            {QStringLiteral("ComboBox19"), {11, QStringLiteral("2011")}},
            {QStringLiteral("ComboBox20"), {-1, QStringLiteral("0")}},
            {QStringLiteral("ComboBox21"), {-1, QStringLiteral("0")}},
            {QStringLiteral("ComboBox22"), {1, QStringLiteral("  1")}},
            {QStringLiteral("ComboBox23"), {3, QStringLiteral("  3")}},
            {QStringLiteral("ComboBox24"), {0, QStringLiteral("Обычное")}},
            {QStringLiteral("ComboBox25"), {0, QStringLiteral("У2")}},
            {QStringLiteral("ComboBox26"), {0, QStringLiteral("Общепромышленное")}},
        };
        // Boxes absent from the table, such as ComboBox2 and ComboBox3, must end with no current
        // item and empty text.
        const QPair<int, QString> shown = shownAtStartUp.value(name, {-1, QString()});
        QCOMPARE(box->currentIndex(), shown.first);
        QCOMPARE(box->currentText(), shown.second);
    }

    void aListIsEmptiedBeforeItIsFilled()
    {
        // For both entry kinds the left-over item and its selection must be gone, nothing is
        // selected afterwards even in an editable box, and editability follows the entry kind.
        for (const ListEntry entry : {ListEntry::Choice, ListEntry::ChoiceOrTyped}) {
            QComboBox box;
            box.addItem(QStringLiteral("left over"));
            box.setCurrentIndex(0);
            fillChoiceList(box, {QStringLiteral("1"), QStringLiteral("2")}, entry);
            QCOMPARE(box.count(), 2);
            QCOMPARE(box.itemText(0), QStringLiteral("1"));
            QCOMPARE(box.currentIndex(), -1);
            QCOMPARE(box.currentText(), QString());
            QCOMPARE(box.isEditable(), entry == ListEntry::ChoiceOrTyped);
        }
        // The link bar's lists are filled again by the window's routine.
        m_form->ui().ComboBox3->addItem(QStringLiteral("left over"));
        fill();
        // 248 rather than 249 shows that the left-over item was removed before the addresses went
        // in.
        QCOMPARE(m_form->ui().ComboBox3->count(), 248);
    }

    void latinAndCyrillicLetters()
    {
        fill();
        auto* application = control<QComboBox>("ComboBox26");
        QVERIFY(application);
        QCOMPARE(codePoints(application->itemText(1)), (QList<uint>{0x45, 0x78}));   // Latin E, x
        QCOMPARE(codePoints(application->itemText(2)), (QList<uint>{0x42, 0x43D}));  // Latin B, Cyrillic н
        QCOMPARE(codePoints(application->itemText(3)), (QList<uint>{0x410, 0x421})); // Cyrillic А, С
        auto* climate = control<QComboBox>("ComboBox25");
        QVERIFY(climate);
        QCOMPARE(codePoints(climate->itemText(0)), (QList<uint>{0x423, 0x32})); // Cyrillic У, digit 2
    }

    void designListsAndSensorFields()
    {
        const char* fields[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
        for (const char* name : fields) {
            auto* edit = control<QLineEdit>(name);
            QVERIFY2(edit, name);
            // The five sensor fields get text first, so the fill can be seen clearing them.
            edit->setText(QStringLiteral("12.5"));
        }
        // The three lists go, by position, to ComboBox4, ComboBox5 and ComboBox6, as the checks
        // below show; each box's count follows the list it was given, here 3 and 1.
        fill({{QStringLiteral("ДА"), QStringLiteral("ДИ"), QStringLiteral("ДД")},
              {QStringLiteral("0.1"), QStringLiteral("6000")},
              {QStringLiteral("кПа")}});
        for (const char* name : fields)
            QCOMPARE(control<QLineEdit>(name)->text(), QString());
        QCOMPARE(control<QComboBox>("ComboBox4")->count(), 3);
        QCOMPARE(control<QComboBox>("ComboBox4")->itemText(2), QStringLiteral("ДД"));
        QCOMPARE(control<QComboBox>("ComboBox5")->itemText(1), QStringLiteral("6000"));
        QCOMPARE(control<QComboBox>("ComboBox6")->count(), 1);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("VELT КВЕ 20 MB/ VR100   0.0.19"));
    }

    void userRegisterGrid()
    {
        fill();
        auto* grid = control<QTableWidget>("StringGrid1");
        QVERIFY(grid);
        // Nine rows, one title row and eight registers, in two columns: labels on the left, values
        // on the right.
        QCOMPARE(grid->rowCount(), 9);
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Регистр"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Значение"));
        // Row r holds the label rows[r - 1], so row 1 is 0xFFF8 and row 8 is 0xFFFF.
        const char* rows[] = {"0xFFF8", "0xFFF9", "0xFFFA", "0xFFFB", "0xFFFC", "0xFFFD", "0xFFFE", "0xFFFF"};
        for (int row = 1; row <= 8; ++row) {
            QCOMPARE(grid->item(row, 0)->text(), QString::fromLatin1(rows[row - 1]));
            QCOMPARE(grid->item(row, 1)->text(), QStringLiteral("   0")); // the registers held, shown at start-up
            // Only the value column may be edited; the label column can be neither edited nor
            // selected.
            QVERIFY(grid->item(row, 1)->flags() & Qt::ItemIsEditable);
            QVERIFY(!(grid->item(row, 0)->flags() & (Qt::ItemIsEditable | Qt::ItemIsSelectable)));
        }
        // The titles are read whole, not cut short in their 100-pixel columns.
        for (QTableWidgetItem* title : {grid->item(0, 0), grid->item(0, 1), grid->item(8, 0)})
            QVERIFY2(QFontMetrics(title->font()).horizontalAdvance(title->text()) < 100, qPrintable(title->text()));
        // With 100-pixel columns and 40-pixel rows the grid needs 2 × 100 = 200 by 9 × 40 = 360
        // pixels, the viewport minimums checked below, so it shows whole without scrolling.
        for (int column = 0; column < 2; ++column)
            QCOMPARE(grid->columnWidth(column), 100);
        for (int row = 0; row < 9; ++row)
            QCOMPARE(grid->rowHeight(row), 40);

        // The window is shown at 1280x800 with the grid's page current, and the test waits for
        // exposure so that the layout and scroll bars have settled before they are measured.
        m_form->resize(1280, 800);
        m_form->show();
        m_form->ui().PageControl1->setCurrentWidget(m_form->findChild<QWidget*>(QStringLiteral("TabSheet8")));
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QVERIFY(grid->isVisible());
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
        QVERIFY(!grid->verticalScrollBar()->isVisible());
        // A maximum of 0 shows there is nothing to scroll, whatever the bar's visibility policy.
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(grid->verticalScrollBar()->maximum(), 0);
        QVERIFY(grid->viewport()->width() >= 200);
        QVERIFY(grid->viewport()->height() >= 360);

        // The grid's hint shows over its cells too, which have none of their own.
        const QPoint inCell(150, 100);
        // The point (150, 100) is in viewport coordinates: column 1 covers pixels 100 to 199 and
        // row 2 covers 80 to 119, so it falls on a value cell rather than a title.
        QHelpEvent help(QEvent::ToolTip, inCell, grid->viewport()->mapToGlobal(inCell));
        QApplication::sendEvent(grid->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Значения пользовательских регистров в HEX виде."));
    }

    void hints()
    {
        fill();
        // Returns a "<missing name>" text for an absent control, so the comparison fails with a
        // readable value instead of dereferencing null.
        auto hintOf = [this](const char* name) {
            QWidget* widget = control(name);
            return widget ? widget->toolTip() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
        };
        QCOMPARE(hintOf("ComboBox22"), QStringLiteral("Начальный адрес поиска"));
        // ComboBox6 and Edit20 carry no hint; the hint texts elsewhere are compared exactly,
        // leading and trailing spaces included.
        QCOMPARE(hintOf("ComboBox6"), QString());
        QCOMPARE(hintOf("ComboBox8"), QStringLiteral(" Время установления 90% уровня от величины скачка в сек"));
        QCOMPARE(hintOf("Button2"), QStringLiteral("Включить мигание светодиода в модуле "));
        QCOMPARE(hintOf("Edit15"),
                 QStringLiteral(
                     "Пользовательское масштабирование значения измерения.  Не более 2% от диапазона измерения."));
        QCOMPARE(hintOf("Edit86"), QStringLiteral("Дополнительная задержка прибора в мс перед ответом"));
        QCOMPARE(hintOf("Edit20"), QString());
        QCOMPARE(hintOf("StringGrid1"), QStringLiteral("Значения пользовательских регистров в HEX виде."));
    }

    void hintTableCoversTheWindowExactly()
    {
        // The table size is fixed at 194 entries, so adding or removing a hint must change this
        // count.
        QCOMPARE(hintTable().size(), size_t(194));
        QSet<QString> names;
        QStringList missing;
        for (const Hint& hint : hintTable()) {
            const QString name = QString::fromLatin1(hint.objectName);
            QVERIFY2(!names.contains(name), qPrintable("twice in the table: " + name));
            names.insert(name);
            // Each table name must match exactly one widget of the window; absent or repeated
            // names are collected and reported together.
            if (m_form->findChildren<QWidget*>(name).size() != 1)
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("not in the window exactly once: " + missing.join(QLatin1Char(' '))));

        // The window fills its hints at start-up; a second fill changes
        // nothing. Exactly the controls of the table carry a hint.
        fill();
        QStringList wrong;
        // Every widget in the window is checked, unnamed ones included: a widget expects an empty
        // hint unless its name is in the table.
        for (QWidget* widget : m_form->findChildren<QWidget*>()) {
            const QString name = widget->objectName();
            QString expected;
            // A linear scan per widget; the uniqueness check above ensures at most one entry
            // matches.
            for (const Hint& hint : hintTable())
                if (name == QLatin1String(hint.objectName))
                    expected = QString::fromUtf8(hint.text);
            if (widget->toolTip() != expected)
                wrong << name;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable("unexpected hint on: " + wrong.join(QLatin1Char(' '))));
    }

    void pagesFitTheSmallestWindow()
    {
        fill();
        QTabWidget* pages = m_form->ui().PageControl1;
        // Checks the minimum size hint of each sheet in turn; a failure message gives the sheet
        // and its need, such as "TabSheet8 needs 1300x620".
        for (int index : {4, 7, 8, 9, 10}) {
            QWidget* sheet = pages->widget(index);
            const QSize needed = sheet->minimumSizeHint();
            QVERIFY2(needed.width() <= 1240 && needed.height() <= 600, qPrintable(QStringLiteral("%1 needs %2x%3")
                                                                                      .arg(sheet->objectName())
                                                                                      .arg(needed.width())
                                                                                      .arg(needed.height())));
        }
    }
};

// QTEST_MAIN provides main() with an application object; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(PagesBTest)
#include "test_pages_b.moc"
