// SPDX-License-Identifier: MIT
// The sensor settings page over a fake device: the read and what it shows,
// the write's exact transactions, the input checks, the questions before a
// write, the factory settings, the unit change and the user text field.
#include "sensor_fixture.h"

#include "pages/numeric_entry.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace kve;
using namespace kve::test;

namespace {

// The question the page puts before a write when the settings have not yet been read;
// neverReadQuestionOncePerRun shows it is put only on the first write.
const QString kNeverRead = QStringLiteral("Данные настроек еще ни разу не считывались, продолжить?");
// Event trace of one full settings read in this exact order. 1280x27 spans registers 1280 to 1306,
// so it also takes the float at 1305. The 1505 and 1574 reads follow 1311 with no "r100" entry of
// their own.
const Events kRead = {"r100", "R 1280x27", "r100", "R 1038x8", "r100", "R 1311x16", "R 1505x5", "R 1574x1"};

// The settings as the fixture's transmitter holds them, written back unchanged.
const Events kWriteSettings = {
    "w100", "W 1280x3 0002 0002 0003 | Запись unit, XNUL, XBND ",
    "w400", "W 1284x1 0001 | Запись XFSET",
    "w400", "W 1287x1 000A | Запись NS (T90)",
    "w400", "W 1292x6 0000 0000 028F 1999 1999 0000 | Запись NULCUTOFF, MAXCUTOFF, LINCUTOFF, MAXOVLD, MINOVLD, XSQR",
    "w400", "W 1038x8 6B76 6573 696D 2020 2020 2020 2020 2020 | Запись пользовательский текст",
    "w400", "W 1574x1 0002 | Запись числа цифр после запятой",
};

} // namespace

// Each slot runs against a freshly built SensorFixture: init builds the rig and page, and cleanup
// destroys the page before stopping the rig.
class SensorPageTest : public QObject
{
    Q_OBJECT
private:
    // One fixture object serves every slot; setUp and tearDown rebuild its page and rig around
    // each test.
    SensorFixture f;
    Ui::SensorPage& ui() { return f.ui(); }

    // Performs a successful settings read through Button9 and checks its single result box. It
    // then clears the recorded events and boxes, so the caller's checks see only what its own
    // action does.
    void read()
    {
        ui().Button9->click();
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Чтение параметров датчика успешно осуществлено.")});
        f.clear();
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // Edit10 is marked modified before the read; the white-background check at the end shows that
    // a read clears that mark.
    void readShowsWhatTheDeviceHolds()
    {
        MarkModified(ui().Edit10);
        f.params.SHIFT_USR = 0.5f; // not in the settings read: as held
        ui().Button9->click();
        QCOMPARE(f.bus->events, kRead);
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown[0].title, QStringLiteral("Результат операции"));
        QVERIFY(!f.marks.settingsUnread);
        // The read must stop the measured-value poll at least once while it runs.
        QVERIFY(f.poll.stops > 0);
        // 250.0 from the float at 1290, shown with four decimals and padded to a fixed width.
        QCOMPARE(ui().Edit2->text(), QStringLiteral("250.0000   "));
        QCOMPARE(ui().Edit12->text(), QStringLiteral("12.500000    "));
        QCOMPARE(ui().Edit16->text(), QStringLiteral("0.500000     "));
        // LINCUTOFF 655 of 65535 is about 0.9995 %, shown rounded as 1.00; Edit6 likewise turns
        // 6553 into 10.00.
        QCOMPARE(ui().Edit9->text(), QStringLiteral("1.00 "));
        QCOMPARE(ui().Edit6->text(), QStringLiteral("10.00"));
        // Index 2 comes from the first word of the 1280 block, which the fixture sets to 2;
        // Label62 follows with the unit name.
        QCOMPARE(ui().ComboBox7->currentIndex(), 2);
        QCOMPARE(ui().Label62->text(), QStringLiteral("кПа"));
        QCOMPARE(ui().ComboBox8->currentIndex(), 1); // NS 15: 1 s
        // The digits-after-point register at 1574 holds 2, which selects index 2.
        QCOMPARE(ui().ComboBox9->currentIndex(), 2);
        QVERIFY(ui().CheckBox9->isChecked());
        QVERIFY(ui().CheckBox6->isChecked() && ui().CheckBox7->isChecked());
        QVERIFY(!ui().CheckBox13->isChecked());
        QVERIFY(ui().CheckBox8->isChecked());
        // The eight registers give sixteen characters: "kvesim" plus the ten spaces the fixture
        // pads with.
        QCOMPARE(ui().Edit8->text(), QStringLiteral("kvesim          "));
        // The design text keeps "KVE 20" and drops the zero registers that follow it.
        QCOMPARE(ui().Edit7->text(), QStringLiteral("KVE 20"));
        QCOMPARE(ui().Label45->text(), QStringLiteral("кПа"));
        QCOMPARE(ui().Label48->text(), QStringLiteral("0.5"));
        // The serial number joins the words 0x0001 and 0xE240 at 1506: 0x0001E240 is 123456.
        QCOMPARE(ui().Label49->text(), QStringLiteral("123456"));
        for (QWidget* field : {static_cast<QWidget*>(ui().Edit10), static_cast<QWidget*>(ui().Edit16),
                               static_cast<QWidget*>(ui().Edit8)})
            QCOMPARE(background(field), kWhite);
    }

