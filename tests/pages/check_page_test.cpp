// SPDX-License-Identifier: MIT
// The page "Поверка" alone over a fake device: a check point by point with a
// typed reference, a repeated point, a point stopped while it has not
// settled, a failed read, the certificate's files, the way to the adjustment
// panel, and the profile's fields.
#include "pages/check_page.h"
#include "support/page_rig.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace kve;
using namespace kve::test;

// Each test runs in its own working folder, where the certificate files land, over a device
// describing a 0..250 kPa range, class 0.5 and serial number 70000.
class CheckPageTest : public QObject, PageRig
{
    Q_OBJECT
private:
    std::unique_ptr<CheckPage> m_page;

    // QVERIFY returns from the enclosing function, which must return void, so it runs inside a
    // lambda; for a missing child the failure is recorded and null is still returned.
    template <class T>
    T* child(const char* name)
    {
        T* c = m_page->findChild<T*>(QString::fromLatin1(name));
        [&] { QVERIFY2(c, name); }();
        return c;
    }
    void click(const char* name) { child<QPushButton>(name)->click(); }
    // The device's reading from now on.
    void reads(float value) { putFloat(*m_bus, 256, value); }
    QString cell(int row, int column) { return child<QTableWidget>("StringGridCheck")->item(row, column)->text(); }
    QString verdict() { return child<QLabel>("LabelCheckVerdict")->text(); }

private Q_SLOTS:
    void init()
    {
        enterOwnWorkingFolder();
        startRig();
        // 0..250 kPa, class "0.5" (low byte first), serial number 70000.
        m_bus->set(1280, {2});
        putFloat(*m_bus, 1288, 0.0f);
        putFloat(*m_bus, 1290, 250.0f);
        // Two characters per word, low byte first: '0' then '.' from the first word and '5' from
        // the second spell "0.5".
        m_bus->set(1508, {uint16_t('.' << 8 | '0'), '5'});
        // Words 1 and 4464 give 1 × 65536 + 4464 = 70000, the number the certificate files below
        // carry.
        m_bus->set(1024, {20, 1, 4464, 1, 5});
        m_bus->set(260, {0x0200}); // STATP: kPa, byte order 0
        m_page = std::make_unique<CheckPage>(*m_services, m_poll);
        // Points are percentages of the range: 0, 50 and 100 % of 250 kPa are 0, 125 and 250 kPa,
        // each taken from three readings against the stability limit 0.01.
        child<QLineEdit>("EditCheckPoints")->setText(QStringLiteral("0 50 100"));
        child<QLineEdit>("EditCheckReadings")->setText(QStringLiteral("3"));
        child<QLineEdit>("EditCheckStable")->setText(QStringLiteral("0.01"));
    }

    void cleanup()
    {
        m_page.reset();
        stopRig();
    }

    void checkPointByPointThenRepeatOne()
    {
        click("ButtonCheckFound");
        QCOMPARE(boxes(), QStringList{});
        QCOMPARE(m_poll.stops, 1); // the measured value poll stopped before the reads
        QCOMPARE(child<QLabel>("LabelCheckApply")->text(), QStringLiteral("Точка 1 из 3 (0 %): подайте 0.0000 кПа"));

        reads(0.5f);
        clear();
        click("ButtonCheckMeasure");
        // Three readings, spaced by the poll period, then averaged.
        QCOMPARE(m_bus->events, (Events{"R 256x11", "r1", "R 256x11", "r1", "R 256x11"}));
        // A measured point advances the current point, counted from 0.
        QCOMPARE(m_page->currentPoint(), 1);

        // A reference typed with a comma, in bar: 1,249 bar = 124.9 kPa.
        reads(125.0f);
        child<QLineEdit>("EditCheckReference")->setText(QStringLiteral("1,249"));
        child<QComboBox>("ComboBoxCheckUnit")->setCurrentIndex(6);
        click("ButtonCheckMeasure");
        reads(252.0f);
        click("ButtonCheckMeasure");
        QCOMPARE(boxes(), QStringList{});

        // reference, mean, spread, error, γ, verdict
        const QStringList expected[] = {
            {"0.0000", "0.5000", "0.0000", "0.5000", "0.200", "годен"},
            {"124.9000", "125.0000", "0.0000", "0.1000", "0.040", "годен"},
            {"250.0000", "252.0000", "0.0000", "2.0000", "0.800", "не годен"},
        };
        // The reduced error is the error over the 250 kPa span in percent: 0.5 / 250 × 100 = 0.200
        // and 2.0 / 250 × 100 = 0.800; only the last exceeds class 0.5, and that one failure fails
        // the whole check.
        for (int row = 0; row < 3; ++row)
            QCOMPARE((QStringList{cell(row, 3), cell(row, 4), cell(row, 5), cell(row, 6), cell(row, 7), cell(row, 9)}),
                     expected[row]);
        QCOMPARE(verdict(), QStringLiteral("Заключение до настройки: не годен"));

        // The top point again, after the pressure was set right.
        child<QTableWidget>("StringGridCheck")->selectRow(2);
        // Repeat moves the current point back to the selected row; its new readings replace the
        // old ones and the verdict is worked out again over all points.
        click("ButtonCheckRepeat");
        QCOMPARE(m_page->currentPoint(), 2);
        reads(250.1f);
        click("ButtonCheckMeasure");
        QCOMPARE(cell(2, 6), QStringLiteral("0.1000"));
        QCOMPARE(verdict(), QStringLiteral("Заключение до настройки: годен"));
        // After the last point the current point runs past the end, to 3.
        QCOMPARE(m_page->currentPoint(), 3);
        QCOMPARE(m_page->asFound()->points[2].readings.size(), size_t(3)); // the first try's readings are gone
    }

