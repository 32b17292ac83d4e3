// The whole window against kvesim on a pseudo-terminal, started with COM1
// mapped to the simulator: the measured value read end to end, and the link
// bar's device buttons.
#include "app/form1.h"
#include "pages/measurement_page.h"
#include "support/kvesim_process.h"
#include "support/scripted_dialogs.h"
#include "ui_form1.h"
#include "ui_measurement_page.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kve;

class WindowKvesimTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
    std::unique_ptr<test::KvesimProcess> m_sim;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;

    test::KvesimProcess& sim() { return *m_sim; }
    TForm1& form() { return *m_form; }
    MeasurementPage& page() { return *m_form->pages().measurement; }
    Ui::MeasurementPage& ui() { return page().ui(); }

    void control(const std::string& command) { QCOMPARE(QString::fromStdString(sim().control(command)), QStringLiteral("ok")); }

    // One attempt and a short time-out, so a silent device costs well under a second.
    void quickFailure(uint16_t attempts = 1)
    {
        form().linkSettings().attempts = attempts;
        form().linkSettings().timeOut = 200;
    }

    QStringList boxes() const { return m_dialogs.texts(); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        m_sim = std::make_unique<test::KvesimProcess>(KVESIM_PATH);
        QVERIFY2(m_sim->ready(), m_sim->pty().c_str());
        {
            QFile map(QStringLiteral("ports.dat"));
            QVERIFY(map.open(QIODevice::WriteOnly));
            map.write("[PORTS]\r\nCOM1=" + QByteArray::fromStdString(m_sim->pty()) + "\r\n");
        }
        m_dialogs = test::ScriptedDialogs{};
        m_form = std::make_unique<TForm1>(&m_dialogs);
        QVERIFY(m_form->port().isOpen());
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        m_form->ui().PageControl1->setCurrentIndex(kPageMeasurement);
        control("pressure 187.5");
        control("temperature 21.25");
    }

    void cleanup()
    {
        m_form.reset();
        m_sim.reset();
        QDir::setCurrent(m_oldDir);
        m_dir.reset();
    }

    // The whole road of one request: button, page, device operation, Modbus
    // master, serial port, kvesim, and back into the panels.
    void singleReadThroughTheWholeWindow()
    {
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
        QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));
        QCOMPARE(ui().Label11->text(), QStringLiteral("кПа"));
        QCOMPARE(ui().Panel3->text(), QStringLiteral("75.00 %"));
        QCOMPARE(ui().Panel4->text(), QStringLiteral("21.25"));
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Нормальный обмен"));
    }

    void cyclicPollRunsOnTheWindowsTimer()
    {
        ui().Button4->click();
        QTRY_VERIFY_WITH_TIMEOUT(ui().Label23->text().toInt() >= 1, 5000);
        QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));
        form().ui().PageControl1->setCurrentIndex(kPageSensor);
        QTRY_VERIFY_WITH_TIMEOUT(!page().CyclicPollActive(), 3000);
        QVERIFY(ui().Button4->isEnabled());
    }

    void linkBarInitAndBlink()
    {
        // "Помигать" stops the poll and sends the blink command.
        ui().Button4->click();
        form().ui().Button2->click();
        QVERIFY(!page().CyclicPollActive());
        QVERIFY(ui().Button3->isEnabled());
        QVERIFY(QString::fromStdString(sim().control("stats")).contains(QStringLiteral("blinks=1")));
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));

        // Away from INIT values: the device no longer answers.
        form().ui().ComboBox2->setCurrentIndex(5); // 38400
        form().ui().ComboBox3->setCurrentIndex(7);
        QCOMPARE(form().linkSettings().netAddress, uint16_t(7));

        m_dialogs.answers = {false};
        form().ui().Button1->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Текущие настройки связи будут изменены на значения для работы в режиме INIT.")});
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Подтвердите действие"));
        QCOMPARE(form().linkSettings().baudIndex, uint16_t(8));

        m_dialogs.shown.clear();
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
        control("fault noanswer 1");
        m_dialogs.shown.clear();
        form().ui().Button2->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
    }
};

QTEST_MAIN(WindowKvesimTest)
#include "test_window_kvesim.moc"