    void failedReadIsReportedAndShowsNothing()
    {
        // Outcome indices count bus transactions from zero, so 1 is the user-text read that
        // follows the 1280 group. The read stops there, and no later group is requested.
        f.nextOutcome(1, {0x0040, 0});
        ui().Button9->click();
        QCOMPARE(f.bus->events, (Events{"r100", "R 1280x27", "r100", "R 1038x8"}));
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Ответа не было.")});
        // The first group is stored, but the page shows what it showed before.
        QCOMPARE(f.params.diap_max, 250.0f);
        // The page still shows its startup value, although params.diap_max already holds 250 from
        // the stored group.
        QCOMPARE(ui().Edit2->text(), QStringLiteral("0.0000     "));
    }

    // A write after a read runs the identity check, then unlock, then the six settings writes,
    // then lock. It gives two boxes: the overwrite warning and the success message.
    void writeSendsTheSequenceAndLocks()
    {
        read();
        ui().Button10->click();
        QCOMPARE(f.bus->events, kIdentity + kUnlock + kWriteSettings + kLock);
        QCOMPARE(f.boxes(), (QStringList{QStringLiteral("Данные канала будут переписаны."),
                                         QStringLiteral("Запись параметров датчика успешно осуществлена.")}));
    }

    // The conversion range is the device's: the page shows it and says that
    // a write leaves it alone, and no key changes what was read.
    void conversionRangeIsShownNotEdited()
    {
        // Both range fields are read-only, so the typed "99" changes nothing and Edit4 keeps the
        // read value.
        read();
        const QString shown = ui().Edit4->text();
        for (QLineEdit* field : {ui().Edit3, ui().Edit4}) {
            QVERIFY(field->isReadOnly());
            QTest::keyClicks(field, QStringLiteral("99"));
        }
        QCOMPARE(ui().Edit4->text(), shown);
        QCOMPARE(ui().LabelRangeKept->text(), QStringLiteral("Хранится в приборе, не записывается"));
    }

