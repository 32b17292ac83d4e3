// SPDX-License-Identifier: MIT
#include "app/busy_cursor.h"
#include "app/command_line.h"
#include "app/form1.h"
#include "pages/busy_panel.h"
#include "pages/measurement_page.h"
#include "support/scripted_dialogs.h"
#include "support/working_folder.h"
#include "ui_form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace kve;

static QByteArray readAll(const char* name)
{
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every test starts the window in an empty working directory of its own.
class Form1Test : public QObject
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

    void pagesAndCaption()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.pages().buildAll();
        QTabWidget* pages = form.ui().PageControl1;
        const char* names[] = {"TabSheet11", "TabSheet2",        "TabSheet3",    "TabSheet4", "TabSheet5",
                               "TabSheet6",  "TabSheet7",        "TabSheet1",    "TabSheet9", "TabSheet10",
                               "TabSheet8",  "TabSheetLinePoll", "TabSheetCheck"};
        const bool visible[] = {true, true, false, false, true, false, false, true, false, false, true, true, true};
        QCOMPARE(pages->count(), 13);
        for (int i = 0; i < 13; ++i) {
            QCOMPARE(pages->widget(i)->objectName(), QString::fromLatin1(names[i]));
            QCOMPARE(pages->isTabVisible(i), visible[i]);
        }
        QCOMPARE(form.windowTitle(), QStringLiteral("VELT КВЕ 20 MB/ VR100   0.0.19"));
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
    }

    void profileAndItsFilesInAnEmptyFolder()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            form.pages().buildAll();
            QCOMPARE(form.ui().PageControl1->currentIndex(), int(kPageMeasurement));
            auto* types = form.findChild<QComboBox*>(QStringLiteral("ComboBox4"));
            auto* pressures = form.findChild<QComboBox*>(QStringLiteral("ComboBox5"));
            auto* units = form.findChild<QComboBox*>(QStringLiteral("ComboBox6"));
            QCOMPARE(types->count(), 134);
            QCOMPARE(pressures->count(), 28);
            QCOMPARE(pressures->itemText(0), QStringLiteral("0.1"));
            QCOMPARE(pressures->itemText(27), QStringLiteral("6000"));
            QCOMPARE(units->count(), 2);
            form.close();
        }
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        for (const char* name :
             {"recent.prf", "konstr_type.dat", "poly_res.pol", "corr.txt", "250_kpa_maket.pol", "dev.dat", "to.dat"})
            QVERIFY2(QFile::exists(QString::fromLatin1(name)), name);
        QFile profile(QStringLiteral("recent.prf"));
        QVERIFY(profile.open(QIODevice::ReadOnly));
        const QByteArray text = profile.readAll();
        QVERIFY(text.contains("\r\nADCMAX=F00000\r\nADCMIN=FFFFFF\r\n"));
        // The sections the first load appends, after the created ones.
        qsizetype at = text.indexOf("[NEW_DAT]");
        for (const char* section : {"[IZM]", "[NEW_COMM]", "[IND]", "[MTR]", "[USR_REG_HOLD]"}) {
            const qsizetype next = text.indexOf(section);
            QVERIFY2(next > at, section);
            at = next;
        }
    }

    // A profile saved from the menu, every page changed, loaded back from
    // the menu: the window shows the loaded values everywhere, so the
    // shut-down writes nothing of the changes back.
    void menuProfileRoundTrip()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            form.pages().buildAll();
            dialogs.fileNames = {QDir::current().filePath(QStringLiteral("saved"))};
            form.ui().N3->trigger();
            QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
            QVERIFY(QFile::exists(QStringLiteral("saved.prf")));
            QCOMPARE(dialogs.fileFilters, QStringList{ProfileFileFilter()});

            // Change what every page carries.
            const auto edit = [&](const char* name, const QString& text) {
                auto* field = form.findChild<QLineEdit*>(QString::fromLatin1(name));
                QVERIFY2(field, name);
                field->setText(text);
            };
            edit("Edit19", QStringLiteral("7.5"));                                       // polynomial A0
            edit("Edit92", QStringLiteral("9"));                                         // Metran sensor type
            edit("Edit8", QStringLiteral("другой"));                                     // user text
            edit("Edit17", QStringLiteral("ABC"));                                       // ADC lower code
            form.findChild<QComboBox*>(QStringLiteral("ComboBox7"))->setCurrentIndex(1); // unit
            form.findChild<QCheckBox*>(QStringLiteral("CheckBox5"))->click();            // measurement log
            auto* grid = form.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
            grid->item(1, 1)->setText(QStringLiteral("1234"));
            edit("Edit86", QStringLiteral("40"));                                          // reply delay
            form.findChild<QComboBox*>(QStringLiteral("ComboBox15"))->setCurrentIndex(17); // address to write
            form.findChild<QCheckBox*>(QStringLiteral("CheckBox23"))->click();             // search at 1200
            form.findChild<QComboBox*>(QStringLiteral("ComboBox23"))->setCurrentIndex(40); // last address searched
            form.findChild<QCheckBox*>(QStringLiteral("CheckBoxFastSearch"))->click();

            dialogs.fileNames = {QDir::current().filePath(QStringLiteral("saved.prf"))};
            form.ui().N2->trigger();
            QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
            form.close();
        }
        // Key for key (the two files were laid out by different first writes).
        const auto keysOf = [](const char* name) {
            QFile file(QString::fromLatin1(name));
            QMap<QString, QString> keys;
            if (!file.open(QIODevice::ReadOnly))
                return keys;
            QString section;
            for (const QByteArray& line : file.readAll().split('\n')) {
                const QString text = QString::fromLatin1(line.trimmed());
                if (text.startsWith(QLatin1Char('[')))
                    section = text;
                else if (!text.isEmpty())
                    keys.insert(section + text.section(QLatin1Char('='), 0, 0), text.section(QLatin1Char('='), 1));
            }
            return keys;
        };
        const QMap<QString, QString> saved = keysOf("saved.prf");
        QVERIFY(saved.size() > 100);
        QCOMPARE(keysOf("recent.prf"), saved);
    }

    // The user text kept in the profile is shown at the next start, as the
    // other sensor settings are, not left blank to be written as blanks.
    void userTextFromTheProfileAtStartUp()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            form.pages().buildAll();
            form.findChild<QLineEdit*>(QStringLiteral("Edit8"))->setText(QStringLiteral("Проба 123"));
            dialogs.fileNames = {QDir::current().filePath(QStringLiteral("recent.prf"))};
            form.ui().N3->trigger();
            form.close();
        }
        TForm1 form(&dialogs);
        form.pages().buildAll();
        QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("Edit8"))->text().trimmed(), QStringLiteral("Проба 123"));
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
    }

    // The Metran accuracy is taken back as it is shown, so starts and closes
    // leave it where it was rather than one hundredth lower each time.
    void metranAccuracyKeptOverStartsAndCloses()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            form.pages().buildAll();
            form.findChild<QLineEdit*>(QStringLiteral("Edit93"))->setText(QStringLiteral("2.55"));
            form.close();
        }
        for (int start = 0; start < 10; ++start) {
            TForm1 form(&dialogs);
            form.pages().buildAll();
            form.close();
        }
        QVERIFY(readAll("recent.prf").contains("\r\nmprecis=255\r\n"));
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
    }

    // A menu save takes what every page shows at that moment, the PC's byte
    // gap into dev.dat included; a page given on the command line does not
    // outlive the start-up, so a menu load opens the profile's own page.
    void menuSaveTakesWhatThePagesShow()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs, nullptr, kPagePolynomials);
            form.pages().buildAll();
            QCOMPARE(form.ui().PageControl1->currentIndex(), int(kPagePolynomials));
            form.findChild<QLineEdit*>(QStringLiteral("Edit86"))->setText(QStringLiteral("40"));
            form.findChild<QComboBox*>(QStringLiteral("ComboBox23"))->setCurrentIndex(40);
            form.findChild<QCheckBox*>(QStringLiteral("CheckBoxFastSearch"))->click();
            form.findChild<QComboBox*>(QStringLiteral("ComboBox21"))->setCurrentIndex(2); // 50 ms
            form.ui().PageControl1->setCurrentIndex(kPageSensor);
            dialogs.fileNames = {QDir::current().filePath(QStringLiteral("saved"))};
            form.ui().N3->trigger();
            QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
            const QByteArray saved = readAll("saved.prf");
            for (const char* line : {"NET_DELY=40\r\n", "end=40\r\n", "fast_search=1\r\n", "ActivePageIndex=1\r\n"})
                QVERIFY2(saved.contains(line), line);
            QCOMPARE(form.linkSettings().timeGapPrg, 50); // in force from the save on

            form.ui().PageControl1->setCurrentIndex(kPageMeasurement);
            dialogs.fileNames = {QDir::current().filePath(QStringLiteral("saved.prf"))};
            form.ui().N2->trigger();
            QCOMPARE(form.ui().PageControl1->currentIndex(), int(kPageSensor));
            QVERIFY(readAll("saved.prf").contains("ActivePageIndex=1\r\n"));

            // Chosen and never saved from the menu: the close keeps it too.
            form.findChild<QComboBox*>(QStringLiteral("ComboBox21"))->setCurrentIndex(3); // 100 ms
            form.ui().ActionExit->trigger();                                              // "Файл" → "Выход"
        }
        QVERIFY(readAll("dev.dat").contains("TimeGapPrg=100\r\n"));
    }

    // A menu save checks the exchange page, then the ADC page, then the
    // sensor page: with a bad field on each, the first message is the
    // exchange page's, and nothing is saved until all three are values.
    void menuSaveChecksThePagesInOrder()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.pages().buildAll();
        const auto edit = [&](const char* name) { return form.findChild<QLineEdit*>(QString::fromLatin1(name)); };
        struct Row
        {
            const char* field;
            const char* good;
            QString message;
        };
        const Row rows[] = {
            {"Edit86", "10", QStringLiteral("Вводимое время задержки не получается представить целым числом.")},
            {"EditAdcCalib", "3",
             QStringLiteral(
                 "Данные числа циклов перед автокалибровкой не удается представить числом. Проверьте поле ввода.")},
            {"Edit10", "1", QStringLiteral("Данные отсечки в 0 не удается представить числом. Проверьте поле ввода.")},
        };
        for (const Row& row : rows)
            edit(row.field)->setText(QStringLiteral("нет"));
        for (const Row& row : rows) {
            dialogs.shown.clear();
            dialogs.fileNames = {QDir::current().filePath(QStringLiteral("saved"))};
            form.ui().N3->trigger();
            QCOMPARE(dialogs.texts().value(0), row.message);
            QVERIFY(!QFile::exists(QStringLiteral("saved.prf")));
            edit(row.field)->setText(QString::fromLatin1(row.good));
        }
        dialogs.shown.clear();
        dialogs.fileNames = {QDir::current().filePath(QStringLiteral("saved"))};
        form.ui().N3->trigger();
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        QVERIFY(QFile::exists(QStringLiteral("saved.prf")));
    }

    // The exchange page offers the link now in use after the link bar or
    // INIT has moved it, not the link it showed before.
    void exchangePageFollowsTheLink()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.pages().buildAll();
        auto* baud = form.findChild<QComboBox*>(QStringLiteral("ComboBox14"));
        auto* address = form.findChild<QComboBox*>(QStringLiteral("ComboBox15"));
        auto* parity = form.findChild<QCheckBox*>(QStringLiteral("CheckBox19"));
        auto* even = form.findChild<QCheckBox*>(QStringLiteral("CheckBox20"));
        form.ui().ComboBox2->setCurrentText(QStringLiteral("57600"));
        form.ui().CheckBox1->setChecked(true);
        form.ui().CheckBox2->setChecked(true);
        form.ui().ComboBox3->setCurrentIndex(17);
        QCOMPARE(baud->currentText(), QStringLiteral("57600"));
        QVERIFY(parity->isChecked() && even->isChecked());
        QCOMPARE(address->currentIndex(), 17);

        dialogs.answers = {true};
        form.ui().Button1->click(); // "Выставить INIT"
        QCOMPARE(baud->currentText(), QStringLiteral("19200"));
        QVERIFY(!parity->isChecked() && !even->isChecked());
        QCOMPARE(address->currentIndex(), 1);
    }

    // The program's own start: the window shows at once, with the link bar,
    // and builds its pages behind the splash after the first frame.
    void pagesAfterTheFirstFrame()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs, nullptr, {}, TForm1::StartMode::AfterFirstFrame);
            QVERIFY(!form.pages().find<MeasurementPage>());
            QCOMPARE(form.ui().Label7->text(), QStringLiteral("COM1, 19200 , без паритета "));
            QCOMPARE(form.ui().ComboBox2->currentText(), QStringLiteral("19200"));
            // Closed before the pages exist: the link is saved, the profile is not made.
            form.close();
        }
        QVERIFY(QFile::exists(QStringLiteral("dev.dat")));
        QVERIFY(!QFile::exists(QStringLiteral("recent.prf")));

        TForm1 form(&dialogs, nullptr, {}, TForm1::StartMode::AfterFirstFrame);
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(form.pages().find<MeasurementPage>() != nullptr, 10000);
        form.pages().buildAll();
        QVERIFY(QFile::exists(QStringLiteral("recent.prf")));
        QCOMPARE(form.findChild<QComboBox*>(QStringLiteral("ComboBox7"))->count(), 12);
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
    }

    // A page is built when it is first wanted. One never opened still writes
    // back what it was given: start, change nothing and close leaves every
    // file as a run that opened every page leaves it.
    void unopenedPagesWriteBackTheirValues()
    {
        test::ScriptedDialogs dialogs;
        {
            // Values of every kind away from the defaults, on pages that have
            // no tab or are not shown at start.
            TForm1 form(&dialogs);
            form.pages().buildAll();
            const auto edit = [&](const char* name, const QString& text) {
                auto* field = form.findChild<QLineEdit*>(QString::fromLatin1(name));
                QVERIFY2(field, name);
                field->setText(text);
            };
            edit("Edit19", QStringLiteral("7.123456789"));                     // polynomial A0, more digits than shown
            edit("Edit93", QStringLiteral("2.55"));                            // Metran accuracy
            edit("Edit8", QStringLiteral("Проба"));                            // user text
            edit("EditRefName", QStringLiteral("  DPI-620  "));                // check page, blanks to trim
            form.findChild<QCheckBox*>(QStringLiteral("CheckBox5"))->click();  // measurement log
            form.findChild<QCheckBox*>(QStringLiteral("CheckBox23"))->click(); // search at 1200
            form.findChild<QCheckBox*>(QStringLiteral("CheckBox29"))
                ->click(); // search at 57600, unticked at every start
            form.findChild<QComboBox*>(QStringLiteral("ComboBox7"))->setCurrentIndex(1); // unit
            form.ui().PageControl1->setCurrentIndex(kPageLinePoll);
            form.close();
        }
        const QStringList names = QDir::current().entryList(QDir::Files);
        QMap<QString, QByteArray> before;
        for (const QString& name : names)
            before.insert(name, readAll(qPrintable(name)));
        const auto runFrom = [&](bool openEveryPage) {
            for (auto file = before.cbegin(); file != before.cend(); ++file) {
                QFile out(file.key());
                QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(file.value());
            }
            TForm1 form(&dialogs);
            QCOMPARE(form.ui().PageControl1->currentIndex(), int(kPageLinePoll));
            for (const int index : {kPageMeasurement, kPagePolynomials, kPageMetran, kPageCheck})
                QVERIFY(!form.pages().list[size_t(index)]->isBuilt());
            if (openEveryPage) {
                for (int i = 0; i < kPageCount; ++i)
                    form.ui().PageControl1->setCurrentIndex(i);
                form.ui().PageControl1->setCurrentIndex(kPageLinePoll);
            }
            form.close();
        };
        QMap<QString, QByteArray> unopened;
        runFrom(false);
        for (const QString& name : QDir::current().entryList(QDir::Files))
            unopened.insert(name, readAll(qPrintable(name)));
        runFrom(true);
        QCOMPARE(QDir::current().entryList(QDir::Files), unopened.keys());
        for (auto file = unopened.cbegin(); file != unopened.cend(); ++file)
            QVERIFY2(readAll(qPrintable(file.key())) == file.value(), qPrintable(file.key()));
        QVERIFY(unopened.value(QStringLiteral("recent.prf")).contains("\r\nmprecis=255\r\n"));
        QVERIFY(unopened.value(QStringLiteral("recent.prf")).contains("\r\nref_name=DPI-620\r\n"));
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
    }

    // A page opened after a profile load, at start or from the menu, shows
    // that profile's values, as a page built at start would.
    void pageFirstOpenedShowsTheLoadedProfile()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            form.pages().buildAll();
            form.findChild<QLineEdit*>(QStringLiteral("EditRefName"))->setText(QStringLiteral("из меню"));
            form.findChild<QLineEdit*>(QStringLiteral("Edit92"))->setText(QStringLiteral("4"));
            dialogs.fileNames = {QDir::current().filePath(QStringLiteral("menu"))};
            form.ui().N3->trigger();
            form.findChild<QLineEdit*>(QStringLiteral("Edit19"))->setText(QStringLiteral("1.25"));
            form.findChild<QLineEdit*>(QStringLiteral("EditRefName"))->setText(QStringLiteral("при закрытии"));
            form.findChild<QLineEdit*>(QStringLiteral("Edit92"))->setText(QStringLiteral("3"));
            form.ui().PageControl1->setCurrentIndex(kPageMeasurement);
            form.close();
        }
        const auto text = [](TForm1& form, int index, const char* name) {
            form.ui().PageControl1->setCurrentIndex(index);
            return form.ui().PageControl1->widget(index)->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
        };
        {
            TForm1 form(&dialogs);
            QVERIFY(!form.pages().list[kPagePolynomials]->isBuilt());
            QCOMPARE(text(form, kPagePolynomials, "Edit19").toDouble(), 1.25);
            QCOMPARE(text(form, kPageCheck, "EditRefName"), QStringLiteral("при закрытии"));
        }
        TForm1 form(&dialogs);
        dialogs.fileNames = {QDir::current().filePath(QStringLiteral("menu.prf"))};
        form.ui().N2->trigger();
        QVERIFY(!form.pages().list[kPageMetran]->isBuilt());
        // The polynomial is the working one of poly_res.pol, which a menu
        // load leaves as it is.
        QCOMPARE(text(form, kPagePolynomials, "Edit19").toDouble(), 1.25);
        QCOMPARE(text(form, kPageCheck, "EditRefName"), QStringLiteral("из меню"));
        QCOMPARE(text(form, kPageMetran, "Edit92").trimmed(), QStringLiteral("4"));
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
    }

    void startsOnTheAskedPageEvenWithoutItsTab()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs, nullptr, kPagePolynomials);
        form.pages().buildAll();
        QCOMPARE(form.ui().PageControl1->currentIndex(), int(kPagePolynomials));
        QVERIFY(!form.ui().PageControl1->isTabVisible(kPagePolynomials));
        QCOMPARE(form.ui().PageControl1->tabText(kPagePolynomials), QStringLiteral("Градуировки"));
    }

    // A value that cannot be written is reported before anything is asked:
    // no never-read question, no "…будут переписаны", and nothing sent.
    void inputCheckedBeforeAnyQuestion()
    {
        struct Row
        {
            const char* field;
            const char* typed;
            const char* button;
        };
        const Row rows[] = {
            {"Edit10", "x", "Button10"},   // sensor settings: the zero cut-off
            {"Edit19", "x", "Button23"},   // polynomial A0
            {"Edit17", "xyz", "Button17"}, // ADC lower code
            {"Edit92", "x", "Button46"},   // Metran sensor type
        };
        for (const Row& row : rows) {
            test::ScriptedDialogs dialogs;
            TForm1 form(&dialogs);
            form.pages().buildAll();
            auto* field = form.findChild<QLineEdit*>(QString::fromLatin1(row.field));
            auto* button = form.findChild<QPushButton*>(QString::fromLatin1(row.button));
            QVERIFY2(field && button, row.field);
            field->setText(QString::fromLatin1(row.typed));
            button->click();
            QVERIFY2(!dialogs.shown.isEmpty(), row.field);
            for (const test::ScriptedDialogs::Box& box : dialogs.shown)
                QVERIFY2(!box.question, qPrintable(QString::fromLatin1(row.field) + ": " + box.text));
        }
    }

    // A command's exchanges show a wait cursor, through the pause between
    // them; a cyclic reading's show none.
    void waitCursorWhileACommandRuns()
    {
        struct Recording : RegisterTransport
        {
            QList<bool> waitCursor;
            ExchangeStatus note()
            {
                const QCursor* cursor = QGuiApplication::overrideCursor();
                waitCursor << (cursor && cursor->shape() == Qt::WaitCursor);
                return ExchangeStatus{};
            }
            ExchangeStatus ReadRegisters(uint16_t, uint8_t, uint16_t*, uint16_t&) override { return note(); }
            ExchangeStatus WriteRegisters(uint16_t, uint8_t, const uint16_t*, uint16_t&, QStringView) override
            {
                return note();
            }
        } bus;
        bool background = false;
        BusyCursorTransport transport(bus, [&] { return background; });
        uint16_t values[1] = {};
        uint16_t exception = 0;
        transport.ReadRegisters(256, 1, values, exception);
        QVERIFY(QGuiApplication::overrideCursor()); // kept for the next transaction of the command
        transport.WriteRegisters(256, 1, values, exception, u"x");
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        background = true;
        transport.ProbeRegisters(256, 1, values, exception);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(bus.waitCursor, (QList<bool>{true, true, false}));
    }

    // The pages without tabs are reached from the menu, and back again; the
    // page shown without a tab is named beside the tabs.
    void servicePagesFromTheMenu()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.pages().buildAll();
        QTabWidget& pages = *form.ui().PageControl1;
        auto* menu = form.findChild<QMenu*>(QStringLiteral("MenuServicePages"));
        QVERIFY(menu);
        QStringList captions;
        for (QAction* action : menu->actions())
            captions << action->text();
        QCOMPARE(captions, (QStringList{"АЦП", "Градуировки", "Отладка АЦП", "Отладка измерения", "Целостность кода",
                                        "Совместимость с Метраном"}));
        auto* caption = form.findChild<QLabel*>(QStringLiteral("LabelServicePage"));
        QVERIFY(caption);
        pages.setCurrentIndex(kPageMeasurement);
        QVERIFY(caption->isHidden());

        menu->actions().at(4)->trigger();
        QCOMPARE(pages.currentIndex(), int(kPageIntegrity));
        QVERIFY(!pages.isTabVisible(kPageIntegrity));
        QVERIFY(!caption->isHidden());
        QCOMPARE(caption->text(), QStringLiteral("Служебная страница: Целостность кода"));

        pages.setCurrentIndex(kPageSearch);
        QVERIFY(caption->isHidden());
    }

    void commandLine()
    {
        struct Row
        {
            std::vector<std::string> args;
            bool help;
            std::optional<int> page;
            bool error;
        };
        const Row rows[] = {
            {{}, false, std::nullopt, false},
            {{"--page", "3"}, false, 3, false},
            {{"--page=10"}, false, 10, false},
            {{"--page", "11"}, false, 11, false},
            {{"--page", "12"}, false, 12, false},
            {{"--page", "13"}, false, std::nullopt, true},
            {{"--page", "x"}, false, std::nullopt, true},
            {{"--page"}, false, std::nullopt, true},
            {{"--help"}, true, std::nullopt, false},
            {{"-platform", "offscreen", "--page", "0"}, false, 0, false},
            {{"--frob"}, false, std::nullopt, true},
            {{"--dir"}, false, std::nullopt, true},
            {{"--dir="}, false, std::nullopt, true},
        };
        for (const Row& row : rows) {
            const CommandLine line = ParseCommandLine(row.args);
            QCOMPARE(line.help, row.help);
            QCOMPARE(line.page, row.page);
            QCOMPARE(!line.error.empty(), row.error);
        }
        QCOMPARE(ParseCommandLine({"--dir", "/srv/k v"}).folder, std::string("/srv/k v"));
        QCOMPARE(ParseCommandLine({"--page", "2", "--dir=rel"}).folder, std::string("rel"));
        qputenv("XDG_DATA_HOME", "/data/x");
        QCOMPARE(ParseCommandLine({"--user-dir"}).folder, std::string("/data/x/kveconf"));
        qputenv("XDG_DATA_HOME", "relative"); // not absolute: ignored, as XDG says
        QCOMPARE(ParseCommandLine({"--user-dir"}).folder, qgetenv("HOME").toStdString() + "/.local/share/kveconf");
        qunsetenv("XDG_DATA_HOME");

        // Refused before any window, with status 2.
        QProcess app;
        app.start(QStringLiteral(KVECONF_PATH), {QStringLiteral("--page"), QStringLiteral("13")});
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitCode(), 2);
        QVERIFY(app.readAllStandardError().contains("--page"));

        // Started with a folder of its own (as the desktop menu does), the
        // window makes it and keeps its files there, not where it was started.
        QTemporaryDir here;
        const QString folder = here.filePath(QStringLiteral("new/рабочая папка"));
        QProcess window;
        window.setWorkingDirectory(here.path());
        window.start(QStringLiteral(KVECONF_PATH),
                     {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--dir"), folder});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + QStringLiteral("/dev.dat")), 30000);
        window.terminate();
        QVERIFY(window.waitForFinished(30000));
        QCOMPARE(QDir(here.path()).entryList(QDir::Files), QStringList());
    }

    void startsInEmptyFolder()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            form.pages().buildAll();
            QVERIFY(QFile::exists(QStringLiteral("dev.dat")));
            QVERIFY(QFile::exists(QStringLiteral("to.dat")));
            QCOMPARE(form.ui().Label7->text(), QStringLiteral("COM1, 19200 , без паритета "));
            QCOMPARE(form.ui().ComboBox2->currentText(), QStringLiteral("19200"));
            QCOMPARE(form.ui().ComboBox3->currentText(), QStringLiteral("  1"));
            QCOMPARE(form.ui().ComboBox3->count(), 248);
            QVERIFY(!form.ui().CheckBox1->isChecked());
            QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));

            // With no port at all, a change of the link still tries to open
            // the configured one and says it cannot.
            if (form.portList().empty()) {
                // The configured port is still shown, marked as missing.
                QCOMPARE(form.ui().ComboBox1->count(), 1);
                QCOMPARE(form.ui().ComboBox1->currentText(), QStringLiteral("COM1 — нет устройства"));
                QVERIFY(!form.ui().ComboBox2->isEditable());
                QVERIFY(!form.ui().ComboBox3->isEditable());
                form.ui().ComboBox2->setCurrentIndex(5);
                QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Невозможно открыть последовательный порт\n"
                                                                     "COM1 нет в ports.dat")});
                QCOMPARE(dialogs.shown.first().title, QStringLiteral("Ошибка"));
                QCOMPARE(dialogs.shown.first().icon, DialogIcon::Error);
            } else {
                form.ui().ComboBox2->setCurrentIndex(5);
            }
            form.close();
        }
        QFile dev(QStringLiteral("dev.dat"));
        QVERIFY(dev.open(QIODevice::ReadOnly));
        QVERIFY(dev.readAll().contains("Settings=38400,N,8,2\r\n"));
    }

    void unwritableFileAtShutDownIsReportedOnce()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            form.pages().buildAll();
            // A folder where dev.dat should be: no one, root included, can
            // replace it with a file.
            QVERIFY(QFile::remove(QStringLiteral("dev.dat")));
            QVERIFY(QDir().mkdir(QStringLiteral("dev.dat")));
            form.close();
            form.close(); // a second close must not report again
        }
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Unable to write to dev.dat")});
        QCOMPARE(dialogs.shown.first().icon, DialogIcon::Error);
        QVERIFY(QFileInfo(QStringLiteral("dev.dat")).isDir());
    }

    void linkBarReopensMappedPty()
    {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QCOMPARE(grantpt(master), 0);
        QCOMPARE(unlockpt(master), 0);
        const QByteArray slave = ptsname(master);
        {
            QFile map(QStringLiteral("ports.dat"));
            QVERIFY(map.open(QIODevice::WriteOnly));
            map.write("[PORTS]\r\nCOM1=" + slave + "\r\n");
        }
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            form.pages().buildAll();
            QVERIFY(form.port().isOpen());
            QCOMPARE(form.ui().ComboBox1->currentText(), QStringLiteral("COM1"));
            QCOMPARE(form.ui().ComboBox1->itemData(0, Qt::ToolTipRole).toString(), QString::fromLatin1(slave));
            form.ui().ComboBox2->setCurrentIndex(5); // 38400
            form.ui().CheckBox1->setChecked(true);
            form.ui().CheckBox2->setChecked(true);
            QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
            QCOMPARE(form.ui().Label7->text(), QStringLiteral("COM1, 38400 , четный паритет "));

            // The other end of a pty sees the line settings its port was given.
            termios t{};
            QCOMPARE(tcgetattr(master, &t), 0);
            QCOMPARE(cfgetospeed(&t), speed_t(B38400));
            QVERIFY(t.c_iflag & INPCK);
            QVERIFY(!(t.c_cflag & PARODD));
            form.close();
        }
        ::close(master);
    }

    void terminationSignalSavesSettings()
    {
        QProcess app;
        app.setWorkingDirectory(QDir::currentPath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(KVECONF_PATH), {});
        QVERIFY(app.waitForStarted());
        // Start-up writes dev.dat before to.dat and guard.dat, and never again:
        // once those are there, only an orderly shut-down brings dev.dat back.
        // The signal is heard from before start-up, wherever it lands.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("guard.dat")), 20000);
        QVERIFY(QFile::remove(QStringLiteral("dev.dat")));
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY(QFile::exists(QStringLiteral("dev.dat")));
    }

    void splashHidesByItself()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.pages().buildAll();
        form.show();
        auto* splash = form.findChild<QWidget*>(QStringLiteral("Panel52"));
        QVERIFY(splash && splash->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!splash->isVisible(), 10000);
    }

    void focusFollowsPageChange()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.pages().buildAll();
        auto* search = form.findChild<QPushButton*>(QStringLiteral("Button41"));
        if (!search) {
            // Until the search page has its controls, stand a button in for it.
            search = new QPushButton(QStringLiteral("Начать поиск"),
                                     form.findChild<QWidget*>(QStringLiteral("TabSheet1")));
            search->setObjectName(QStringLiteral("Button41"));
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ui().PageControl1->setCurrentIndex(kPageSearch);
        QVERIFY(form.findChild<QTimer*>(QStringLiteral("Timer7"))->isActive());
        QVERIFY(!search->hasFocus());
        QTRY_VERIFY_WITH_TIMEOUT(search->hasFocus(), 5000);
    }

    // Once the pages are there and the window is on screen, the page's main
    // button has the keyboard focus, not the page's tab: in the program's
    // own start, and when the window is built before it is shown.
    void focusOnTheMainButtonAfterStartUp()
    {
        for (const auto mode : {TForm1::StartMode::AfterFirstFrame, TForm1::StartMode::Now}) {
            test::ScriptedDialogs dialogs;
            TForm1 form(&dialogs, nullptr, {}, mode);
            auto* timer7 = form.findChild<QTimer*>(QStringLiteral("Timer7"));
            if (mode == TForm1::StartMode::Now)
                QTRY_VERIFY(!timer7->isActive()); // its moment has passed while hidden
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QTRY_VERIFY_WITH_TIMEOUT(form.pages().find<MeasurementPage>() != nullptr, 10000);
            auto* read = form.findChild<QPushButton*>(QStringLiteral("Button3"));
            QTRY_VERIFY_WITH_TIMEOUT(read->hasFocus(), 5000);
            // Still there once the splash has gone.
            auto* splash = form.findChild<QWidget*>(QStringLiteral("Panel52"));
            QTRY_VERIFY_WITH_TIMEOUT(!splash->isVisible(), 10000);
            QVERIFY2(read->hasFocus(),
                     qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                            : QStringLiteral("none")));
        }
    }

    // At the smallest size the window allows, no control of any page is
    // squeezed below what it needs or pushed out of its frame.
    void everyPageWholeAtTheSmallestSize()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.pages().buildAll();
        QVERIFY(form.minimumWidth() <= 1280 && form.minimumHeight() <= 800);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(form.minimumSize());
        QTabWidget* pages = form.ui().PageControl1;
        QStringList squeezed;
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            for (QWidget* widget : pages->widget(i)->findChildren<QWidget*>()) {
                if (!widget->isVisible() || widget->objectName().isEmpty()
                    || widget->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                const QSize needed = widget->minimumSizeHint();
                const bool tooSmall = needed.isValid()
                                      && (widget->width() < needed.width() || widget->height() < needed.height());
                const bool outside = !widget->parentWidget()->rect().contains(widget->geometry());
                if (tooSmall || outside)
                    squeezed << QStringLiteral("%1/%2").arg(pages->widget(i)->objectName(), widget->objectName());
            }
        }
        QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(QLatin1Char(' '))));
    }

    // On a 1280 × 800 screen, less a title bar and a desktop panel, the
    // window fits: the link bar's buttons show, no page needs scrolling
    // sideways, and a page taller than the room scrolls down to its last
    // control rather than cut it off.
    void fitsA1280By800Screen()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.pages().buildAll();
        const QSize room(1280, 720);
        QVERIFY2(form.minimumWidth() <= room.width() && form.minimumHeight() <= room.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(form.minimumWidth()).arg(form.minimumHeight())));
        form.resize(room);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), room);
        for (QWidget* button : {static_cast<QWidget*>(form.ui().Button1), static_cast<QWidget*>(form.ui().Button2)})
            QVERIFY2(form.rect().contains(QRect(button->mapTo(&form, QPoint(0, 0)), button->size())),
                     qPrintable(button->objectName()));
        QTabWidget* pages = form.ui().PageControl1;
        QStringList sideways;
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            auto* scroll = pages->widget(i)->findChild<QScrollArea*>();
            QVERIFY(scroll);
            if (scroll->horizontalScrollBar()->maximum() > 0)
                sideways << pages->widget(i)->objectName();
            // The last control of the page can be scrolled into view.
            const QList<QPushButton*> buttons = scroll->widget()->findChildren<QPushButton*>();
            QVERIFY(!buttons.isEmpty());
            QPushButton* lowest = buttons.front();
            for (QPushButton* button : buttons)
                if (button->isVisible()
                    && button->mapTo(scroll->widget(), QPoint(0, button->height())).y()
                           > lowest->mapTo(scroll->widget(), QPoint(0, lowest->height())).y())
                    lowest = button;
            scroll->ensureWidgetVisible(lowest, 0, 0);
            const QRect shown(lowest->mapTo(scroll->viewport(), QPoint(0, 0)), lowest->size());
            QVERIFY2(scroll->viewport()->rect().contains(shown),
                     qPrintable(pages->widget(i)->objectName() + QLatin1Char('/') + lowest->objectName()));
        }
        QVERIFY2(sideways.isEmpty(), qPrintable(sideways.join(QLatin1Char(' '))));
    }

    void splashIsACardOverThePages()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.pages().buildAll();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* splash = form.findChild<QWidget*>(QStringLiteral("Panel52"));
        QVERIFY(splash && splash->isVisible());
        const QWidget* pages = form.ui().PageControl1;
        const QRect area(pages->mapTo(&form, QPoint(0, 0)), pages->size());
        QVERIFY(area.contains(splash->geometry()));
        QVERIFY(splash->width() >= 320 && splash->height() >= 200);
        QVERIFY(qAbs(splash->geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(splash->geometry().center().y() - area.center().y()) <= 1);
        // The menu and the link bar stay readable above it.
        QVERIFY(splash->geometry().top() > form.ui().Label7->mapTo(&form, QPoint(0, 0)).y());
    }

    void busyPanelsColoured()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.pages().buildAll();
        for (const char* name : {"Panel46", "Panel48", "Panel51"}) {
            auto* panel = form.findChild<BusyPanel*>(QString::fromLatin1(name));
            QVERIFY2(panel, name);
            QVERIFY(!panel->isVisible());
            QCOMPARE(panel->palette().color(panel->backgroundRole()), QColor(216, 240, 255));
            QCOMPARE(panel->palette().color(panel->foregroundRole()), QColor(Qt::black));
        }
        // The other two have the desktop's button face, as the classic
        // inactive-caption colour they were designed with was.
        for (const char* name : {"Panel45", "Panel47"}) {
            auto* panel = form.findChild<BusyPanel*>(QString::fromLatin1(name));
            QVERIFY2(panel, name);
            QCOMPARE(panel->palette().color(panel->backgroundRole()), QApplication::palette().color(QPalette::Button));
        }
    }
};

QTEST_MAIN(Form1Test)
#include "test_form1.moc"
