// The measured value page and the link bar's device buttons against kvesim on
// a pseudo-terminal: the window is started with COM1 mapped to the simulator.
#include "form1.h"
#include "kvesim_process.h"
#include "measurement_page.h"
#include "page_services.h"
#include "scripted_dialogs.h"
#include "ui_form1.h"
#include "ui_measurement_page.h"
#include "value_panel.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <memory>

using namespace kve;

namespace {

// Expected panel colours: white for a normal value, yellow for out of range or an exchange error,
// and lime for a closed contact.
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kLime(0, 255, 0);

} // namespace

// Each slot gets a new temporary working folder, a new simulator process and a new main window
// wired to the scripted dialogs.
class MeasurementTest : public QObject
{
    Q_OBJECT
private:
    // Becomes the current folder for the test, so ports.dat and izm.txt are created inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
    std::unique_ptr<test::KvesimProcess> m_sim;
    // Declared before m_form, so it is destroyed after the window that holds a pointer to it.
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;

    test::KvesimProcess& sim() { return *m_sim; }
    TForm1& form() { return *m_form; }
    MeasurementPage& page() { return *m_form->pages().measurement; }
    Ui::MeasurementPage& ui() { return page().ui(); }

    // Sends a command to the simulator's control channel and requires the reply "ok".
    void control(const std::string& command) { QCOMPARE(QString::fromStdString(sim().control(command)), QStringLiteral("ok")); }

    // One attempt and a short time-out, so a silent device costs well under a second.
    void quickFailure(uint16_t attempts = 1)
    {
        form().linkSettings().attempts = attempts;
        form().linkSettings().timeOut = 200;
    }