    // Shares are scaled to 65535 and truncated. Edit10 150 % is capped at 100 %, giving FFFF.
    // Edit9 25 % is capped at 10 %, giving 0x1999 = 6553. Edit5 -5 % becomes 5 %, and 3276.75
    // truncates to 0x0CCC. ComboBox8 index 5 writes NS 0x32, and ComboBox9 index 0 writes 0
    // digits. The two ticked boxes show up as XBND 0003 to 0007 and XSQR 0000 to 0001.
    void changedFieldsReachTheDevice()
    {
        read();
        ui().ComboBox7->setCurrentIndex(1);
        ui().ComboBox8->setCurrentIndex(5);
        ui().ComboBox9->setCurrentIndex(0);
        ui().CheckBox13->setChecked(true);
        ui().CheckBox11->setChecked(true);
        ui().Edit10->setText(QStringLiteral("150"));
        ui().Edit9->setText(QStringLiteral("25"));
        ui().Edit5->setText(QStringLiteral("-5"));
        ui().Edit8->setText(QStringLiteral("abc"));
        ui().Button10->click();
        // Every share taken otherwise than typed is named, in one box, before
        // the question.
        QCOMPARE(f.boxes(), (QStringList{QStringLiteral("Значение отсечки в 0 будет ограничено 100%.\n"
                                                        "Отрицательное значение допустимого выхода за диапазон в min "
                                                        "будет взято по модулю.\n"
                                                        "Линейная область при корнеизвлечении будет ограничена 10%."),
                                         QStringLiteral("Данные канала будут переписаны."),
                                         QStringLiteral("Запись параметров датчика успешно осуществлена.")}));
        QCOMPARE(f.dialogs.shown[0].title, QStringLiteral("Предупреждение при вводе ввода"));
        const Events& e = f.bus->events;
        QVERIFY(std::find(e.begin(), e.end(), "W 1280x3 0001 0002 0007 | Запись unit, XNUL, XBND ") != e.end());
        QVERIFY(std::find(e.begin(), e.end(), "W 1287x1 0032 | Запись NS (T90)") != e.end());
        QVERIFY(std::find(e.begin(), e.end(),
                          "W 1292x6 FFFF 0000 1999 1999 0CCC 0001 | Запись NULCUTOFF, MAXCUTOFF, LINCUTOFF, MAXOVLD, "
                          "MINOVLD, XSQR")
                != e.end());
        // User text goes two characters per register, the first in the high byte, as in 6162 for
        // "ab"; the rest is padded with spaces to sixteen characters.
        QVERIFY(std::find(e.begin(), e.end(),
                          "W 1038x8 6162 6320 2020 2020 2020 2020 2020 2020 | Запись пользовательский текст")
                != e.end());
        QVERIFY(std::find(e.begin(), e.end(), "W 1574x1 0000 | Запись числа цифр после запятой") != e.end());
        // The field keeps what the user typed.
        QCOMPARE(ui().Edit9->text(), QStringLiteral("25"));
    }

    // A share that does not parse stops the write at the input check, with no bus transaction at
    // all.
    void lettersInAShareStopBeforeAnyExchange()
    {
        read();
        ui().Edit10->setText(QStringLiteral("abc"));
        ui().Button10->click();
        QCOMPARE(f.boxes(), (QStringList{QStringLiteral("Данные отсечки в 0 не удается представить числом. "
                                                        "Проверьте поле ввода.")}));
        QCOMPARE(f.dialogs.shown[0].title, QStringLiteral("Ошибка ввода"));
        QVERIFY(f.bus->events.empty());
    }

    void identityDoubtAsksAndNoWritesNothing()
    {
        read();
        // Changing the third identity word from what the read found makes the identity check raise
        // its question.
        f.bus->set(1154, {0x0015});
        // Answers are used in the order the questions come: yes to the overwrite warning, no to
        // the identity question.
        f.dialogs.answers = {true, false};
        ui().Button10->click();
        QCOMPARE(f.boxes(), (QStringList{QStringLiteral("Данные канала будут переписаны."), IdentityQuestion()}));
        QCOMPARE(f.dialogs.shown[1].title, QStringLiteral("Подтвердите действие"));
        QCOMPARE(f.bus->events, kIdentity);
    }

    // Index 5 counts the identity read, the two unlock writes, then the settings writes, so it
    // hits the third settings write.
    void failingThirdWriteIsReportedAfterTheLock()
    {
        read();
        // identity, two unlock writes, then the third settings write
        f.nextOutcome(5, {0x0010, 3});
        ui().Button10->click();
        QCOMPARE(f.bus->events,
                 kIdentity + kUnlock + Events(kWriteSettings.begin(), kWriteSettings.begin() + 6) + kLock);
        QCOMPARE(f.boxes().last(), QStringLiteral("Величина данных превышает допустимое значение."));
        // A write the device confirmed only on a retry is written: the rest follows.
        f.clear();
        f.nextOutcome(5, {kRetried, 0});
        ui().Button10->click();
        QCOMPARE(f.bus->events, kIdentity + kUnlock + kWriteSettings + kLock);
        QCOMPARE(f.boxes(), (QStringList{QStringLiteral("Данные канала будут переписаны."),
                                         QStringLiteral("Запись параметров датчика успешно осуществлена.")}));
    }

