// SPDX-License-Identifier: MIT
// The three small device pages on their own, over a fake device: the code
// checksum and its reference, the Metran-compatibility parameters, and the
// user-register grid with its keys, row marks and drawing.
#include "pages/integrity_page.h"
#include "pages/metran_page.h"
#include "pages/user_registers_page.h"
#include "support/page_rig.h"
#include "ui_integrity_page.h"
#include "ui_metran_page.h"
#include "ui_user_registers_page.h"
#include "view/profile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace kve;
using namespace kve::test;

namespace {

// Types text into a widget a character at a time, as a keyboard in any layout
// would: each key event carries its character (QTest's own clicks take Latin-1
// only).
void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Read, unlock, write the checksum as the reference, lock.
const test::Events kStoreReference = test::Events{"R 1150x2"} + kUnlock
                                     + test::Events{"w100", "W 1151x1 1A2B | Записать pgmcsacnt1.", "w300"} + kLock;

} // namespace

class DevicePagesTest : public QObject, PageRig
{
    Q_OBJECT
private:
    std::unique_ptr<IntegrityPage> m_integrity;
    std::unique_ptr<MetranPage> m_metran;
    std::unique_ptr<UserRegistersPage> m_registers;

    Ui::IntegrityPage& integrity() { return m_integrity->ui(); }
    Ui::MetranPage& metran() { return m_metran->ui(); }
    QTableWidget& grid() { return *m_registers->ui().StringGrid1; }

    QString cell(int row) { return grid().item(row, 1)->text(); }
    // Opens the editor of a value cell, as a double click would.
    QLineEdit* edit(int row)
    {
        grid().setCurrentCell(row, 1);
        grid().editItem(grid().item(row, 1));
        return qobject_cast<QLineEdit*>(grid().indexWidget(grid().model()->index(row, 1)));
    }
    QColor drawnColour(int row, int column)
    {
        const QRect rect = grid().visualItemRect(grid().item(row, column));
        return grid().viewport()->grab().toImage().pixelColor(rect.topLeft() + QPoint(4, 4));
    }

private Q_SLOTS:
    void init()
    {
        startRig();
        m_poll.active = false;
        m_integrity = std::make_unique<IntegrityPage>(*m_services, m_poll, nullptr);
        m_metran = std::make_unique<MetranPage>(*m_services, m_poll, nullptr);
        m_registers = std::make_unique<UserRegistersPage>(*m_services, m_poll, nullptr);
        m_bus->set(1150, {0x1A2B, 0x0C0D});
    }

    void cleanup()
    {
        m_integrity.reset();
        m_metran.reset();
        m_registers.reset();
        stopRig();
    }

    // Code integrity

