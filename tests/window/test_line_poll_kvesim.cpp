// SPDX-License-Identifier: MIT
// The page "Опрос линии" in the whole window against a kvesim line of three
// devices: typed addresses, the poll started and stopped, the trend's
// markers with their statistics, its CSV and PNG, the log, and another
// page's exchange stopping the poll.
#include "kvesim_window.h"
#include "pages/line_poll_page.h"
#include "pages/line_trend_chart.h"
#include "pages/page_services.h"
#include "ui_line_poll_page.h"

#include <QDir>
#include <QTest>
#include <QTimer>

using namespace kve;
using kve::test::KvesimWindow;

// KvesimWindow is the second base. The window (m_form), its scripted dialogs (m_dialogs), the
// simulator's control channel and startWindow/stopWindow are used through it, so each test below
// runs against a fresh window and a fresh three-device line.
class LinePollKvesimTest : public QObject, KvesimWindow
{
    Q_OBJECT
private:
    // The page is looked up through the form on every call rather than kept, because init builds a
    // new window for each test and a stored reference would outlive it.
    LinePollPage& page() { return *m_form->pages().find<LinePollPage>(); }
    Ui::LinePollPage& ui() { return page().ui(); }
    // Columns used below: 3 is the device's name, 4 its value with unit, 8 its state, 9 a cell
    // that stays empty until the device has answered in a poll.
    QString cell(int row, int column) { return ui().LineTable->item(row, column)->text(); }

private Q_SLOTS:
    void init()
    {
        // startWindow fills this with the reason when it fails, so QVERIFY2 prints why the window
        // or simulator did not come up.
        QString why;
        // Three simulated devices at addresses 1, 2 and 3, all at 19200 baud without parity, so
        // one link setting reaches the whole line.
        QVERIFY2(startWindow(why, {{"--device", "address=1,baud=19200,parity=none", "--device",
                                    "address=2,baud=19200,parity=none", "--device", "address=3,baud=19200,parity=none"},
                                   {}}),
                 qPrintable(why));
        // Each device is selected on the control channel and given pressure a*100, that is 100,
        // 200 and 300 kPa; the cells, statistics, CSV and log checks below rely on these values.
        for (const int a : {1, 2, 3}) {
            // The device command only has to begin with "ok" (rfind at 0), since its reply may
            // carry more text; the pressure command must answer exactly "ok".
            QVERIFY(control("device " + std::to_string(a)).rfind("ok", 0) == 0);
            QCOMPARE(control("pressure " + std::to_string(a * 100)), std::string("ok"));
        }
        // The poll page is made current before each test; switching away from it stops the poll,
        // as the last test shows.
        m_form->ui().PageControl1->setCurrentIndex(kPageLinePoll);
    }
    void cleanup() { stopWindow(); }

