// SPDX-License-Identifier: MIT
// The check page through the whole window against kvesim, driven as a user
// would: an as-found check of a device with a zero and span error, the
// adjustment panel opened from the check page, zero and span trimmed there,
// the panel left (locking the device), the as-left check passing, and the
// certificate written.
#include "kvesim_window.h"
#include "pages/check_page.h"
#include "pages/sensor_page.h"
#include "ui_sensor_page.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kve;
using kve::test::KvesimWindow;

class CheckKvesimTest : public QObject, KvesimWindow
{
    Q_OBJECT
private:
    CheckPage& check() { return *m_form->pages().find<CheckPage>(); }
    SensorPage& sensor() { return *m_form->pages().find<SensorPage>(); }
    void click(const char* name) { check().findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    void type(const char* name, const QString& text)
    {
        check().findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
    }
    void control(const std::string& command) { QCOMPARE(KvesimWindow::control(command), std::string("ok")); }

    // Each point at the pressure the page asks for, the nominal as reference.
    void runPoints(const std::vector<double>& pressures)
    {
        for (const double kpa : pressures) {
            control("pressure " + QString::number(kpa).toStdString()); // not the locale's decimal comma
            click("ButtonCheckMeasure");
        }
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        QVERIFY2(startWindow(why), qPrintable(why));
        m_form->ui().PageControl1->setCurrentIndex(kPageCheck);
    }
    void cleanup() { stopWindow(); }

    void foundTrimmedLeftAndCertified()
    {
        // Reads 1.004 p + 0.5 over 0..250 kPa, class "0.1".
        control("set 1568 0x3F00 0");
        control("set 1572 0x3F80 0x8312");
        m_form->services().pollPeriodMs = 20;
        type("EditCheckPoints", QStringLiteral("0 100 0"));
        type("EditCheckReadings", QStringLiteral("3"));
        type("EditCheckStable", QStringLiteral("0.01"));
        type("EditRefName", QStringLiteral("Калибратор <1>"));
        click("ButtonCheckFound");
        runPoints({0, 250, 0});
        QVERIFY(check().asFound());
        QCOMPARE(check().asFound()->figures().overall, Verdict::Fail);
        QCOMPARE(boxes(), QStringList{});

        // The adjustment panel of the sensor page, as its own button opens it.
        click("ButtonCheckAdjust");
        QCOMPARE(m_form->ui().PageControl1->currentIndex(), int(kPageSensor));
        QVERIFY(sensor().AdjustPanelOpen());
        AdjustSettings few = sensor().adjustSettings();
        few.zeroCount = 2;
        few.spanCount = 2;
        sensor().setAdjustSettings(few);
        control("pressure 0");
        sensor().ui().Edit97->setText(QStringLiteral("0"));
        sensor().ui().Button50->click();
        sensor().ui().Button51->click();
        control("pressure 250");
        sensor().ui().Edit99->setText(QStringLiteral("250"));
        sensor().ui().Button52->click();
        sensor().ui().Button53->click();
        sensor().ui().Button54->click();
        QCOMPARE(probeProtectedWrite(), uint16_t(3)); // locked again

        m_form->ui().PageControl1->setCurrentIndex(kPageCheck);
        m_dialogs.shown.clear();
        click("ButtonCheckLeft");
        runPoints({0, 250, 0});
        QCOMPARE(boxes(), QStringList{});
        QVERIFY(check().asLeft());
        QCOMPARE(check().asLeft()->figures().overall, Verdict::Pass);
        QVERIFY(check().asFound()); // kept for the same certificate

        click("ButtonCheckCertificate");
        QVERIFY2(boxes().last().contains(QStringLiteral("записано")), qPrintable(boxes().join('|')));
        const QStringList files = QDir(QStringLiteral("certificates/70000")).entryList(QDir::Files);
        QCOMPARE(files, (QStringList{QStringLiteral("70000-1.csv"), QStringLiteral("70000-1.pdf")}));
    }
};

QTEST_MAIN(CheckKvesimTest)
#include "test_check_kvesim.moc"
