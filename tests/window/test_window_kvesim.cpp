// SPDX-License-Identifier: MIT
// The whole window against kvesim on a pseudo-terminal, started with COM1
// mapped to the simulator: the measured value read end to end, the link
// bar's device buttons, and the exchange parameters page moving the device
// to another link with the PC following it.
#include "app/form1.h"
#include "kvesim_window.h"
#include "pages/exchange_page.h"
#include "pages/measurement_page.h"
#include "pages/trend_chart.h"
#include "ui_exchange_page.h"
#include "ui_form1.h"
#include "ui_measurement_page.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace kve;

class WindowKvesimTest : public QObject, test::KvesimWindow
{
    Q_OBJECT
private:
    MeasurementPage& page() { return *m_form->pages().find<MeasurementPage>(); }
    Ui::MeasurementPage& ui() { return page().ui(); }

    void control(const std::string& command)
    {
        QCOMPARE(QString::fromStdString(sim().control(command)), QStringLiteral("ok"));
    }

    // One attempt and a short time-out, so a silent device costs well under a second.
    void quickFailure(uint16_t attempts = 1)
    {
        form().linkSettings().attempts = attempts;
        form().linkSettings().timeOut = 200;
    }

    Ui::ExchangePage& exchange() { return m_form->pages().find<ExchangePage>()->ui(); }
    // 115200 baud, even parity, address 5 chosen on the exchange page.
    void chooseNewLink(const QString& delay = QStringLiteral("0"))
    {
        form().ui().PageControl1->setCurrentIndex(kPageExchange);
        exchange().ComboBox14->setCurrentIndex(7);
        exchange().CheckBox19->setChecked(true);
        exchange().CheckBox20->setChecked(true);
        exchange().ComboBox15->setCurrentIndex(5);
        exchange().Edit86->setText(delay);
    }
    std::string deviceLink() { return sim().control("get 1032 3"); }

private Q_SLOTS:
    void init()
    {
        QString why;
        QVERIFY2(startWindow(why), qPrintable(why));
        m_form->ui().PageControl1->setCurrentIndex(kPageMeasurement);
        control("pressure 187.5");
        control("temperature 21.25");
    }

    void cleanup() { stopWindow(); }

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