    void pollMarkExportAndStop()
    {
        // A typing error first: told, nothing added.
        ui().LineAddressEdit->setText(QStringLiteral("1,300"));
        ui().LineAddButton->click();
        QCOMPARE(m_dialogs.shown.size(), 1);
        QVERIFY(boxes().last().contains(QStringLiteral("«300» вне диапазона")));
        QCOMPARE(ui().LineTable->rowCount(), 0);
        // Cleared so that the check after the CSV and PNG saves sees only boxes raised from there
        // on.
        m_dialogs.shown.clear();

        ui().LineAddressEdit->setText(QStringLiteral("1-3"));
        ui().LineAddButton->click();
        QCOMPARE(ui().LineTable->rowCount(), 3);
        // The log is switched on before the start, so the poll writes a line_*.csv file.
        ui().LineLogCheck->setChecked(true);
        ui().LineStartButton->click();
        QVERIFY(page().CyclicPollActive());
        QVERIFY(!ui().LineStartButton->isEnabled());
        // Waits up to 10 s for at least five buckets of the third device; trends are indexed in
        // table order, so index 2 is address 3.
        QTRY_VERIFY_WITH_TIMEOUT(page().trend().trends()[2].value.buckets().size() >= 5, 10000);
        QCOMPARE(cell(0, 4), QStringLiteral("100.0000 кПа"));
        QCOMPARE(cell(2, 4), QStringLiteral("300.0000 кПа"));
        QCOMPARE(cell(1, 3), QStringLiteral("kvesim"));
        QCOMPARE(cell(1, 8), QStringLiteral("Норма"));

        // Markers around everything read so far: each device's own value.
        const auto& buckets = page().trend().trends()[1].value.buckets();
        // Marker 0 goes at the start of device 2's first bucket and marker 1 at the end of its
        // last one, so statistics(1) covers every reading so far; a constant 200 kPa gives min =
        // max = 200 and deviation 0.
        page().trend().setMarker(0, buckets.front().from);
        page().trend().setMarker(1, buckets.back().to);
        const std::optional<TrendStatistics> stats = page().trend().statistics(1);
        QVERIFY(stats);
        QCOMPARE(stats->min, 200.0);
        QCOMPARE(stats->max, 200.0);
        QCOMPARE(stats->deviation, 0.0);
        QVERIFY(stats->count >= 5);

        // Another page's exchange stops the poll, as it stops the measured value page's.
        m_form->pages().polls->StopCyclicPoll();
        QVERIFY(!page().CyclicPollActive());
        QVERIFY(ui().LineStartButton->isEnabled());
        QVERIFY(!page().findChild<QTimer*>(QStringLiteral("LineTimer"))->isActive());

        // The two save dialogs are answered in order; "span" is given without an extension and the
        // file appears as span.csv.
        m_dialogs.fileNames = {QStringLiteral("span"), QStringLiteral("chart.png")};
        page().trend().saveCsv();
        page().trend().savePng();
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(u'|')));
        QFile csv(QStringLiteral("span.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList rows = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.front(), QStringLiteral("time,address,unit,min,max,mean,count"));
        // One header line plus at least five rows for each of three devices: 1 + 3 * 5 = 16 lines.
        QVERIFY(rows.size() >= 1 + 3 * 5);
        // The last row belongs to device 3 and holds a single reading, so min, max and mean all
        // equal 300.
        QVERIFY(rows.last().contains(QStringLiteral(",3,кПа,300,300,300,1")));
        QFile png(QStringLiteral("chart.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        // The first 8 bytes must be the PNG signature.
        QVERIFY(png.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));

        // The log: one header, a line per cycle.
        const QStringList logs = QDir().entryList({QStringLiteral("line_*.csv")});
        QCOMPARE(logs.size(), 1);
        QFile log(logs.front());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Log lines end with CRLF; the header starts with the time and then address 1's value
        // column.
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("time,1_value,")));
        QVERIFY(lines[1].contains(QStringLiteral(",100.0000,кПа,")));
    }

    // The trend and the log take the window's local time, as the measured
    // value page does, so a run can be stamped by a clock of its own.
    void readingsCarryTheWindowsLocalTime()
    {
        // A fixed clock in the form's services replaces the system time, so the bucket start and
        // the log name and stamps are known in advance.
        const QDateTime at(QDate(2024, 6, 15), QTime(12, 0));
        m_form->services().localTime = [at] { return at; };
        page().setDevices({{2, 0, 0}});
        ui().LineLogCheck->setChecked(true);
        ui().LineStartButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page().trend().trends()[0].value.buckets().empty(), 10000);
        ui().LineStopButton->click();
        // The first bucket starts at the fixed time, in milliseconds since the epoch.
        QCOMPARE(page().trend().trends()[0].value.buckets().front().from, at.toMSecsSinceEpoch());
        QFile log(page().log().fileName());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log name carries the start time as yyyy-MM-dd_HH-mm-ss.
        QVERIFY(log.fileName().endsWith(QStringLiteral("line_2024-06-15_12-00-00.csv")));
        const QList<QByteArray> lines = log.readAll().split('\n');
        QVERIFY(lines.size() >= 2);
        // The first data line holds the ISO time with milliseconds, then device 2's 200 kPa.
        QVERIFY(lines[1].startsWith("2024-06-15T12:00:00.000,200.0000,"));
    }

    void leavingThePageStopsThePollAndTheListIsKeptInTheProfile()
    {
        page().setDevices({{1, 0, 0}, {3, 7, 0}});
        // A 50 ms period, which the profile keeps as "50".
        ui().LinePeriodSpin->setValue(50);
        ui().LineStartButton->click();
        // Waits until the second row's column 9 fills, meaning device 3 has answered at least
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(!cell(1, 9).isEmpty(), 10000);
        m_form->ui().PageControl1->setCurrentIndex(kPageMeasurement);
        // Leaving the page stops the poll, but not at once, hence the wait of up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(!page().CyclicPollActive(), 5000);
        // The poll does not change the link bar's network address; it stays 1.
        QCOMPARE(m_form->linkSettings().netAddress, uint16_t(1)); // the link bar's own, as before

        ProfileValues profile;
        page().gatherProfile(profile);
        // The device list is saved as the addresses joined by commas, then the baud rate and the
        // parity.
        QCOMPARE(profile.pageKeys[QStringLiteral("LINE/devices")], QStringLiteral("1,3/19200/none"));
        QCOMPARE(profile.pageKeys[QStringLiteral("LINE/period_ms")], QStringLiteral("50"));
    }
};

QTEST_MAIN(LinePollKvesimTest)
#include "test_line_poll_kvesim.moc"