    // A silent device: the identity read says so at once, and nothing is
    // asked or written.
    void silentDeviceIsReportedBeforeAnyQuestion()
    {
        read();
        // The identity read itself fails, so the write ends after the warning box, with no unlock
        // and no question.
        f.nextOutcome(0, {0x0040 | 0x0020 | 0x0008 | 0x0004 | 0x0002, 0});
        ui().Button10->click();
        QCOMPARE(f.boxes(),
                 (QStringList{QStringLiteral("Данные канала будут переписаны."), QStringLiteral("Ответа не было.")}));
        QCOMPARE(f.bus->events, kIdentity);
    }

    void neverReadQuestionOncePerRun()
    {
        // The only scripted answer is No to the never-read question; nothing reaches the bus.
        f.dialogs.answers = {false};
        ui().Button10->click();
        QCOMPARE(f.boxes(), QStringList{kNeverRead});
        QVERIFY(f.bus->events.empty());
        f.clear();
        // The second write skips that question even though the settings are still unread.
        ui().Button10->click();
        QCOMPARE(f.boxes().first(), QStringLiteral("Данные канала будут переписаны."));
        QVERIFY(!f.boxes().contains(kNeverRead));
    }

    // Each row pairs a button with its question, its result text and the single FSET command
    // written to register 1276.
    void factorySettings_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("command");
        QTest::addRow("store as factory settings")
            << false << QStringLiteral("Данные, хранящиеся в приборе, будут запомнены как заводские установки.")
            << QStringLiteral("Параметры прибора скопированы в область заводских установок.")
            << QStringLiteral("W 1276x1 A55A | Записать FSET.");
        QTest::addRow("restore factory settings")
            << true << QStringLiteral("Рабочие параметры прибора будут заменены заводскими установками.")
            << QStringLiteral("Рабочие параметры прибора восстановлены из заводских установок.")
            << QStringLiteral("W 1276x1 0001 | Записать FSET.");
    }
    // Clicks the same button three times: once succeeding plainly, once succeeding after a retried
    // confirmation, and once refused.
    void factorySettings()
    {
        QFETCH(bool, restore);
        QFETCH(QString, question);
        QFETCH(QString, done);
        QFETCH(QString, command);
        read();
        QPushButton* button = restore ? ui().Button12 : ui().Button11;
        button->click();
        // No identity check here: question, unlock, command, lock.
        QCOMPARE(f.bus->events, (kUnlock + Events{"w100", command.toStdString()} + kLock));
        QCOMPARE(f.boxes(), (QStringList{question, done}));

        // The command confirmed only on a retry went through like any other.
        f.clear();
        // Index 2 is the FSET command, which comes after the two unlock writes.
        f.nextOutcome(2, {kRetried, 0});
        button->click();
        QCOMPARE(f.bus->events, (kUnlock + Events{"w100", command.toStdString()} + kLock));
        QCOMPARE(f.boxes(), (QStringList{question, done}));

        // Refused: locked again, then reported.
        f.clear();
        // The refused command is still followed by the lock, and the result box gives the device's
        // error text instead of the done text.
        f.nextOutcome(2, {0x0010, 4});
        button->click();
        QCOMPARE(f.bus->events, (kUnlock + Events{"w100", command.toStdString()} + kLock));
        QCOMPARE(f.boxes(), (QStringList{question, QStringLiteral("Ошибка в работе адресуемого устройства.")}));
    }

    // The offsets are converted only for display: 12.5 kPa shows as 0.0125 MPa and 0.5 as 0.0005.
    // params.unit takes the new unit, SHIFT stays 12.5, and no exchange happens.
    void unitChangeShowsOffsetsInTheNewUnit()
    {
        f.params.SHIFT_USR = 0.5f;
        read();
        ui().ComboBox7->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted here the way a user's
        // choice would.
        Q_EMIT ui().ComboBox7->activated(1);
        QCOMPARE(ui().Edit12->text(), QStringLiteral("0.012500     "));
        QCOMPARE(ui().Edit16->text(), QStringLiteral("0.000500     "));
        QCOMPARE(ui().Edit13->text(), QStringLiteral("1.000000     "));
        QCOMPARE(ui().Label62->text(), QStringLiteral("МПа"));
        QCOMPARE(ui().Label67->text(), QStringLiteral("МПа"));
        QCOMPARE(background(ui().ComboBox7), kAqua);
        QCOMPARE(f.params.unit, 1);
        QCOMPARE(f.params.SHIFT, 12.5f);
        QVERIFY(f.bus->events.empty());
    }

    // Unit word 0 selects percent; SHIFT 2.5 of the 0-250 sensor range is 2.5 / 250 × 100 = 1 %.
    void percentShowsShareOfTheSensorRange()
    {
        f.bus->set(1280, {0});
        putFloat(*f.bus, 1298, 2.5f);
        ui().Button9->click();
        QCOMPARE(ui().Edit12->text(), QStringLiteral("1.000000     "));
        QCOMPARE(ui().Label62->text(), QStringLiteral("%"));
    }

    // The field drops the character outside the code page and holds at most sixteen characters. Of
    // the typed " ab", only the space fits. The paste check runs only when the clipboard actually
    // took the text, and of the eighteen pasted characters the first sixteen are kept.
    void userTextKeepsSixteenCodePageCharacters()
    {
        read();
        ui().Edit8->clear();
        MarkClean(ui().Edit8);
        ui().Edit8->setFocus();
        ui().Edit8->insert(QStringLiteral("Датчик\u4e2d на входе насоса №2"));
        QCOMPARE(ui().Edit8->text(), QStringLiteral("Датчик на входе"));
        QCOMPARE(background(ui().Edit8), kAqua);
        QTest::keyClicks(ui().Edit8, QStringLiteral(" ab"));
        QCOMPARE(ui().Edit8->text(), QStringLiteral("Датчик на входе "));
        QApplication::clipboard()->setText(QStringLiteral("0123456789abcdefgh"));
        if (QApplication::clipboard()->text() == QStringLiteral("0123456789abcdefgh")) {
            ui().Edit8->clear();
            QTest::keyClick(ui().Edit8, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(ui().Edit8->text(), QStringLiteral("0123456789abcdef"));
        }
    }

    void designTypeFromTheChoosers()
    {
        // One entry in each chooser; BitBtn1 joins them with two spaces between the parts.
        f.page->FillLists({{QStringLiteral("ДИ")}, {QStringLiteral("250")}, {QStringLiteral("кПа")}});
        f.page->ShowSensorSettings();
        ui().BitBtn1->click();
        QCOMPARE(ui().Edit7->text(), QStringLiteral("ДИ  250  кПа"));
        f.page->GatherDesignType();
        QCOMPARE(f.params.designText[0], 0xC4C8); // "ДИ" in Windows-1251
    }

    // ShutDown gathers the fields into params with no exchange. Unparsable Edit16 gives SHIFT_USR
    // 0, and Edit3, set by code despite being read-only, gives konstrMin -10.
    void profileGatheringAtShutDown()
    {
        read();
        ui().Edit16->setText(QStringLiteral("abc"));
        ui().Edit3->setText(QStringLiteral("-10"));
        f.page->ShutDown();
        QCOMPARE(f.params.SHIFT_USR, 0.0f);
        QCOMPARE(f.params.konstrMin, -10.0f);
        QCOMPARE(f.params.SHIFT, 12.5f);
        QVERIFY(f.bus->events.empty()); // the overlay was never open
    }
};

// QTEST_MAIN supplies main; the .moc include is needed because the Q_OBJECT class lives in this
// .cpp.
QTEST_MAIN(SensorPageTest)
#include "sensor_page_test.moc"