    // The configuration saved from the menu, changed on the device, and
    // written back from the file: the device holds the saved values again and
    // keeps its link when the link question is answered No. A file of another
    // format is refused with its reason before anything is written, and one of
    // another sensor gives that sensor only its settings, when asked.
    void configurationSavedAndRestored()
    {
        const auto writes = [&] {
            const std::string stats = sim().control("stats");
            const size_t at = stats.find(" write=");
            return at == std::string::npos ? -1 : std::stoi(stats.substr(at + 7));
        };
        QAction* save = form().findChild<QAction*>(QStringLiteral("ActionSaveConfiguration"));
        QAction* restore = form().findChild<QAction*>(QStringLiteral("ActionRestoreConfiguration"));
        QVERIFY(save && restore);
        m_dialogs.fileNames = {QDir::current().filePath(QStringLiteral("conf"))};
        save->trigger();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Конфигурация прибора сохранена в файл conf.ini.")});
        const std::string saved = sim().control("get 65528 2");
        const std::string link = deviceLink();
        control("set 65528 4660 2748");

        m_dialogs = test::ScriptedDialogs{};
        m_dialogs.fileNames = {QDir::current().filePath(QStringLiteral("conf.ini"))};
        m_dialogs.answers = {false, true}; // not the link; write
        restore->trigger();
        QCOMPARE(boxes().last(),
                 QStringLiteral("Конфигурация прибора восстановлена из файла conf.ini и проверена чтением."));
        QVERIFY2(boxes().join(QLatin1Char('|')).contains(QStringLiteral("[USER_REGISTERS]")),
                 qPrintable(boxes().join(QLatin1Char('|'))));
        QCOMPARE(sim().control("get 65528 2"), saved);
        QCOMPARE(deviceLink(), link);

        QFile file(QStringLiteral("conf.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray other = file.readAll();
        file.close();
        other.replace("format=1", "format=2");
        QFile bad(QStringLiteral("other.ini"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(other);
        bad.close();
        const int before = writes();
        m_dialogs = test::ScriptedDialogs{};
        m_dialogs.fileNames = {QDir::current().filePath(QStringLiteral("other.ini"))};
        restore->trigger();
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(boxes().first().contains(QStringLiteral("формате 2")), qPrintable(boxes().first()));
        QCOMPARE(writes(), before);

        // Another sensor (serial 4242, the file's is 70000) with its own
        // polynomial: the question names both numbers; No writes nothing, Yes
        // writes the settings and leaves the calibration as the sensor has it.
        control("set 1025 0 4242");
        control("set 1343 0x4000 0"); // A1 = 2.0
        control("set 65528 4660 2748");
        const std::string polynomial = sim().control("get 1341 134");
        m_dialogs = test::ScriptedDialogs{};
        m_dialogs.fileNames = {QDir::current().filePath(QStringLiteral("conf.ini"))};
        m_dialogs.answers = {false, false}; // not the link; not onto this sensor
        restore->trigger();
        QCOMPARE(boxes().size(), 2);
        QVERIFY2(boxes()[1].startsWith(QStringLiteral("Конфигурация сохранена с датчика с заводским номером 70000, а "
                                                      "подключён датчик с номером 4242.")),
                 qPrintable(boxes()[1]));
        QCOMPARE(writes(), before);

        m_dialogs = test::ScriptedDialogs{};
        m_dialogs.fileNames = {QDir::current().filePath(QStringLiteral("conf.ini"))};
        m_dialogs.answers = {false, true, true}; // not the link; only the settings; write
        restore->trigger();
        QVERIFY2(boxes()[2].contains(QStringLiteral("[POLYNOMIAL] A1: 1 → 2 (калибровка датчика)")),
                 qPrintable(boxes()[2]));
        QCOMPARE(boxes().last(), QStringLiteral("Настройки датчика перенесены из файла conf.ini без его калибровки и "
                                                "проверены чтением."));
        QCOMPARE(sim().control("get 65528 2"), saved);
        QCOMPARE(sim().control("get 1341 134"), polynomial);
    }

    void trafficMonitorListsEveryFrame()
    {
        QAction* show = form().findChild<QAction*>(QStringLiteral("ActionTraffic"));
        QVERIFY(show);
        QCOMPARE(show->text(), QStringLiteral("Обмен по линии"));
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        // A frame from before the monitor was first opened is listed too.
        ui().Button3->click();
        show->trigger();
        auto* view = form().findChild<QTableView*>(QStringLiteral("TrafficView"));
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->model()->rowCount(), 2);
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
        QCOMPARE(form().statusBar()->currentMessage(), QStringLiteral("Прибор принял команду: светодиод мигает."));

        // Away from INIT values: the device no longer answers.
        form().ui().ComboBox2->setCurrentIndex(5); // 38400
        form().ui().ComboBox3->setCurrentIndex(7);
        QCOMPARE(form().linkSettings().netAddress, uint16_t(7));

        m_dialogs.answers = {false};
        form().ui().Button1->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral(
                              "Текущие настройки связи будут изменены на значения для работы в режиме INIT.")});
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Подтвердите действие"));
        QCOMPARE(form().linkSettings().baudIndex, uint16_t(8));

        m_dialogs.shown.clear();
        form().ui().Button1->click(); // Yes
        QCOMPARE(form().linkSettings().baudIndex, uint16_t(kBaudIndex19200));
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
        form().statusBar()->clearMessage();
        form().ui().Button2->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
        QCOMPARE(form().statusBar()->currentMessage(), QString()); // no confirmation of a failed command
    }

    void linkWriteMovesDeviceAndPc()
    {
        chooseNewLink();
        exchange().Button25->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные конфигурации будут переписаны?."),
                                       QStringLiteral("Запись параметров обмена модуля успешно осуществлена.")}));
        QCOMPARE(deviceLink(), std::string("ok 5 10 2"));
        QCOMPARE(sim().control("device"), std::string("ok 5@115200/even*"));
        QCOMPARE(sim().control("get 1278 2"), std::string("ok 0 0")); // locked again, at the new link

        // The link bar shows the new link.
        QCOMPARE(form().ui().ComboBox2->currentText(), QStringLiteral("115200"));
        QVERIFY(form().ui().CheckBox1->isChecked());
        QVERIFY(form().ui().CheckBox2->isChecked());
        QCOMPARE(form().ui().ComboBox3->currentIndex(), 5);

        // The next read goes out to address 5, at 115200 with even parity
        // (kvesim answers no other rate or parity).
        form().linkSettings().useLogFile = 1;
        form().ui().PageControl1->setCurrentIndex(kPageMeasurement);
        m_dialogs.shown.clear();
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
        QFile log(QStringLiteral("COM.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Send: 05 03 01 00 00 0b"));

        // At the old link the device no longer answers.
        quickFailure();
        form().ui().ComboBox2->setCurrentIndex(4);
        form().ui().CheckBox1->setChecked(false);
        form().ui().ComboBox3->setCurrentIndex(1);
        m_dialogs.shown.clear();
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
    }

    void linkWriteInInitModeKeepsThePcsLink()
    {
        control("init on");
        chooseNewLink();
        exchange().Button25->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные конфигурации будут переписаны?."),
                                       QStringLiteral("Запись параметров обмена модуля успешно осуществлена."),
                                       QStringLiteral("Прибор находится в INIT режиме. Будьте внимательны при выборе "
                                                      "параметров обмена.")}));
        QCOMPARE(deviceLink(), std::string("ok 5 10 2"));
        QCOMPARE(form().linkSettings().baudIndex, uint16_t(kBaudIndex19200));
        QCOMPARE(form().linkSettings().parity, uint16_t(0));
        QCOMPARE(form().linkSettings().netAddress, uint16_t(1));
        QCOMPARE(form().ui().ComboBox2->currentText(), QStringLiteral("19200"));
        m_dialogs.shown.clear();
        form().ui().PageControl1->setCurrentIndex(kPageMeasurement);
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
    }

    void replyDelayAsWritten()
    {
        chooseNewLink(QStringLiteral("abc"));
        const std::string before = sim().control("stats");
        exchange().Button25->click();
        QCOMPARE(boxes(),
                 (QStringList{QStringLiteral("Вводимое время задержки не получается представить целым числом.")}));
        QCOMPARE(sim().control("stats"), before);

        // 300 goes out as 255; the device stays where it is.
        exchange().ComboBox14->setCurrentIndex(4);
        exchange().CheckBox19->setChecked(false);
        exchange().CheckBox20->setChecked(false);
        exchange().ComboBox15->setCurrentIndex(1);
        exchange().Edit86->setText(QStringLiteral("300"));
        m_dialogs.shown.clear();
        exchange().Button25->click();
        QCOMPARE(boxes().last(), QStringLiteral("Запись параметров обмена модуля успешно осуществлена."));
        QCOMPARE(sim().control("get 1050"), std::string("ok 255"));
        QCOMPARE(exchange().Edit86->text(), QStringLiteral("255"));
        QCOMPARE(form().linkSettings().replyDelay, uint16_t(255));
    }

    void serialNumberSplitsIntoHalves()
    {
        form().ui().PageControl1->setCurrentIndex(kPageExchange);
        exchange().Button26->click();
        QCOMPARE(boxes(),
                 QStringList{QStringLiteral("Чтение заводского номера и даты изготовления успешно осуществлено.")});
        QCOMPARE(exchange().Edit90->text(), QStringLiteral("1"));
        QCOMPARE(exchange().Edit91->text(), QStringLiteral("4464"));
        QTest::mouseClick(exchange().CheckBox34, Qt::LeftButton, {}, exchange().CheckBox34->rect().center());
        QCOMPARE(exchange().Edit100->text(), QStringLiteral("70000"));
        QTest::mouseClick(exchange().CheckBox34, Qt::LeftButton, {}, exchange().CheckBox34->rect().center());
        QCOMPARE(exchange().Edit90->text(), QStringLiteral("1"));
        QCOMPARE(exchange().Edit91->text(), QStringLiteral("4464"));
    }
};

QTEST_MAIN(WindowKvesimTest)
#include "test_window_kvesim.moc"
