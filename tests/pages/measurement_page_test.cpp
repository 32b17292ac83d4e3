// SPDX-License-Identifier: MIT
// The measured value page on its own, over a fake device: single, constant,
// latched and cyclic readings, what the panels show, the counters and the log.
// The poll's ticks are driven by the test, so nothing waits for a timer.
#include "pages/measurement_page.h"
#include "pages/trend_chart.h"
#include "pages/value_panel.h"
#include "support/page_rig.h"
#include "ui_measurement_page.h"

#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <clocale>
#include <memory>

using namespace kve;
using namespace kve::test;

namespace {

// The words a transmitter answers for a measured value: the value in the byte
// order STATP names, a relative value, IZMERR, STATP (unit kPa), BTN and the
// temperature. 187.5 = 43 3B 80 00, 21.25 = 41 AA 00 00.
struct Block
{
    // Word order in the default block gives 187.5 in byte order 0, 43 3B 80 00.
    uint16_t first = 0x433B;
    uint16_t second = 0x8000;
    // The share is this word over 65536: 49152 / 65536 = 0.75, shown as "75.00 %".
    uint16_t relative = 49152; // 75 %
    uint16_t izmerr = 0;
    // The top two bits of STATP give the byte order code, shown in Label10; 0x0200 with those bits
    // clear is kPa in order 0.
    uint16_t statp = 0x0200;
    uint16_t btn = 0;
    uint16_t temperatureHigh = 0x41AA;
};

// Writes eleven words from start, the size of each measured value read (e.g. "R 256x11"); the two
// zero pairs fill the positions the block does not set.
void put(test::FakeBus& bus, uint16_t start, const Block& b)
{
    bus.set(start, {b.first, b.second, b.relative, b.izmerr, b.statp, 0, 0, b.btn, b.temperatureHigh, 0, 0});
}

// An answer on the second attempt.
constexpr Outcome kRetriedAnswer{0x8000, 0};

} // namespace

// Members used here but not declared, such as m_bus, m_dialogs, m_params, nextOutcome and boxes(),
// come from PageRig.
class MeasurementPageTest : public QObject, PageRig
{
    Q_OBJECT
private:
    // Returned by the page's isCurrentPage hook; leavingThePageStopsThePoll sets it false to act
    // as another page being shown.
    bool m_current = true;
    std::unique_ptr<MeasurementPage> m_page;

    MeasurementPage& page() { return *m_page; }
    Ui::MeasurementPage& ui() { return m_page->ui(); }
    // The page's own one-shot timer, found by object name.
    QTimer* timer3() { return m_page->findChild<QTimer*>(QStringLiteral("Timer3")); }
    // Calls the timer's slot directly, so one poll step runs at once without waiting.
    void tick() { page().Timer3Timer(); }
    // Label23 holds the cycle count as text.
    int cycles() const { return m_page->ui().Label23->text().toInt(); }

private Q_SLOTS:
    void init()
    {
        // izm.txt and trend.csv are found by relative name, so each test runs in its own folder
        // and starts without them.
        enterOwnWorkingFolder();
        QVERIFY(m_workingFolder->isValid());
        startRig();
        m_current = true;
        // The hook ignores which page is asked about and answers with m_current.
        m_services->isCurrentPage = [this](PageIndex) { return m_current; };
        m_page = std::make_unique<MeasurementPage>(*m_services, nullptr);
        m_page->StartUp();
        m_page->ShowLogFlag(); // the window's link row shows it
        // Address 256 is read by a single or cyclic read, 2048 when CheckBox4 is checked.
        put(*m_bus, 256, Block{});
        // The constant block: 100.0 kPa, 40 %, 25.0 degrees.
        put(*m_bus, 2048, Block{0x42C8, 0x0000, 26214, 0, 0x0200, 0, 0x41C8});
    }

    void cleanup()
    {
        m_page.reset();
        stopRig();
    }