    QStringList boxes() const { return m_dialogs.texts(); }

private Q_SLOTS:
    // The order matters. The temporary folder is made current and ports.dat is written before
    // TForm1 is built, so the window opens COM1 on the simulator's pseudo-terminal.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        m_sim = std::make_unique<test::KvesimProcess>(KVESIM_PATH);
        // The failure message is the pseudo-terminal path.
        QVERIFY2(m_sim->ready(), m_sim->pty().c_str());
        {
            QFile map(QStringLiteral("ports.dat"));
            QVERIFY(map.open(QIODevice::WriteOnly));
            map.write("[PORTS]\r\nCOM1=" + QByteArray::fromStdString(m_sim->pty()) + "\r\n");
        }
        m_dialogs = test::ScriptedDialogs{};
        m_form = std::make_unique<TForm1>(&m_dialogs);
        QVERIFY(m_form->port().isOpen());
        // Starting the window must raise no box; any that appears is printed in the failure
        // message.
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        m_form->ui().PageControl1->setCurrentIndex(kPageMeasurement);
        // Every test starts from 187.5 and 21.25 unless it sets its own values.
        control("pressure 187.5");
        control("temperature 21.25");
    }

    // The window, and with it the open port, goes before the simulator. The old folder is restored
    // before the temporary one is removed.
    void cleanup()
    {
        m_form.reset();
        m_sim.reset();
        QDir::setCurrent(m_oldDir);
        m_dir.reset();
    }

    void startsIdleWithZeroCounters()
    {
        for (QLabel* label : {ui().Label23, ui().Label24, ui().Label25, ui().Label26})
            QCOMPARE(label->text(), QStringLiteral("0"));
        QVERIFY(!form().services().cyclicPollActive);
        // Timer3 runs from the start even though no cyclic poll is active.
        QVERIFY(page().Timer3->isActive());
        QCOMPARE(page().Timer3->objectName(), QStringLiteral("Timer3"));
        QVERIFY(ui().CheckBox5->isChecked()); // the log is on until the profile says otherwise
        QVERIFY(ui().Panel1->text().isEmpty());
    }

    void singleReadShowsValueUnitShareAndTemperature()
    {
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Результат операции"));
        QCOMPARE(m_dialogs.shown.first().icon, DialogIcon::Information);
        QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));
        QCOMPARE(ui().Label11->text(), QStringLiteral("кПа"));
        QCOMPARE(ui().Label10->text(), QStringLiteral("0 1 2 3"));
        // 49152 is 0.75 × 65536, the same three quarters shown as 75.00 % in Panel3.
        QCOMPARE(ui().Panel2->text(), QStringLiteral("49152"));
        QCOMPARE(ui().Panel3->text(), QStringLiteral("75.00 %"));
        QCOMPARE(ui().Panel4->text(), QStringLiteral("21.25"));
        for (ValuePanel* panel : {ui().Panel1, ui().Panel2, ui().Panel3, ui().Panel4})
            QCOMPARE(panel->colour(), kWhite);
        QCOMPARE(ui().Panel5->text(), QStringLiteral("Нормальное измерение"));
        QCOMPARE(ui().Panel5->colour(), colours::buttonFace());
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Нормальный обмен"));
        QCOMPARE(ui().Panel6->colour(), colours::buttonFace());
        QCOMPARE(ui().Panel7->colour(), colours::buttonFace());
    }

    void everyByteOrderGivesTheSameValue()
    {
        const char* orders[] = {"0 1 2 3", "2 3 0 1", "1 0 3 2", "3 2 1 0"};
        for (int code = 0; code < 4; ++code) {
            // Byte-order codes 0 to 3 written to register 1302 give the four labels listed in
            // orders, while the value stays 187.5.
            control("set 1302 " + std::to_string(code));
            m_dialogs.shown.clear();
            ui().Button3->click();
            QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
            QCOMPARE(ui().Label10->text(), QString::fromLatin1(orders[code]));
            QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));
            QCOMPARE(ui().Label11->text(), QStringLiteral("кПа"));
        }
    }

    // A value below the range is still read normally: five panels turn yellow and Panel5 shows "
    // НПИ ", but the exchange panel stays normal.
    void belowTheRangeShowsNpiOnYellow()
    {
        control("pressure -100");
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
        QCOMPARE(ui().Panel5->text(), QStringLiteral(" НПИ "));
        for (ValuePanel* panel : {ui().Panel1, ui().Panel2, ui().Panel3, ui().Panel4, ui().Panel5})
            QCOMPARE(panel->colour(), kYellow);
        QCOMPARE(ui().Panel1->text(), QStringLiteral("-100.0000  "));
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Нормальный обмен"));
    }

    void contactsLightTheirPanels()
    {
        // In INIT mode the device closes its INIT contact (BTN bit 6).
        control("init on");
        ui().Button3->click();
        QCOMPARE(ui().Panel7->colour(), kLime);
        for (ValuePanel* panel : {ui().Panel8, ui().Panel9, ui().Panel10, ui().Panel11})
            QCOMPARE(panel->colour(), colours::buttonFace());
        control("init off");
        ui().Button3->click();
        QCOMPARE(ui().Panel7->colour(), colours::buttonFace());
    }

    // After one good read the simulator goes silent. The value panel keeps 187.5, while the unit
    // label falls back to "%". The stored status carries the same bit that the sensor tests'
    // no-answer outcome uses.
    void silentDeviceKeepsTheLastValueAndSaysSo()
    {
        ui().Button3->click();
        quickFailure();
        control("fault noanswer");
        m_dialogs.shown.clear();
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Ошибка в обмене."));
        QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));
        QCOMPARE(ui().Label10->text(), QStringLiteral("0 1 2 3"));
        QCOMPARE(ui().Label11->text(), QStringLiteral("%"));
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Ошибка в обмене"));
        QCOMPARE(ui().Panel6->colour(), kYellow);
        QVERIFY(form().deviceParams().lastMeasurementStatus & 0x0040);
    }

    // With two attempts and one bad CRC, the second attempt succeeds. No box appears, but the
    // exchange panel shows an error and the status is exactly 0x8000.
    void readThatNeededARetryShowsTheValueAsFaulty()
    {
        quickFailure(2);
        control("set 1302 3"); // the record decodes in its own order; the page shows "0 1 2 3"
        control("pressure 50");
        control("fault badcrc 1");
        ui().Button3->click();
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        QCOMPARE(ui().Panel1->text(), QStringLiteral("50.0000    "));
        QCOMPARE(ui().Label10->text(), QStringLiteral("0 1 2 3"));
        QCOMPARE(ui().Label11->text(), QStringLiteral("%"));
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Ошибка в обмене"));
        QCOMPARE(form().deviceParams().lastMeasurementStatus, ExchangeStatus(0x8000));
        // Nothing is logged for a read that is reported as faulty.
        QVERIFY(!QFile::exists(QStringLiteral("izm.txt")));
    }

    // With CheckBox4 ticked, the page shows 100, 40 % and 25 whatever the simulator measures.
    void constantBlockWhenTicked()
    {
        ui().CheckBox4->setChecked(true);
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
        QCOMPARE(ui().Panel1->text(), QStringLiteral("100.0000   "));
        QCOMPARE(ui().Panel3->text(), QStringLiteral("40.00 %"));
        QCOMPARE(ui().Panel4->text(), QStringLiteral("25.00"));
        ui().CheckBox4->setChecked(false);
        ui().Button3->click();
        QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));
    }

    // Button6 latches 50. The later read through Button7 still returns 50 even though the pressure
    // has meanwhile become 150.
    void latchThenReadLatched()
    {
        control("pressure 50");
        ui().Button6->click();
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        control("pressure 150");
        ui().Button7->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано защелкнутое измеренное значение.")});
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Результат операции"));
        QCOMPARE(ui().Panel1->text(), QStringLiteral("50.0000    "));

        // A failed latched read reports and leaves the page as it was.
        quickFailure();
        // Exception 2 is reported with its own text, while the value and the exchange panel stay
        // as they were.
        control("fault exception=2 1");
        m_dialogs.shown.clear();
        ui().Button7->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Адрес данных выходит за допустимые границы.")});
        QCOMPARE(ui().Panel1->text(), QStringLiteral("50.0000    "));
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Нормальный обмен"));
    }

    // During the poll, Label23 counts cycles, Label25 errors and Label26 retries. The timeouts
    // leave room for slow cycles when attempts fail.
    void cyclicPollCountsCyclesErrorsAndRetries()
    {
        quickFailure(2);
        ui().Button4->click();
        QVERIFY(form().services().cyclicPollActive);
        QVERIFY(!ui().Button3->isEnabled());
        QVERIFY(!ui().Button4->isEnabled());
        QVERIFY(ui().Button5->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(ui().Label23->text().toInt() >= 1, 5000);
        QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));

        control("fault badcrc 1"); // answered on the second attempt
        // The bad CRC is answered on the second attempt: one retry and no error.
        QTRY_COMPARE_WITH_TIMEOUT(ui().Label26->text(), QStringLiteral("1"), 8000);
        QCOMPARE(ui().Label25->text(), QStringLiteral("0"));

        control("fault noanswer 2"); // both attempts silent
        QTRY_COMPARE_WITH_TIMEOUT(ui().Label25->text(), QStringLiteral("1"), 10000);
        // Both silent attempts add one error and one more retry, giving a total of 2.
        QCOMPARE(ui().Label26->text(), QStringLiteral("2"));
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Ошибка в обмене"));
        QCOMPARE(ui().Label24->text(), QStringLiteral("0"));
        // No box during cyclic reading.
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));

        ui().Button5->click();
        QVERIFY(!form().services().cyclicPollActive);
        QVERIFY(ui().Button3->isEnabled());
        QVERIFY(ui().Button4->isEnabled());
        QVERIFY(!ui().Button5->isEnabled());

        // The reset asks first; No keeps the counters.
        const QString cycles = ui().Label23->text();
        // Answers are used in order: No to the first reset question, Yes to the second.
        m_dialogs.answers = {false, true};
        ui().Button8->click();
        QCOMPARE(ui().Label23->text(), cycles);
        QCOMPARE(m_dialogs.shown.last().title, QStringLiteral("Предупреждение"));
        QCOMPARE(m_dialogs.shown.last().text, QStringLiteral("Счетчики циклов и ошибок будут сброшены!"));
        QCOMPARE(m_dialogs.shown.last().icon, DialogIcon::Information);
        ui().Button8->click();
        for (QLabel* label : {ui().Label23, ui().Label24, ui().Label25, ui().Label26})
            QCOMPARE(label->text(), QStringLiteral("0"));
    }

    // Out-of-range values are shown while polling, yet Label24 stays 0.
    void outOfRangeIsShownButNotCounted()
    {
        control("pressure -100");
        ui().Button4->click();
        QTRY_VERIFY_WITH_TIMEOUT(ui().Label23->text().toInt() >= 2, 6000);
        QCOMPARE(ui().Panel5->text(), QStringLiteral(" НПИ "));
        QCOMPARE(ui().Label24->text(), QStringLiteral("0"));
        ui().Button5->click();
    }

    void leavingThePageStopsThePoll()
    {
        ui().Button4->click();
        QTRY_VERIFY_WITH_TIMEOUT(ui().Label23->text().toInt() >= 1, 5000);
        // Switching to another page ends the cyclic poll, and the buttons return to their idle
        // state.
        form().ui().PageControl1->setCurrentIndex(kPageSensor);
        QTRY_VERIFY_WITH_TIMEOUT(!form().services().cyclicPollActive, 3000);
        QVERIFY(ui().Button3->isEnabled());
        QVERIFY(ui().Button4->isEnabled());
        QVERIFY(!ui().Button5->isEnabled());
        // The timer keeps running for the whole program, reading nothing.
        QVERIFY(page().Timer3->isActive());
    }

    // Under a Russian locale the log still uses a decimal point. Lines end in CR LF, with one line
    // per logged read: the single read plus each poll cycle. The read made after CheckBox5 is
    // cleared adds no line.
    void logLinesWhateverTheLocale()
    {
        const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "ru_RU.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        ui().Button3->click();
        ui().Button4->click();
        QTRY_VERIFY_WITH_TIMEOUT(ui().Label23->text().toInt() >= 2, 6000);
        ui().Button5->click();
        // Clearing CheckBox5 stops the log.
        QTest::mouseClick(ui().CheckBox5, Qt::LeftButton);
        QVERIFY(!page().measurementLogEnabled());
        ui().Button3->click();
        // Locales are restored before the file is checked, so a failing comparison does not leave
        // them changed for later slots.
        std::setlocale(LC_ALL, oldLocale.c_str());
        QLocale::setDefault(QLocale::c());

        QFile log(QStringLiteral("izm.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.last(), QByteArray()); // every line ends
        // One line for the single read plus one per counted cycle.
        QCOMPARE(lines.size() - 1, 1 + ui().Label23->text().toInt());
        const QRegularExpression line(QStringLiteral(
            R"(^\d\d \d\d \d{4} \d\d \d\d \d\d  PIZMF=   187\.5000 IZMERR=   0 TIZMF=      21\.25 STATP= 200 BTN=   0    \r$)"));
        for (int i = 0; i + 1 < lines.size(); ++i)
            QVERIFY2(line.match(QString::fromLatin1(lines[i])).hasMatch(), lines[i].constData());
    }

    void linkBarInitAndBlink()
    {
        // "Помигать" stops the poll and sends the blink command.
        ui().Button4->click();
        // Button2 ends the poll and sends one blink, which the simulator's stats show as blinks=1.
        form().ui().Button2->click();
        QVERIFY(!form().services().cyclicPollActive);
        QVERIFY(ui().Button3->isEnabled());
        QVERIFY(QString::fromStdString(sim().control("stats")).contains(QStringLiteral("blinks=1")));
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));

        // Away from INIT values: the device no longer answers.
        form().ui().ComboBox2->setCurrentIndex(5); // 38400
        form().ui().ComboBox3->setCurrentIndex(7);
        // ComboBox3 index 7 sets net address 7 directly.
        QCOMPARE(form().linkSettings().netAddress, uint16_t(7));

        m_dialogs.answers = {false};
        // No to the INIT question leaves baudIndex at 8, the value ComboBox2 index 5 set.
        form().ui().Button1->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Текущие настройки связи будут изменены на значения для работы в режиме INIT.")});
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Подтвердите действие"));
        QCOMPARE(form().linkSettings().baudIndex, uint16_t(8));

        m_dialogs.shown.clear();
        // Yes applies the INIT link values: baudIndex 7 (19200), no parity and address 1. The bar
        // labels follow, and a read works again.
        form().ui().Button1->click(); // Yes
        QCOMPARE(form().linkSettings().baudIndex, uint16_t(7));
        QCOMPARE(form().linkSettings().parity, uint16_t(0));
        QCOMPARE(form().linkSettings().netAddress, uint16_t(1));
        QCOMPARE(form().ui().ComboBox2->currentText(), QStringLiteral("19200"));
        QCOMPARE(form().ui().ComboBox3->currentIndex(), 1);
        QCOMPARE(form().ui().Label7->text(), QStringLiteral("COM1, 19200 , без паритета "));
        m_dialogs.shown.clear();
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});

        // A failed blink is reported.
        quickFailure();
        // One silent answer is enough to fail the blink, since quickFailure allows a single
        // attempt.
        control("fault noanswer 1");
        m_dialogs.shown.clear();
        form().ui().Button2->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
    }
};

QTEST_MAIN(MeasurementTest)
#include "test_measurement.moc"
