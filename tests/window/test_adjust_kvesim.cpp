// SPDX-License-Identifier: MIT
// Zero and span adjustment through the whole window against kvesim, whose
// pressure the test sets: the results reach the device and its reading, the
// calibration record follows the writes, and leaving the overlay locks the
// device again.
#include "kvesim_window.h"
#include "pages/sensor_page.h"
#include "pages/value_panel.h"
#include "ui_sensor_page.h"

#include <QTest>
#include <QTimer>

using namespace kve;
using kve::test::KvesimWindow;

namespace {

QStringList recordLines()
{
    QFile file(QStringLiteral("calib.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

} // namespace

class AdjustKvesimTest : public QObject, KvesimWindow
{
    Q_OBJECT
private:
    SensorPage& page() { return *m_form->pages().find<SensorPage>(); }
    Ui::SensorPage& ui() { return page().ui(); }

    void control(const std::string& command) { QCOMPARE(KvesimWindow::control(command), std::string("ok")); }

    void open(uint16_t zeroCount, uint16_t spanCount)
    {
        AdjustSettings settings = page().adjustSettings();
        settings.zeroCount = zeroCount;
        settings.spanCount = spanCount;
        page().setAdjustSettings(settings);
        ui().Button13->click();
        QVERIFY(page().AdjustPanelOpen());
        m_dialogs.shown.clear();
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        QVERIFY2(startWindow(why), qPrintable(why));
        m_form->ui().PageControl1->setCurrentIndex(kPageSensor);
    }
    void cleanup() { stopWindow(); }

    void zeroToTheReference()
    {
        control("pressure 0.7");
        control("set 1568 16128 0"); // SHIFT_USR 0.5: the device reads 1.2
        open(4, 32);
        QCOMPARE(ui().Panel42->text(), QStringLiteral("1.2000     "));
        ui().Button50->click();
        QCOMPARE(ui().Edit96->text(), QStringLiteral("-0.700000    "));
        QCOMPARE(ui().Edit96->palette().color(QPalette::Base), colours::kLime);
        QVERIFY(m_dialogs.shown.isEmpty());

        // Cancelled: nothing written, nothing recorded.
        m_dialogs.answers = {false};
        ui().Button51->click();
        QCOMPARE(floatAt(1568), 0.5f);
        QVERIFY(recordLines().isEmpty());

        ui().Button51->click();
        QCOMPARE(boxes().last(), QStringLiteral("Запись смещения датчика успешно осуществлена."));
        QCOMPARE(floatAt(1568), -0.7f);
        QVERIFY(std::fabs(floatAt(290)) < 1e-5f); // what the device now reads
        // and the panel shows it at once, without another "Прочитать".
        QCOMPARE(ui().Panel42->text().trimmed(), QStringLiteral("0.0000"));
        const QStringList lines = recordLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].contains(QStringLiteral(",COM1,1,,ноль,0,1.2,кПа,-0.7,,")), qPrintable(lines[1]));
    }

    void spanToTheReference()
    {
        control("pressure 245");
        open(32, 3);
        ui().Button52->click();
        QCOMPARE(ui().Edit98->text(), QStringLiteral("1.000000     "));
        ui().Button53->click();
        QCOMPARE(boxes().last(), QStringLiteral("Запись подстройки диапазона датчика успешно осуществлена."));
        QCOMPARE(QString::number(floatAt(1300), 'f', 6), QStringLiteral("1.020408"));
        QCOMPARE(floatAt(1572), 1.0f);
        QVERIFY(std::fabs(floatAt(290) - 250.0f) < 1e-3f);
        QCOMPARE(recordLines().size(), 2);
        // The exit locks and reads the settings back.
        ui().Button54->click();
        QCOMPARE(probeProtectedWrite(), uint16_t(3));
        QCOMPARE(ui().Edit13->text(), QStringLiteral("1.020408     "));
    }

    void leavingThePageDuringTheLoopLocksTheDevice()
    {
        control("pressure 0.7");
        open(30, 32);
        // Leave as soon as the averaging has begun, as a user clicking a tab would.
        QTimer leave;
        connect(&leave, &QTimer::timeout, this, [this, &leave] {
            if (ui().Panel43->text() == QStringLiteral("Накапливаем результаты измерений")) {
                leave.stop();
                m_form->ui().PageControl1->setCurrentIndex(kPageMeasurement);
            }
        });
        leave.start(10);
        ui().Button50->click();
        QVERIFY(!leave.isActive());
        QVERIFY(ui().Panel41->isHidden());
        QCOMPARE(ui().Panel43->text(), QString());
        QCOMPARE(ui().Edit96->text(), QStringLiteral("0.000000     "));
        QCOMPARE(floatAt(1568), 0.0f);
        QCOMPARE(probeProtectedWrite(), uint16_t(3));
    }

    void pageChangesWithTheOverlayClosedSendNothing()
    {
        const long received = stat("received");
        m_form->ui().PageControl1->setCurrentIndex(kPageMeasurement);
        m_form->ui().PageControl1->setCurrentIndex(kPageSensor);
        m_form->ui().PageControl1->setCurrentIndex(kPageExchange);
        QCOMPARE(stat("received"), received);
    }

    void refusedOpeningMakesTheAdjustmentDoNothing()
    {
        control("set 1154 21");
        m_dialogs.answers = {true, false};
        ui().Button13->click();
        QVERIFY(!page().AdjustPanelOpen());
        QVERIFY(!ui().Panel41->isHidden());
        m_dialogs.shown.clear();
        const long received = stat("received");
        ui().Button50->click();
        QCOMPARE(stat("received"), received);
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // A fresh start holds the profile's range (0-250); the manual trim's 30 %
    // limit is taken from the device's own (0-100 kPa here).
    void manualTrimLimitIsTheDevicesRange()
    {
        control("set 1290 17096 0"); // diap_max 100.0
        QCOMPARE(m_form->deviceParams().diap_max, 250.0f);
        ui().ComboBox7->setCurrentIndex(2); // kPa
        ui().Edit15->setText(QStringLiteral("1"));
        ui().Edit16->setText(QStringLiteral("30.2"));
        ui().Button15->click(); // the never-read question and the confirmation answered Yes
        QCOMPARE(boxes().last(), QStringLiteral("Данные пользовательского смещения выходят за допустимый диапазон. "
                                                "Проверьте значение. Допустимо от -30 до 30 кПа (30 % диапазона "
                                                "датчика)."));
        QCOMPARE(floatAt(1568), 0.0f);
        ui().Edit16->setText(QStringLiteral("30.1"));
        ui().Button15->click();
        QCOMPARE(boxes().last(), QStringLiteral("Запись параметров датчика успешно осуществлена."));
        QCOMPARE(floatAt(1568), 30.1f);
    }

    void zeroCountZeroOrOneTakesTwoReadings()
    {
        control("pressure 0.7");
        for (uint16_t count : {uint16_t(0), uint16_t(1)}) {
            open(count, 32);
            const long reads = stat("read");
            ui().Button50->click();
            // Two reads each of the shift and range groups, then two readings.
            QCOMPARE(stat("read") - reads, 6L);
            QCOMPARE(ui().Edit96->text(), QStringLiteral("-0.700000    "));
        }
    }
};

QTEST_MAIN(AdjustKvesimTest)
#include "test_adjust_kvesim.moc"