    void stoppedWhileNotSettledOrReadFails()
    {
        click("ButtonCheckFound");
        // The reading wanders: it never settles; the engineer stops after a while.
        int waits = 0;
        // duringWait runs at each wait between readings; alternating 0 and 1 keeps the spread far
        // above the 0.01 limit, and the fifth wait presses Stop.
        m_bus->duringWait = [&] {
            reads(waits % 2 ? 1.0f : 0.0f);
            if (++waits == 5)
                m_page->ButtonStopClick();
        };
        click("ButtonCheckMeasure");
        m_bus->duringWait = nullptr;
        QCOMPARE(waits, 5);
        QVERIFY(!m_page->asFound()->points[0].measured());
        QCOMPARE(m_page->currentPoint(), 0);
        QCOMPARE(child<QLabel>("LabelCheckProgress")->text(), QStringLiteral("Измерение точки остановлено."));
        QVERIFY(child<QPushButton>("ButtonCheckMeasure")->isEnabled());
        QVERIFY(!child<QPushButton>("ButtonCheckStop")->isEnabled());

        // Leaving the page stops it the same way.
        bool current = true;
        // The page asks whether it is still current while measuring; turning false during a wait
        // ends the measurement just as Stop does.
        m_services->isCurrentPage = [&](PageIndex) { return current; };
        m_bus->duringWait = [&] {
            reads(waits++ % 2 ? 1.0f : 0.0f);
            current = false;
        };
        click("ButtonCheckMeasure");
        m_bus->duringWait = nullptr;
        QVERIFY(!m_page->asFound()->points[0].measured());
        m_services->isCurrentPage = [](PageIndex) { return true; };

        clear();
        // Transaction 1 is the second reading: it fails after one wait, a single dialog reports
        // it, and no third read is tried.
        nextOutcome(1, kSilentDevice);
        click("ButtonCheckMeasure");
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_bus->events, (Events{"R 256x11", "r1", "R 256x11"}));
        QVERIFY(!m_page->asFound()->points[0].measured());
    }

    void classTypedWhenTheDeviceHasNone()
    {
        // With both class words zero the class must be typed; until it is, no as-found record
        // exists.
        m_bus->set(1508, {0, 0});
        click("ButtonCheckFound");
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Ошибка ввода"));
        QVERIFY(!m_page->asFound());
        clear();
        // A comma is taken as the decimal point, and the typed class sets both the error and the
        // variation limit.
        child<QLineEdit>("EditCheckClass")->setText(QStringLiteral("0,25"));
        click("ButtonCheckFound");
        QCOMPARE(boxes(), QStringList{});
        QCOMPARE(m_page->asFound()->limits.error, 0.25);
        QCOMPARE(m_page->asFound()->limits.variation, 0.25);
    }

    void certificateFilesAndAdjustment()
    {
        click("ButtonCheckCertificate");
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Ошибка ввода")); // nothing checked yet
        click("ButtonCheckFound");
        reads(0.0f);
        click("ButtonCheckMeasure");

        QSignalSpy wanted(m_page.get(), &CheckPage::adjustmentWanted);
        click("ButtonCheckAdjust");
        QCOMPARE(wanted.count(), 1);

        // ButtonCheckLeft starts the as-left pass while the as-found record is kept.
        click("ButtonCheckLeft");
        QVERIFY(m_page->asFound() && m_page->asLeft());
        click("ButtonCheckMeasure");
        clear();
        // Each certificate takes the next number for the serial, 70000-1 then 70000-2, each
        // written as a pdf and a csv under certificates/70000.
        click("ButtonCheckCertificate");
        click("ButtonCheckCertificate");
        QCOMPARE(m_dialogs.shown.size(), 2);
        QVERIFY(boxes()[1].contains(QStringLiteral("Свидетельство № 70000-2 записано")));
        for (const char* name : {"certificates/70000/70000-1.pdf", "certificates/70000/70000-1.csv",
                                 "certificates/70000/70000-2.pdf", "certificates/70000/70000-2.csv"})
            QVERIFY2(QFile::exists(QString::fromLatin1(name)), name);
        QFile csv(QStringLiteral("certificates/70000/70000-1.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        QVERIFY(text.contains(QStringLiteral(",as_found,1,")));
        QVERIFY(text.contains(QStringLiteral(",as_left,1,")));
    }

    void profileFields()
    {
        ProfileValues profile;
        profile.pageKeys[QStringLiteral("POVERKA/ref_name")] = QStringLiteral("Калибратор");
        profile.pageKeys[QStringLiteral("POVERKA/readings")] = QStringLiteral("7");
        // Keys absent from the profile are reset: the points field takes the default sequence, not
        // the "0 50 100" that init typed.
        m_page->showProfile(profile);
        QCOMPARE(child<QLineEdit>("EditRefName")->text(), QStringLiteral("Калибратор"));
        QCOMPARE(child<QLineEdit>("EditCheckReadings")->text(), QStringLiteral("7"));
        QCOMPARE(child<QLineEdit>("EditCheckPoints")->text(), QStringLiteral("0 25 50 75 100 75 50 25 0"));
        child<QLineEdit>("EditTechnician")->setText(QStringLiteral(" Иванов "));
        ProfileValues saved;
        // Gathering trims the text and writes as many keys as kCheckProfileKeys holds.
        m_page->gatherProfile(saved);
        QCOMPARE(saved.pageKeys.at(QStringLiteral("POVERKA/technician")), QStringLiteral("Иванов"));
        QCOMPARE(saved.pageKeys.size(), kCheckProfileKeys.size());
    }
};

QTEST_MAIN(CheckPageTest)
#include "check_page_test.moc"
