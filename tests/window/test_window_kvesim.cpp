// The whole window against kvesim on a pseudo-terminal, started with COM1
// mapped to the simulator: the measured value read end to end, and the link
// bar's device buttons.
#include "app/form1.h"
#include "pages/measurement_page.h"
#include "pages/trend_chart.h"
#include "support/kvesim_process.h"
#include "support/scripted_dialogs.h"
#include "ui_form1.h"
#include "ui_measurement_page.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTableView>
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

    void trafficMonitorListsEveryFrame()
    {
        QAction* show = form().findChild<QAction*>(QStringLiteral("ActionTraffic"));
        QVERIFY(show);
        QCOMPARE(show->text(), QStringLiteral("Обмен по линии"));
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        show->trigger();
        auto* view = form().findChild<QTableView*>(QStringLiteral("TrafficView"));
        QVERIFY(view && view->isVisible());
        ui().Button3->click();
        quickFailure();
        control("fault noanswer 1");
        m_dialogs.shown.clear();
        ui().Button3->click();
        QAbstractItemModel* model = view->model();
        QTRY_COMPARE(model->rowCount(), 4);
        const auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
        QCOMPARE(cell(0, 1), QStringLiteral("→"));
        QCOMPARE(cell(0, 2), QStringLiteral("01 03 01 00 00 0B 05 F1"));
        QCOMPARE(cell(0, 3), QStringLiteral("чтение 256 ×11"));
        QVERIFY2(cell(1, 3).startsWith(QStringLiteral("ответ с 256: 0x433B 0x8000")), qPrintable(cell(1, 3)));
        QVERIFY(!model->index(1, 3).data(Qt::BackgroundRole).isValid());
        // The silent attempt: highlighted, with its status text.
        QCOMPARE(cell(3, 3), QStringLiteral("нет ответа — Ответа не было."));
        QCOMPARE(model->index(3, 3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));

        // Saved as text, as many lines as frames.
        m_dialogs.fileNames = {QDir::current().filePath(QStringLiteral("traffic.txt"))};
        form().findChild<QPushButton*>(QStringLiteral("TrafficSave"))->click();
        QFile saved(QStringLiteral("traffic.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = saved.readAll().split('\n');
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[0].contains("→ 01 03 01 00 00 0B 05 F1  чтение 256 ×11"));

        // Paused, nothing more is taken; cleared, nothing is left.
        form().findChild<QPushButton*>(QStringLiteral("TrafficPause"))->click();
        ui().Button3->click();
        form().findChild<QPushButton*>(QStringLiteral("TrafficClear"))->click();
        QCOMPARE(model->rowCount(), 0);
    }

    void cyclicPollRunsOnTheWindowsTimer()
    {
        ui().Button4->click();
        QTRY_VERIFY_WITH_TIMEOUT(ui().Label23->text().toInt() >= 1, 5000);
        QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));
        // The reading is on the trend too.
        QVERIFY(!page().trend().history().points().empty());
        QCOMPARE(page().trend().history().points().back().value, 187.5f);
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