    void checksumRead()
    {
        QCOMPARE(integrity().Panel39->text(), QStringLiteral("Нет данных"));
        QCOMPARE(integrity().Panel40->text(), QStringLiteral("-"));
        integrity().Button43->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral(
                              "Контрольная сумма программной памяти и значение для сравнения прочитаны из прибора.")});
        QCOMPARE(m_bus->events, (test::Events{"R 1150x2"}));
        QCOMPARE(integrity().Panel39->text(), QStringLiteral("1A2B"));
        QCOMPARE(integrity().Panel40->text(), QStringLiteral("0C0D"));

        nextOutcome(0, kSilentDevice);
        m_bus->set(1150, {0x1111, 0x2222});
        m_dialogs.shown.clear();
        integrity().Button43->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
        QCOMPARE(integrity().Panel39->text(), QStringLiteral("1A2B"));
    }

    void checksumStoredAsReferenceWithoutIdentityCheck()
    {
        integrity().Button44->click();
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Подтвердите действие"));
        QCOMPARE(m_dialogs.shown.first().text,
                 QStringLiteral(
                     "Контрольная сумма прочитается из прибора будет записана в него, как значение для сравнения."));
        QCOMPARE(
            m_dialogs.shown.last().text,
            QStringLiteral("Контрольная сумма прочитанная из прибора записана в него как значение для сравнения."));
        QCOMPARE(m_dialogs.shown.last().title, QStringLiteral("Результат операции"));
        QCOMPARE(m_bus->events, kStoreReference);
        QCOMPARE(integrity().Panel39->text(), QStringLiteral("1A2B"));
        QCOMPARE(integrity().Panel40->text(), QStringLiteral("1A2B"));
    }

    void checksumReferenceOutcomes()
    {
        // No: nothing is sent.
        m_dialogs.answers = {false};
        integrity().Button44->click();
        QCOMPARE(m_bus->events, test::Events{});

        // A write the device confirmed on a second attempt is written: the
        // success box, and the device locked again.
        nextOutcome(3, {0x8000, 0});
        integrity().Button44->click();
        QCOMPARE(
            boxes().last(),
            QStringLiteral("Контрольная сумма прочитанная из прибора записана в него как значение для сравнения."));
        QCOMPARE(m_bus->events, kStoreReference);

        // Refused: locked again, then reported; the mirror keeps the old reference.
        m_dialogs.shown.clear();
        m_params.pgmcsacnt1 = 0;
        nextOutcome(3, {0x0010, 3});
        size_t from = m_bus->events.size();
        integrity().Button44->click();
        QCOMPARE(boxes().last(), QStringLiteral("Величина данных превышает допустимое значение."));
        QCOMPARE(test::Events(m_bus->events.begin() + long(from), m_bus->events.end()),
                 (test::Events{"R 1150x2"} + kUnlock + test::Events{"w100", "W 1151x1 1A2B | Записать pgmcsacnt1."}
                  + kLock));
        QCOMPARE(integrity().Panel40->text(), QStringLiteral("0C0D"));

        // A failed read sends nothing more.
        m_dialogs.shown.clear();
        nextOutcome(0, kSilentDevice);
        from = m_bus->events.size();
        integrity().Button44->click();
        QCOMPARE(boxes().last(), QStringLiteral("Ответа не было."));
        QCOMPARE(test::Events(m_bus->events.begin() + long(from), m_bus->events.end()), test::Events{"R 1150x2"});
    }

    void checksumPanelsFitTheirText()
    {
        m_integrity->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_integrity.get()));
        for (QLabel* panel : {integrity().Panel39, integrity().Panel40})
            QVERIFY2(panel->contentsRect().height() >= panel->fontMetrics().height() + 4,
                     qPrintable(QString::number(panel->height())));
    }

    // Metran compatibility

    void metranReadShowsTheFields()
    {
        QVERIFY(m_marks.metranUnread);
        m_bus->set(1546, {4660, 1, 7, 3, 28, 127, 0xC0C1, 0xC220, 0x4142, 0});
        metran().Button45->click();
        QCOMPARE(boxes(),
                 QStringList{QStringLiteral("Чтение дополнительных параметров закладки успешно осуществлено.")});
        QCOMPARE(m_bus->events, (test::Events{"r100", "R 1546x22"}));
        QVERIFY(!m_marks.metranUnread);
        QCOMPARE(metran().Edit92->text(), QStringLiteral("4660"));
        QCOMPARE(metran().ComboBox24->currentText(), QStringLiteral("Кислородное"));
        QCOMPARE(metran().ComboBox25->currentIndex(), 0); // 7 is beyond the list
        QCOMPARE(metran().ComboBox26->currentText(), QStringLiteral("АС"));
        QCOMPARE(metran().Edit93->text(), QStringLiteral("0.28"));
        QCOMPARE(metran().Edit94->text(), QStringLiteral("127"));
        QCOMPARE(metran().Edit95->text(), QStringLiteral("АБВ AB"));
        QVERIFY(m_metran->findChild<QWidget*>(QStringLiteral("Panel47"))->isHidden());

        m_bus->set(1546, {1});
        nextOutcome(0, kSilentDevice);
        m_dialogs.shown.clear();
        metran().Button45->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
        QCOMPARE(metran().Edit92->text(), QStringLiteral("4660"));
        QVERIFY(m_metran->findChild<QWidget*>(QStringLiteral("Panel47"))->isHidden());
    }

    void metranWriteSendsTheGatheredFields()
    {
        m_marks.configReadMark = false;
        metran().Edit92->setText(QStringLiteral("3"));
        metran().ComboBox24->setCurrentIndex(1);
        metran().ComboBox25->setCurrentIndex(4);
        metran().ComboBox26->setCurrentIndex(2);
        metran().Edit93->setText(QStringLiteral("0.29"));
        metran().Edit94->setText(QStringLiteral("200"));
        metran().Edit95->setText(QStringLiteral("АБВ"));
        metran().Button46->click();
        // What the values will become is said before anything is asked.
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Код материала вне диапазона от 0 до 127 будет записан как 127."),
                                       QStringLiteral("Данные настроек еще ни разу не считывались, продолжить?"),
                                       QStringLiteral("Данные будут переписаны?."),
                                       QStringLiteral("Запись параметров успешно осуществлена.")}));
        // Neither the identity check nor the unlock: the parameters are descriptive.
        // The accuracy goes out as shown: 0.29 is 29 (0x1D).
        QCOMPARE(
            m_bus->events,
            (test::Events{"w100",
                          "W 1546x22 0003 0001 0004 0002 001D 007F C0C1 C220 2020 2020 2020 2020 2020 2020 "
                          "2020 2020 2020 2020 2020 2020 2020 2020 | Запись msenstype, mox, mcl, mdest, mprecis, mmat.",
                          "w300"}));
        QVERIFY(!m_marks.metranUnread);
        QVERIFY(m_marks.configReadMark);

        // The never-read question is asked no more.
        m_dialogs.shown.clear();
        metran().Edit93->setText(QStringLiteral("3"));
        metran().Edit94->setText(QStringLiteral("-1"));
        metran().Button46->click();
        QCOMPARE(boxes().mid(0, 2),
                 (QStringList{QStringLiteral("Точность вне диапазона от 0 до 2.55 % будет записана как 2.55 %.\n"
                                             "Код материала вне диапазона от 0 до 127 будет записан как 127."),
                              QStringLiteral("Данные будут переписаны?.")}));
        QCOMPARE(m_params.mprecis, 255);
        QCOMPARE(m_params.mmat, 127);
    }

    void metranWriteRefusesWhatIsNotAValue()
    {
        m_marks.metranUnread = false;
        m_params.mprecis = 25;
        m_metran->ShowMetranParams();
        const DeviceParams before = m_params;
        struct Row
        {
            const char* what;
            QLineEdit* field;
            QString text;
            QString message;
        };
        const Row rows[] = {
            {"sensor type beyond 16 bits", metran().Edit92, QStringLiteral("70000"),
             QStringLiteral("Исполнение по типу сенсора не получается представить целым числом от 0 до 65535.")},
            {"accuracy with a letter", metran().Edit93, QStringLiteral("2.5x"),
             QStringLiteral("Точность не удается представить числом. Проверьте поле ввода.")},
            {"material pasted with a point", metran().Edit94, QStringLiteral("1.5"),
             QStringLiteral("Код материала не получается представить целым числом.")},
        };
        for (const Row& row : rows) {
            m_metran->ShowMetranParams();
            row.field->setText(row.text);
            m_dialogs.shown.clear();
            metran().Button46->click();
            QVERIFY2(boxes() == QStringList{row.message}, row.what);
            QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Ошибка ввода"));
            QCOMPARE(transactions(), 0);
            QCOMPARE(m_params.mprecis, before.mprecis);
            QVERIFY(!m_marks.configReadMark);
        }
    }

    void metranWriteAnsweredNo()
    {
        m_metran->ShowMetranParams();
        // No to the never-read question: nothing sent, and it is asked again.
        m_dialogs.answers = {false};
        metran().Button46->click();
        QCOMPARE(transactions(), 0);
        QVERIFY(m_marks.metranUnread);
        // No to the second question: nothing sent, the mark stays.
        m_dialogs.answers = {true, false};
        metran().Button46->click();
        QCOMPARE(transactions(), 0);
        QVERIFY(m_marks.metranUnread);
        QCOMPARE(boxes().size(), 3);

        // A failed write is reported, and the busy panel is gone.
        m_dialogs.shown.clear();
        nextOutcome(0, {0x0010, 4});
        metran().Button46->click();
        QCOMPARE(boxes().last(), QStringLiteral("Ошибка в работе адресуемого устройства."));
        QVERIFY(m_metran->findChild<QWidget*>(QStringLiteral("Panel47"))->isHidden());
    }

    void metranShownAtStartAndGatheredAtShutDown()
    {
        m_params.msenstype = 9;
        m_params.mox = 1;
        m_params.mprecis = 25;
        m_params.mmat = 1;
        m_params.mdat.fill(0x4141);
        m_metran->ShowMetranParams();
        QCOMPARE(metran().Edit93->text(), QStringLiteral("0.25"));
        QCOMPARE(metran().Edit95->text(), QString(32, QLatin1Char('A')));
        // The field holds no more than the device keeps.
        metran().Edit95->setText(QString(40, QLatin1Char('B')));
        QCOMPARE(metran().Edit95->text().size(), 32);
        metran().Edit94->setText(QStringLiteral("abc"));
        m_metran->GatherMetranParams();
        QCOMPARE(m_params.msenstype, 9);
        QCOMPARE(m_params.mox, 1);
        QCOMPARE(m_params.mprecis, 25);
        QCOMPARE(m_params.mmat, 0);
        QCOMPARE(m_params.mdat[15], 0x4242);
        QCOMPARE(transactions(), 0);
    }

    // User registers

    void userRegistersReadShowsHexCells()
    {
        m_bus->set(65528, {0x001F, 0x1234, 0, 0xFFFF, 0xABCD, 1, 2, 3});
        m_registers->ui().Button47->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Чтение пользовательских регистров успешно осуществлено.")});
        QCOMPARE(m_bus->events, (test::Events{"r100", "R 65528x8", "r100"}));
        const char* shown[] = {"  1F", "1234", "   0", "FFFF", "ABCD", "   1", "   2", "   3"};
        for (int row = 1; row <= 8; ++row)
            QCOMPARE(cell(row), QString::fromLatin1(shown[row - 1]));
        QVERIFY(m_registers->findChild<QWidget*>(QStringLiteral("Panel48"))->isHidden());

        m_bus->set(65528, {0x7777});
        nextOutcome(0, kSilentDevice);
        m_dialogs.shown.clear();
        m_registers->ui().Button47->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
        QCOMPARE(cell(1), QStringLiteral("  1F"));
    }

    void typedKeysBecomeHexDigitsAndMarkTheRow()
    {
        m_registers->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_registers.get()));
        QLineEdit* editor = edit(2);
        QVERIFY(editor);
        typeText(editor, QStringLiteral("ф"));
        QCOMPARE(editor->text(), QStringLiteral("A"));
        QCOMPARE(cell(2), QStringLiteral("A")); // the cell follows as it is typed
        QVERIFY(m_registers->rowMarked(2));
        QVERIFY(!m_registers->rowMarked(3));
        typeText(editor, QStringLiteral("иGсв ж-"));
        QCOMPARE(cell(2), QStringLiteral("ABCD"));
        // A fifth digit is refused, but the row counts as typed into.
        typeText(editor, QStringLiteral("5"));
        QCOMPARE(cell(2), QStringLiteral("ABCD"));
        QTest::keyClick(editor, Qt::Key_Backspace);
        typeText(editor, QStringLiteral("у"));
        QCOMPARE(cell(2), QStringLiteral("ABCE"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(cell(2), QStringLiteral("ABCE"));

        // A refused key alone marks nothing; typing on the grid opens the cell.
        QLineEdit* other = edit(5);
        typeText(other, QStringLiteral("G"));
        QVERIFY(!m_registers->rowMarked(5));
        QTest::keyClick(other, Qt::Key_Escape);
        grid().setCurrentCell(6, 1);
        grid().setFocus();
        typeText(&grid(), QStringLiteral("а"));
        QTRY_COMPARE(cell(6), QStringLiteral("F"));
        QVERIFY(m_registers->rowMarked(6));

        // The marked rows are drawn aqua, the others white, the titles in the button face.
        // A loaded settings profile leaves no row marked.
        m_registers->showProfile(ProfileValues{});
        QVERIFY(!m_registers->rowMarked(6));
        QLineEdit* third = edit(3);
        typeText(third, QStringLiteral("1"));
        QTest::keyClick(third, Qt::Key_Return);
        QCOMPARE(drawnColour(3, 1), kAqua);
        QCOMPARE(drawnColour(4, 1), kWhite);
        QCOMPARE(drawnColour(0, 1), colours::buttonFace());
        QCOMPARE(drawnColour(3, 0), colours::buttonFace());
    }

    // An opened cell has its whole text selected, and what is typed replaces
    // the selection: a cell showing "   0" takes a new value without being
    // emptied first. Only what stays beside the selection counts against the
    // four digits.
    void openedCellIsOvertyped()
    {
        m_params.USR_REG_HOLD = {0, 0, 0, 0x1234, 0, 0, 0, 0};
        m_registers->ShowUserRegisters();
        m_registers->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_registers.get()));

        const QPoint centre = grid().visualItemRect(grid().item(2, 1)).center();
        // The first click of a double click chooses the cell, as a mouse's does.
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        auto* editor = qobject_cast<QLineEdit*>(grid().indexWidget(grid().model()->index(2, 1)));
        QVERIFY(editor);
        QCOMPARE(editor->selectedText(), QStringLiteral("   0"));
        typeText(editor, QStringLiteral("5"));
        QCOMPARE(cell(2), QStringLiteral("5"));
        QVERIFY(m_registers->rowMarked(2));
        typeText(editor, QStringLiteral("фи9"));
        QCOMPARE(cell(2), QStringLiteral("5AB9"));
        typeText(editor, QStringLiteral("1")); // nothing selected now: the cell is full
        QCOMPARE(cell(2), QStringLiteral("5AB9"));
        QTest::keyClick(editor, Qt::Key_Return);

        // Typing on the grid opens the cell and the key replaces its text,
        // a Cyrillic key included.
        grid().setCurrentCell(3, 1);
        grid().setFocus();
        typeText(&grid(), QStringLiteral("с"));
        QTRY_COMPARE(cell(3), QStringLiteral("C"));
        auto* typedInto = qobject_cast<QLineEdit*>(grid().indexWidget(grid().model()->index(3, 1)));
        QVERIFY(typedInto);
        QTest::keyClick(typedInto, Qt::Key_Return);

        // Half of a full cell selected: the key takes the selected half's place.
        QLineEdit* full = edit(4);
        QCOMPARE(full->selectedText(), QStringLiteral("1234"));
        full->setSelection(2, 2);
        typeText(full, QStringLiteral("в"));
        QCOMPARE(cell(4), QStringLiteral("12D"));
    }

    void onlyValueCellsAreChosen()
    {
        grid().setCurrentCell(4, 0);
        QCOMPARE(grid().currentRow(), 4);
        QCOMPARE(grid().currentColumn(), 1);
        grid().setCurrentCell(0, 1);
        QCOMPARE(grid().currentRow(), 1);
        QCOMPARE(grid().currentColumn(), 1);
    }

    void userRegistersWriteSendsTheCells()
    {
        m_registers->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_registers.get()));
        for (int row = 1; row <= 7; ++row)
            grid().item(row, 1)->setText(QStringLiteral("    "));
        grid().item(1, 1)->setText(QStringLiteral("1234"));
        grid().item(3, 1)->setText(QStringLiteral("  1f"));
        // A cell still being edited counts with what it shows.
        QLineEdit* editor = edit(8);
        typeText(editor, QStringLiteral("в0"));
        QVERIFY(m_registers->rowMarked(8));
        m_registers->ui().Button48->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Запись пользовательских регистров успешно осуществлено.")});
        QCOMPARE(m_bus->events,
                 (test::Events{"W 65528x8 1234 0000 001F 0000 0000 0000 0000 00D0 | Записать USR_REG_HOLD.", "w300",
                               "events"}));
        QCOMPARE(cell(1), QStringLiteral("1234"));
        QCOMPARE(cell(2), QStringLiteral("   0"));
        QCOMPARE(cell(3), QStringLiteral("  1F"));
        QCOMPARE(cell(8), QStringLiteral("  D0"));
        QVERIFY(!m_registers->rowMarked(8));

        // A cell that holds no value (pasted) stops the write before anything
        // is sent, the grid and its marks as they were.
        m_dialogs.shown.clear();
        const int sent = transactions();
        grid().item(2, 1)->setText(QStringLiteral("zz"));
        typeText(edit(3), QStringLiteral("1"));
        m_registers->ui().Button48->click();
        QCOMPARE(boxes(),
                 QStringList{QStringLiteral("Значение регистра 0xFFF9 не удается представить шестнадцатеричным "
                                            "числом от 0 до FFFF. Проверьте поле ввода.")});
        QCOMPARE(transactions(), sent);
        QCOMPARE(cell(2), QStringLiteral("zz"));
        QVERIFY(m_registers->rowMarked(3));

        // A refused write is reported; the grid shows what was to be sent.
        m_dialogs.shown.clear();
        grid().item(2, 1)->setText(QString());
        nextOutcome(0, {0x0010, 2});
        m_registers->ui().Button48->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Адрес данных выходит за допустимые границы.")});
        QCOMPARE(cell(2), QStringLiteral("   0"));
        QVERIFY(m_registers->findChild<QWidget*>(QStringLiteral("Panel48"))->isHidden());
    }

    void userRegistersShownAtStartAndGatheredAtShutDown()
    {
        m_params.USR_REG_HOLD = {1, 2, 3, 4, 5, 6, 7, 0xBEEF};
        m_registers->ShowUserRegisters();
        QCOMPARE(cell(8), QStringLiteral("BEEF"));
        grid().item(1, 1)->setText(QStringLiteral("12345"));
        grid().item(2, 1)->setText(QStringLiteral(" ab "));
        m_registers->GatherUserRegisters();
        QCOMPARE(m_params.USR_REG_HOLD[0], 0); // what a write refuses is no number, not its low 16 bits
        QCOMPARE(m_params.USR_REG_HOLD[1], 0xAB);
        QCOMPARE(m_params.USR_REG_HOLD[7], 0xBEEF);
        QCOMPARE(transactions(), 0);
    }
};

QTEST_MAIN(DevicePagesTest)
#include "device_pages_test.moc"