    void startsIdleWithZeroCounters()
    {
        // The cycle, measurement error, exchange error and retry counters all start at 0.
        for (QLabel* label : {ui().Label23, ui().Label24, ui().Label25, ui().Label26})
            QCOMPARE(label->text(), QStringLiteral("0"));
        QVERIFY(!page().CyclicPollActive());
        // The timer runs from StartUp with a 1 ms interval even while no poll is active.
        QVERIFY(timer3()->isActive());
        QCOMPARE(timer3()->interval(), 1);
        QVERIFY(ui().CheckBox5->isChecked()); // the log is on until the profile says otherwise
        QVERIFY(ui().Panel1->text().isEmpty());
    }

    void singleReadShowsValueUnitShareAndTemperature()
    {
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Результат операции"));
        QCOMPARE(m_dialogs.shown.first().icon, DialogIcon::Information);
        // A single read is one transaction of eleven words.
        QCOMPARE(m_bus->events, (test::Events{"R 256x11"}));
        // The value is printed to four decimals and padded to eleven characters: "187.5000" plus
        // three spaces.
        QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));
        QCOMPARE(ui().Label11->text(), QStringLiteral("кПа"));
        QCOMPARE(ui().Label10->text(), QStringLiteral("0 1 2 3"));
        QCOMPARE(ui().Panel2->text(), QStringLiteral("49152"));
        QCOMPARE(ui().Panel3->text(), QStringLiteral("75.00 %"));
        // Temperature words 41 AA 00 00 give 21.25.
        QCOMPARE(ui().Panel4->text(), QStringLiteral("21.25"));
        for (ValuePanel* panel : {ui().Panel1, ui().Panel2, ui().Panel3, ui().Panel4})
            QCOMPARE(panel->colour(), kWhite);
        QCOMPARE(ui().Panel5->text(), QStringLiteral("Нормальное измерение"));
        // A normal state and exchange keep the panels in the button face colour; Panel7 is unlit
        // with no contact bits.
        QCOMPARE(ui().Panel5->colour(), colours::buttonFace());
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Нормальный обмен"));
        QCOMPARE(ui().Panel6->colour(), colours::buttonFace());
        QCOMPARE(ui().Panel7->colour(), colours::buttonFace());
    }

    void everyByteOrderGivesTheSameValue()
    {
        struct Row
        {
            uint16_t first, second;
            const char* order;
        };
        // The same four bytes 43 3B 80 00, placed as each byte order code lays them out.
        const Row rows[] = {
            {0x433B, 0x8000, "0 1 2 3"},
            {0x8000, 0x433B, "2 3 0 1"},
            {0x3B43, 0x0080, "1 0 3 2"},
            {0x0080, 0x3B43, "3 2 1 0"},
        };
        for (uint16_t code = 0; code < 4; ++code) {
            Block block;
            block.first = rows[code].first;
            block.second = rows[code].second;
            // The code goes into STATP's top two bits, with 0x0200 kept so the unit stays kPa.
            block.statp = uint16_t(code << 14 | 0x0200);
            put(*m_bus, 256, block);
            m_dialogs.shown.clear();
            ui().Button3->click();
            QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
            QCOMPARE(ui().Label10->text(), QString::fromLatin1(rows[code].order));
            QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));
            QCOMPARE(ui().Label11->text(), QStringLiteral("кПа"));
        }
    }

    void belowTheRangeShowsNpiOnYellow()
    {
        Block block;
        block.first = 0xC2C8; // -100.0
        block.second = 0;
        block.relative = 0;
        block.izmerr = 0x0002;
        put(*m_bus, 256, block);
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
        // IZMERR 0x0002 is below the range: the state text names it and the value panels turn
        // yellow as well.
        QCOMPARE(ui().Panel5->text(), QStringLiteral(" НПИ "));
        for (ValuePanel* panel : {ui().Panel1, ui().Panel2, ui().Panel3, ui().Panel4, ui().Panel5})
            QCOMPARE(panel->colour(), kYellow);
        // "-100.0000" is nine characters, so two spaces of padding.
        QCOMPARE(ui().Panel1->text(), QStringLiteral("-100.0000  "));
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Нормальный обмен"));
    }

    void contactsLightTheirPanels()
    {
        struct Row
        {
            uint16_t btn;
            ValuePanel* lit;
        };
        // Each BTN bit lights one panel; 0 lights none, and every read first returns the others to
        // the button face colour.
        const Row rows[] = {
            {0x0010, ui().Panel11}, {0x0040, ui().Panel7},  {0x0080, ui().Panel8},
            {0x0100, ui().Panel9},  {0x0200, ui().Panel10}, {0x0000, nullptr},
        };
        for (const Row& row : rows) {
            Block block;
            block.btn = row.btn;
            put(*m_bus, 256, block);
            ui().Button3->click();
            for (ValuePanel* panel : {ui().Panel7, ui().Panel8, ui().Panel9, ui().Panel10, ui().Panel11})
                QCOMPARE(panel->colour(), panel == row.lit ? kLime : colours::buttonFace());
        }
    }

    // A read that brings nothing shows nothing it did not read: before any
    // reading the panels stay blank, after one they keep its texts, unit
    // included, greyed, and the state says no measurement came.
    void silentDeviceShowsNothingNew()
    {
        // The six texts a read sets: value, share, percent, temperature, byte order and unit.
        const auto reading = [&] {
            return QStringList{ui().Panel1->text(), ui().Panel2->text(),  ui().Panel3->text(),
                               ui().Panel4->text(), ui().Label10->text(), ui().Label11->text()};
        };
        nextOutcome(0, kSilentDevice);
        ui().Button3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Ошибка в обмене."));
        // Before any reading the failed read leaves all six texts empty.
        QCOMPARE(reading(), QStringList(6, QString()));

        // A good read sets the texts kept as shown; the next read also lights Panel7 through BTN
        // 0x0040.
        ui().Button3->click();
        const QStringList shown = reading();
        QCOMPARE(shown.last(), QStringLiteral("кПа"));
        Block lit;
        lit.btn = 0x0040;
        put(*m_bus, 256, lit);
        ui().Button3->click();
        // The same failure is checked through a single read and through one tick of the cyclic
        // poll.
        for (const bool cyclic : {false, true}) {
            nextOutcome(0, kSilentDevice);
            if (cyclic) {
                ui().Button4->click();
                tick();
                ui().Button5->click();
            } else {
                ui().Button3->click();
            }
            QCOMPARE(reading(), shown);
            // The old reading stays with its texts, but the value panels, the state and the lit
            // contact are greyed.
            for (ValuePanel* panel : {ui().Panel1, ui().Panel2, ui().Panel3, ui().Panel4, ui().Panel5, ui().Panel7})
                QCOMPARE(panel->colour(), colours::stale());
            QCOMPARE(ui().Panel5->text(), QStringLiteral("Измерение не получено"));
            QCOMPARE(ui().Panel6->text(), QStringLiteral("Ошибка в обмене"));
            QCOMPARE(ui().Panel6->colour(), kYellow);
            QVERIFY(m_params.lastMeasurementStatus & 0x0040);
        }
        // The next reading is current again.
        ui().Button3->click();
        QCOMPARE(ui().Panel1->colour(), kWhite);
        QCOMPARE(ui().Panel7->colour(), kLime);
        QCOMPARE(ui().Panel5->text(), QStringLiteral("Нормальное измерение"));
    }

    void readThatNeededARetryShowsTheValueAsFaulty()
    {
        // 50.0 is 42 48 00 00; order 3 lays it out as 0000 4842, and STATP 0xC200 carries code 3
        // with kPa.
        Block block; // 50.0 in the device's order 3
        block.first = 0x0000;
        block.second = 0x4842;
        block.statp = 0xC200;
        put(*m_bus, 256, block);
        nextOutcome(0, kRetriedAnswer);
        ui().Button3->click();
        // A retried answer brings no box, but the exchange panel shows an error and the status
        // keeps 0x8000.
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        QCOMPARE(ui().Panel1->text(), QStringLiteral("50.0000    "));
        // The block came: its own byte order and unit, not a STATP of 0.
        QCOMPARE(ui().Label10->text(), QStringLiteral("3 2 1 0"));
        QCOMPARE(ui().Label11->text(), QStringLiteral("кПа"));
        QCOMPARE(ui().Panel1->colour(), kWhite);
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Ошибка в обмене"));
        QCOMPARE(m_params.lastMeasurementStatus, ExchangeStatus(0x8000));
        // Nothing is logged for a read that is reported as faulty.
        QVERIFY(!QFile::exists(QStringLiteral("izm.txt")));
    }

    // The constant block holds 100.0, 40 % and 25.0; clearing CheckBox4 returns the read to 256.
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
        QCOMPARE(m_bus->events, (test::Events{"R 2048x11", "R 256x11"}));
    }

    // 42 48 00 00 is 50.0, placed at 768, the block the latched read fetches.
    void latchThenReadLatched()
    {
        Block latched;
        latched.first = 0x4248; // 50.0
        latched.second = 0;
        put(*m_bus, 768, latched);
        QStringList confirmations;
        // Latching reports through the services' confirmation hook, not a dialog box.
        m_services->confirmation = [&](const QString& text) { confirmations << text; };
        ui().Button6->click();
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        QCOMPARE(confirmations,
                 QStringList{QStringLiteral("Значение защелкнуто в приборе: «Прочитать защелкнутое» покажет его.")});
        ui().Button7->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано защелкнутое измеренное значение.")});
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Результат операции"));
        QCOMPARE(ui().Panel1->text(), QStringLiteral("50.0000    "));
        // Latching writes 1 to 1047 and reads nothing; the latched read is one eleven-word read at
        // 768.
        QCOMPARE(m_bus->events, (test::Events{"W 1047x1 0001 | Записать LATCH", "R 768x11"}));
        // The latched reading joins the trend like any other.
        QCOMPARE(page().trend().history().points().size(), size_t(1));
        QCOMPARE(page().trend().history().points().back().value, 50.0f);

        // A failed latched read reports and leaves the page as it was.
        nextOutcome(0, {0x0010, 2});
        m_dialogs.shown.clear();
        ui().Button7->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Адрес данных выходит за допустимые границы.")});
        QCOMPARE(ui().Panel1->text(), QStringLiteral("50.0000    "));
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Нормальный обмен"));
        QCOMPARE(page().trend().history().points().size(), size_t(1)); // nothing shown, nothing drawn
    }

    // Single reads draw the trend as the poll does, and the value axis spans
    // the readings on round ticks; "Весь диапазон" takes in the range limits.
    void singleReadsJoinTheTrendOnAFittedAxis()
    {
        // The range limits are used only when "Весь диапазон" is on.
        m_params.diap_min = 0.0f;
        m_params.diap_max = 250.0f;
        TrendChart& trend = page().trend();
        const auto& points = trend.history().points();
        const auto axisIs = [&trend](double min, double max, double anchor, double interval, const char* format) {
            const QValueAxis& axis = trend.valueAxis();
            QCOMPARE(axis.min(), min);
            QCOMPARE(axis.max(), max);
            QCOMPARE(axis.tickAnchor(), anchor);
            QCOMPARE(axis.tickInterval(), interval);
            QCOMPARE(axis.labelFormat(), QString::fromLatin1(format));
        };

        ui().Button3->click();
        QCOMPARE(points.size(), size_t(1));
        QCOMPARE(points[0].value, 187.5f);
        // One reading is given a span of a thousandth of itself, 0.1875, plus 5 % on each side:
        // 187.5 ± 0.103125.
        axisIs(187.396875, 187.603125, 187.4, 0.05, "%.2f"); // one reading: a thousandth of it wide
        Block higher;
        higher.first = 0x433E; // 190.0
        higher.second = 0x0000;
        put(*m_bus, 256, higher);
        ui().Button3->click();
        QCOMPARE(points.size(), size_t(2));
        // The line takes its readings with the next drawing of the plot, unasked.
        const auto* drawn = qobject_cast<const QLineSeries*>(
            trend.findChild<QChartView*>()->chart()->series().constLast());
        QVERIFY(drawn);
        QTRY_COMPARE(drawn->count(), 2);
        QCOMPARE(trend.runs().size(), size_t(1));
        QCOMPARE(trend.runs()[0]->count(), 2);
        // Two readings span 2.5; 5 % of that, 0.125, on each side gives 187.375 to 190.125.
        axisIs(187.375, 190.125, 187.5, 0.5, "%.1f");

        // A single read that brought nothing breaks the line, with its reason.
        nextOutcome(0, kSilentDevice);
        ui().Button3->click();
        QCOMPARE(points.size(), size_t(3));
        QCOMPARE(points[2].failure, QStringLiteral("Ответа не было."));

        // The chart makes every tick the axis asks for at each of its
        // changes: none may ask for hundreds on the way between scales.
        double mostTicks = 0;
        const QValueAxis& axis = trend.valueAxis();
        const auto countTicks = [&axis, &mostTicks] {
            if (axis.tickInterval() > 0)
                mostTicks = std::max(mostTicks, (axis.max() - axis.min()) / axis.tickInterval());
        };
        // Counted at every change of range and of interval, so the in-between states are caught
        // too.
        connect(&axis, &QValueAxis::rangeChanged, this, countTicks);
        connect(&axis, &QValueAxis::tickIntervalChanged, this, countTicks);
        auto* fullRange = page().findChild<QPushButton*>(QStringLiteral("TrendFullRange"));
        QVERIFY(fullRange);
        QCOMPARE(fullRange->text(), QStringLiteral("Весь диапазон"));
        fullRange->click();
        // The range 0..250 with 5 % margins, 12.5 each side, and ticks of 50: 5.5 ticks.
        axisIs(-12.5, 262.5, 0.0, 50.0, "%.0f");
        fullRange->click();
        axisIs(187.375, 190.125, 187.5, 0.5, "%.1f");
        // Turning it off again returns to the fitted axis of the two readings.
        QVERIFY2(mostTicks < 10, qPrintable(QString::number(mostTicks)));
    }

    void cyclicPollCountsCyclesErrorsAndRetries()
    {
        // While polling, single and start are disabled and only stop is enabled.
        ui().Button4->click();
        QVERIFY(page().CyclicPollActive());
        QVERIFY(!ui().Button3->isEnabled());
        QVERIFY(!ui().Button4->isEnabled());
        QVERIFY(ui().Button5->isEnabled());
        tick();
        QCOMPARE(cycles(), 1);
        QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));

        // An answer on the second attempt counts a retry in Label26 but no exchange error in
        // Label25.
        nextOutcome(0, kRetriedAnswer); // answered on the second attempt
        tick();
        QCOMPARE(ui().Label26->text(), QStringLiteral("1"));
        QCOMPARE(ui().Label25->text(), QStringLiteral("0"));

        // Both attempts silent counts one exchange error and one more retry, and the cycle still
        // counts: three in all.
        nextOutcome(0, {ExchangeStatus(kSilentDevice.first | 0x8000), 0}); // both attempts silent
        tick();
        QCOMPARE(ui().Label25->text(), QStringLiteral("1"));
        QCOMPARE(ui().Label26->text(), QStringLiteral("2"));
        QCOMPARE(ui().Panel6->text(), QStringLiteral("Ошибка в обмене"));
        // No measurement error came, so Label24 stays 0.
        QCOMPARE(ui().Label24->text(), QStringLiteral("0"));
        QCOMPARE(cycles(), 3);
        // No box during cyclic reading.
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        // Each tick re-arms the one-shot timer.
        QVERIFY(timer3()->isActive());

        // After stopping, a tick reads nothing and the cycle count stays.
        ui().Button5->click();
        QVERIFY(!page().CyclicPollActive());
        QVERIFY(ui().Button3->isEnabled());
        QVERIFY(ui().Button4->isEnabled());
        QVERIFY(!ui().Button5->isEnabled());
        tick();
        QCOMPARE(cycles(), 3);

        // The reset asks first; No keeps the counters.
        m_dialogs.answers = {false, true};
        ui().Button8->click();
        QCOMPARE(cycles(), 3);
        QCOMPARE(m_dialogs.shown.last().title, QStringLiteral("Предупреждение"));
        QCOMPARE(m_dialogs.shown.last().text, QStringLiteral("Счетчики циклов и ошибок будут сброшены!"));
        QCOMPARE(m_dialogs.shown.last().icon, DialogIcon::Information);
        ui().Button8->click();
        for (QLabel* label : {ui().Label23, ui().Label24, ui().Label25, ui().Label26})
            QCOMPARE(label->text(), QStringLiteral("0"));
    }

    void trendTakesThePollsReadingsAndGaps()
    {
        TrendChart& trend = page().trend();
        // Five ticks: a good reading, one with an ADC error, two silent, then a good one again.
        ui().Button4->click();
        tick();
        Block faulty;
        faulty.izmerr = 0x0010; // ADC: a measurement error, marked
        put(*m_bus, 256, faulty);
        tick();
        nextOutcome(0, kSilentDevice); // no reading: a gap, with the reason
        tick();
        nextOutcome(0, kSilentDevice);
        tick();
        put(*m_bus, 256, Block{});
        tick();
        const auto& points = trend.history().points();
        QCOMPARE(points.size(), size_t(5));
        QCOMPARE(points[0].value, 187.5f);
        QVERIFY(!points[0].measurementError);
        QVERIFY(points[1].measurementError);
        // The error reading is still drawn, so the first run has two points; the second starts
        // after the gaps.
        QVERIFY(points[2].gap() && points[3].gap());
        // The line breaks at the outage instead of running across it.
        QCOMPARE(trend.runs().size(), size_t(2));
        QCOMPARE(trend.runs()[0]->count(), 2);
        QCOMPARE(trend.runs()[1]->count(), 1);
        QVERIFY(trend.runs()[1]->pointsVisible()); // a lone reading shows as a dot

        // Paused, it takes nothing.
        trend.setPaused(true);
        tick();
        QCOMPARE(points.size(), size_t(5));
        trend.setPaused(false);

        // The device now answers in MPa: the drawing starts again in MPa, and
        // the kPa readings stay kPa in the CSV.
        Block mpa;
        mpa.first = 0x3E40; // 0.1875
        mpa.second = 0x0000;
        mpa.statp = 0x0100;
        put(*m_bus, 256, mpa);
        tick();
        QCOMPARE(trend.unit(), QStringLiteral("МПа"));
        // A new unit clears the drawn runs and starts again from the MPa reading; the history
        // keeps the kPa points.
        QCOMPARE(trend.runs().size(), size_t(1));
        QCOMPARE(trend.runs()[0]->count(), 1);
        QCOMPARE(trend.runs()[0]->at(0).y(), 0.1875);

        // The name is given without an extension and the saved file is trend.csv.
        m_dialogs.fileNames = {QDir::current().filePath(QStringLiteral("trend"))};
        page().findChild<QPushButton*>(QStringLiteral("TrendSave"))->click();
        QFile csv(QStringLiteral("trend.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        // Splitting on '\n' gives the header, six readings and an empty last item after the final
        // line end.
        QCOMPARE(lines.size(), 8); // header, six polls, the last line's end
        QCOMPARE(lines[0], QByteArray("time,value,unit,error,exchange"));
        // Gaps leave value, unit and error empty and keep only the failure text.
        const char* ends[] = {",187.5,кПа,0,",       ",187.5,кПа,1,", ",,,,Ответа не было.",
                              ",,,,Ответа не было.", ",187.5,кПа,0,", ",0.1875,МПа,0,"};
        for (int i = 0; i < 6; ++i)
            QVERIFY2(lines[i + 1].endsWith(ends[i]), lines[i + 1].constData());

        // Clearing empties the history and the drawn runs.
        page().findChild<QPushButton*>(QStringLiteral("TrendClear"))->click();
        QCOMPARE(points.size(), size_t(0));
        QCOMPARE(trend.runs().size(), size_t(0));
        ui().Button5->click();
    }

    // The only test that uses the real timer; three cycles are waited for with up to five seconds.
    void theTimerDrivesThePoll()
    {
        ui().Button4->click();
        QTRY_VERIFY_WITH_TIMEOUT(cycles() >= 3, 5000);
        ui().Button5->click();
    }

    void outOfRangeIsShownButNotCounted()
    {
        Block block;
        // Out of range shows in the state text but does not count as a measurement error.
        block.izmerr = 0x0002 | 0x0004; // below and above: the process, not the device
        put(*m_bus, 256, block);
        ui().Button4->click();
        tick();
        tick();
        QCOMPARE(ui().Panel5->text(), QStringLiteral(" НПИ ВПИ "));
        QCOMPARE(ui().Label24->text(), QStringLiteral("0"));
        // IZMERR 0x0010 is an ADC error and adds one to Label24.
        block.izmerr = 0x0010;
        put(*m_bus, 256, block);
        tick();
        QCOMPARE(ui().Label24->text(), QStringLiteral("1"));
        ui().Button5->click();
    }

    void leavingThePageStopsThePoll()
    {
        ui().Button4->click();
        tick();
        QCOMPARE(cycles(), 1);
        // The next tick sees the page is no longer current and stops the poll without reading.
        m_current = false;
        tick();
        QVERIFY(!page().CyclicPollActive());
        QCOMPARE(cycles(), 1);
        QVERIFY(ui().Button3->isEnabled());
        QVERIFY(ui().Button4->isEnabled());
        QVERIFY(!ui().Button5->isEnabled());
        // The timer keeps running for the whole program, reading nothing.
        QVERIFY(timer3()->isActive());
        // Only the first tick's read was made.
        QCOMPARE(m_bus->events, (test::Events{"R 256x11"}));
    }

    void stoppedByAnotherPage()
    {
        ui().Button4->click();
        // Another page stops the poll through the PollControl interface the page implements, with
        // the same button states as the stop button.
        PollControl& poll = page();
        QVERIFY(poll.CyclicPollActive());
        poll.StopCyclicPoll();
        QVERIFY(!page().CyclicPollActive());
        QVERIFY(ui().Button3->isEnabled());
        QVERIFY(!ui().Button5->isEnabled());
    }

    void logLinesWhateverTheLocale()
    {
        const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
        // Under a Russian locale the decimal separator is a comma; the log must still use dots.
        std::setlocale(LC_ALL, "ru_RU.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // One single read and two polled cycles are logged; the read after CheckBox5 is cleared is
        // not.
        ui().Button3->click();
        ui().Button4->click();
        tick();
        tick();
        ui().Button5->click();
        // Clearing CheckBox5 stops the log.
        QTest::mouseClick(ui().CheckBox5, Qt::LeftButton);
        QVERIFY(!page().measurementLogEnabled());
        ui().Button3->click();
        std::setlocale(LC_ALL, oldLocale.c_str());
        QLocale::setDefault(QLocale::c());

        QFile log(QStringLiteral("izm.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.last(), QByteArray()); // every line ends
        // One line for the single read plus one for each of the two cycles: three.
        QCOMPARE(lines.size() - 1, 1 + cycles());
        // Day, month, year and time, then fixed-width fields with dot decimals, STATP in hex and a
        // CR before each line's end.
        const QRegularExpression line(QStringLiteral(
            R"(^\d\d \d\d \d{4} \d\d \d\d \d\d  PIZMF=   187\.5000 IZMERR=   0 TIZMF=      21\.25 STATP= 200 BTN=   0    \r$)"));
        for (int i = 0; i + 1 < lines.size(); ++i)
            QVERIFY2(line.match(QString::fromLatin1(lines[i])).hasMatch(), lines[i].constData());
    }
};

QTEST_MAIN(MeasurementPageTest)
#include "measurement_page_test.moc"
