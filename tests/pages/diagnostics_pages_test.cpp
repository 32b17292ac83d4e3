// SPDX-License-Identifier: MIT
// The two diagnostics pages on their own, over a fake device: single and
// cyclic reads of the ADC codes and the processing values, the running
// minimum and maximum, the hints, leaving the page, and the two logs. The
// polls' ticks are driven by the test, so nothing waits for a timer.
#include "pages/adc_debug_page.h"
#include "pages/processing_debug_page.h"
#include "pages/value_panel.h"
#include "support/page_rig.h"
#include "ui_adc_debug_page.h"
#include "ui_processing_debug_page.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <memory>

using namespace kve;
using namespace kve::test;

namespace {

// A1 and A2 go to 512..515, the fifth code to 520, AERR and the supply word
// to 522 and 523.
void putCodes(test::FakeBus& bus, uint32_t a1, uint32_t a2, uint32_t fifth = 0, uint16_t aerr = 0, uint16_t supply = 0)
{
    bus.set(512, {uint16_t(a1 >> 16), uint16_t(a1), uint16_t(a2 >> 16), uint16_t(a2), 0, 3, 0, 4, uint16_t(fifth >> 16),
                  uint16_t(fifth), aerr, supply});
}

// Returns the file's CRLF-terminated lines, read as Latin-1. A file that cannot be opened yields
// an empty list, so a missing log counts as zero lines. The empty piece left after the final CRLF
// is dropped, and an empty file also ends up as an empty list.
QStringList lines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.readAll());
    QStringList out = text.split(QStringLiteral("\r\n"));
    if (out.last().isEmpty())
        out.removeLast();
    return out;
}

// Switches both the C runtime locale and Qt's default locale to Russian for one scope, so a test
// can check that the log text does not follow the locale. The destructor sets them to "C" and
// QLocale::c(), not to whatever was in force before.
class RussianLocale
{
public:
    RussianLocale()
    {
        std::setlocale(LC_ALL, "ru_RU.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    ~RussianLocale()
    {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

// Drives both diagnostics pages directly through their slots and widgets. The bus, dialogs,
// services, poll state and working folder used here all come from PageRig.
class DiagnosticsPagesTest : public QObject, PageRig
{
    Q_OBJECT
private:
    // Page that the services' isCurrentPage reports as shown. Tests reassign it to simulate the
    // user moving between pages.
    PageIndex m_current = kPageAdcDebug;
    std::unique_ptr<AdcDebugPage> m_adc;
    std::unique_ptr<ProcessingDebugPage> m_processing;

    Ui::AdcDebugPage& adc() { return m_adc->ui(); }
    Ui::ProcessingDebugPage& processing() { return m_processing->ui(); }

private Q_SLOTS:
    // Each test starts in its own working folder with a fresh rig and freshly built pages, so no
    // log file or panel state carries over between tests.
    void init()
    {
        enterOwnWorkingFolder();
        QVERIFY(m_workingFolder->isValid());
        startRig();
        m_poll.active = false;
        m_current = kPageAdcDebug;
        // The lambda captures this rather than a copy of m_current, so later assignments to
        // m_current take effect on the next tick.
        m_services->isCurrentPage = [this](PageIndex page) { return page == m_current; };
        // Both pages are built with a null parent and owned by the unique_ptrs, and both take
        // references to the rig's services and poll state.
        m_adc = std::make_unique<AdcDebugPage>(*m_services, m_poll, nullptr);
        m_processing = std::make_unique<ProcessingDebugPage>(*m_services, m_poll, nullptr);
        // StartUp runs before ShowLogFlag on each page, which is the order the first test then
        // checks.
        m_adc->StartUp();
        m_processing->StartUp();
        m_adc->ShowLogFlag();
        m_processing->ShowLogFlag();
    }

    // The pages are destroyed before stopRig because they hold references to the rig's services
    // and poll state.
    void cleanup()
    {
        m_adc.reset();
        m_processing.reset();
        stopRig();
    }

    // After start-up, single read and start are enabled and stop is disabled on both pages. Each
    // page's timer is single-shot with a 1 ms interval and already running. Logging is on, and A1
    // shows the no-data text.
    void startUpStopButtonsDisabledTimersRunning()
    {
        QVERIFY(adc().Button35->isEnabled());
        QVERIFY(adc().Button36->isEnabled());
        QVERIFY(!adc().Button37->isEnabled());
        QVERIFY(processing().Button38->isEnabled());
        QVERIFY(processing().Button39->isEnabled());
        QVERIFY(!processing().Button40->isEnabled());
        for (QTimer* timer : {m_adc->findChild<QTimer*>(QStringLiteral("Timer5")),
                              m_processing->findChild<QTimer*>(QStringLiteral("Timer6"))}) {
            QVERIFY(timer);
            QVERIFY(timer->isActive());
            QVERIFY(timer->isSingleShot());
            QCOMPARE(timer->interval(), 1);
        }
        QVERIFY(adc().CheckBox21->isChecked());
        QVERIFY(processing().CheckBox22->isChecked());
        QCOMPARE(adc().Panel13->text(), QStringLiteral("Нет данных"));
    }

    void adcSingleReadShowsCodeShareBarAndHint()
    {
        // A1 = 8388608 = 0x800000 goes out as the words 0x0080 and 0x0000, which the panel shows
        // as "80 ' 0000". That is half of 0xFFFFFF, hence 50.00% and a bar about half the width of
        // its 401-pixel frame. A2 = 0xFFFFFF shows 100.00%.
        putCodes(*m_bus, 8388608, 0xFFFFFF, 0x123456, 3, 0x0ABC);
        adc().Button35->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Чтение кодов АЦП успешно осуществлено.")});
        QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Результат операции"));
        // One bus read of the twelve words starting at 512, as laid out by putCodes.
        QCOMPARE(m_bus->events, (test::Events{"r100", "R 512x12"}));
        QCOMPARE(adc().Panel13->text(), QStringLiteral("80 ' 0000"));
        QCOMPARE(adc().Panel14->text(), QStringLiteral("50.00%"));
        QCOMPARE(adc().Panel18->width(), 401);
        QCOMPARE(adc().Panel49->width(), 200);
        QCOMPARE(adc().Panel49->x(), adc().Panel18->contentsRect().left());
        QCOMPARE(adc().Panel19->text(), QStringLiteral("FF ' FFFF"));
        QCOMPARE(adc().Panel20->text(), QStringLiteral("100.00%"));
        // Full scale fills the frame inside its border.
        QCOMPARE(adc().Panel50->geometry().right(), adc().Panel24->contentsRect().right());
        QCOMPARE(adc().Panel25->text(), QStringLiteral("12 ' 3456"));
        QCOMPARE(adc().Panel26->text(), QStringLiteral("3"));
        // AERR = 3 produces a tooltip with two "not answered" hints after the general label.
        QCOMPARE(adc().Panel26->toolTip(), QStringLiteral("Код ошибки АЦП АЦП не ответил АЦП не ответил"));
        QCOMPARE(adc().Panel27->text(), QStringLiteral("ABC"));
        // One reading: minimum and maximum are that reading.
        QCOMPARE(adc().Panel15->text(), QStringLiteral("80 ' 0000"));
        QCOMPARE(adc().Panel16->text(), QStringLiteral("80 ' 0000"));
        // With a single reading, the spread (maximum minus minimum) is zero.
        QCOMPARE(adc().Panel17->text(), QStringLiteral("0"));
        QCOMPARE(lines(QStringLiteral("adc.txt")).size(), 1);
    }

    void adcFailedSingleReadReportsAndChangesNothing()
    {
        // The first read shows 100 as hex 64 and 200 as C8. The second read is made to fail, so
        // its 300 and 400 never reach the panels or the log.
        putCodes(*m_bus, 100, 200);
        adc().Button35->click();
        m_dialogs.shown.clear();
        putCodes(*m_bus, 300, 400);
        nextOutcome(0, {0x0010, 2});
        adc().Button35->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Адрес данных выходит за допустимые границы.")});
        QCOMPARE(adc().Panel13->text(), QStringLiteral("64"));
        QCOMPARE(adc().Panel19->text(), QStringLiteral("C8"));
        QCOMPARE(lines(QStringLiteral("adc.txt")).size(), 1);
    }

    void adcCyclicReadsTrackMinimumMaximumAndSpread()
    {
        // Starting the poll only arms it: no read happens until Timer5Timer is called by hand
        // below.
        adc().Button36->click();
        QVERIFY(m_adc->adcPollActive());
        QVERIFY(!adc().Button35->isEnabled());
        QVERIFY(!adc().Button36->isEnabled());
        QVERIFY(adc().Button37->isEnabled());
        // Ticks read A1 as 5, 9 and then 7. The display ends at 7, with minimum 5, maximum 9 and
        // spread 9 − 5 = 4.
        for (uint32_t a1 : {5u, 9u, 7u}) {
            putCodes(*m_bus, a1, 0x100);
            m_adc->Timer5Timer();
        }
        QCOMPARE(adc().Panel13->text(), QStringLiteral("7"));
        QCOMPARE(adc().Panel15->text(), QStringLiteral("5"));
        QCOMPARE(adc().Panel16->text(), QStringLiteral("9"));
        QCOMPARE(adc().Panel17->text(), QStringLiteral("4"));
        // A2 stays at 0x100 on every tick, so this panel shows 0.
        QCOMPARE(adc().Panel23->text(), QStringLiteral("0"));

        // A failed tick keeps the codes held, greyed, without a box.
        nextOutcome(0, kSilentDevice);
        putCodes(*m_bus, 1, 0x100);
        m_adc->Timer5Timer();
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        QCOMPARE(adc().Panel13->text(), QStringLiteral("7"));
        QCOMPARE(adc().Panel15->text(), QStringLiteral("5"));
        // A failed tick changes only the colour. The last good values stay in place, drawn in the
        // stale colour.
        for (ValuePanel* panel : {adc().Panel13, adc().Panel15, adc().Panel27})
            QCOMPARE(panel->colour(), colours::stale());
        // Four lines: the three good ticks plus the failed tick.
        QCOMPARE(lines(QStringLiteral("adc.txt")).size(), 4); // the log keeps one line a tick

        // "Обнулить": minimum and maximum restart from the last reading.
        adc().Button34->click();
        QCOMPARE(adc().Panel15->text(), QStringLiteral("7"));
        QCOMPARE(adc().Panel16->text(), QStringLiteral("7"));
        QCOMPARE(adc().Panel17->text(), QStringLiteral("0"));

        adc().Button37->click();
        QVERIFY(!m_adc->adcPollActive());
        QVERIFY(adc().Button35->isEnabled());
        QVERIFY(adc().Button36->isEnabled());
        QVERIFY(!adc().Button37->isEnabled());
        // Once stopped, a tick must not touch the bus, which is checked by comparing the
        // transaction count before and after.
        const int before = transactions();
        m_adc->Timer5Timer();
        QCOMPARE(transactions(), before);
    }

    // The device never answers: the reset button has no reading to restart from, no log file is
    // created, and no message box appears during cyclic polling.
    void adcSilentDeviceFromTheStartShowsNothingMadeUp()
    {
        adc().Button36->click();
        nextOutcome(0, kSilentDevice);
        m_adc->Timer5Timer();
        QCOMPARE(adc().Panel13->text(), QStringLiteral("Нет данных"));
        adc().Button34->click();
        QCOMPARE(adc().Panel13->text(), QStringLiteral("Нет данных"));
        QVERIFY(!QFile::exists(QStringLiteral("adc.txt")));
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    void leavingAPageStopsItsPollAtTheNextTick()
    {
        // Both polls are started while m_current names the ADC page, so only the ADC tick below
        // reads the bus.
        adc().Button36->click();
        processing().Button39->click();
        m_current = kPageAdcDebug;
        m_adc->Timer5Timer();
        QCOMPARE(m_bus->events, (test::Events{"r100", "R 512x12"}));
        // The processing page is not shown: its tick stops its poll and reads nothing.
        m_processing->Timer6Timer();
        QVERIFY(!m_processing->processingPollActive());
        QVERIFY(processing().Button38->isEnabled());
        QVERIFY(processing().Button39->isEnabled());
        QVERIFY(!processing().Button40->isEnabled());

        // Moving to another page makes the ADC's next tick stop its poll and restore the buttons,
        // again without any bus traffic.
        m_current = kPageMeasurement;
        m_adc->Timer5Timer();
        QVERIFY(!m_adc->adcPollActive());
        QVERIFY(adc().Button35->isEnabled());
        QVERIFY(!adc().Button37->isEnabled());
        QCOMPARE(m_bus->events, (test::Events{"r100", "R 512x12"}));
        // The timers keep running for the whole program, reading nothing.
        QVERIFY(m_adc->findChild<QTimer*>(QStringLiteral("Timer5"))->isActive());
        QVERIFY(m_processing->findChild<QTimer*>(QStringLiteral("Timer6"))->isActive());
        // Polling resumes only by the start button.
        m_current = kPageAdcDebug;
        m_adc->Timer5Timer();
        QCOMPARE(transactions(), 1);
    }

    // Here the real single-shot timers run through the event loop, and each poll must reach three
    // transactions within five seconds. m_current is switched before the processing start so that
    // its tick does not stop the poll at once.
    void theTimersDriveThePolls()
    {
        adc().Button36->click();
        QTRY_VERIFY_WITH_TIMEOUT(transactions() >= 3, 5000);
        adc().Button37->click();
        m_current = kPageProcessingDebug;
        const int before = transactions();
        processing().Button39->click();
        QTRY_VERIFY_WITH_TIMEOUT(transactions() >= before + 3, 5000);
        processing().Button40->click();
    }

    void processingSingleReadShowsValuesUnitsAndHints()
    {
        m_current = kPageProcessingDebug;
        // 187.5, 75.0, -0.25, 1.0, 0.0, NaN (rejected, shown as 0), 21.25, 36.6
        m_bus->set(288, {0x433B, 0x8000, 0x4296, 0x0000, 0xBE80, 0x0000, 0x3F80, 0x0000, 0x0000, 0x0000, 0x7FC0, 0x0000,
                         0x41AA, 0x0000, 0x4212, 0x6666, 0x0006, 0x02C0});
        processing().Button38->click();
        QCOMPARE(boxes(),
                 QStringList{QStringLiteral("Чтение промежуточных результатов обсчета успешно осуществлено.")});
        // The processing read fetches 18 words from 288 in one transaction.
        QCOMPARE(m_bus->events, (test::Events{"r100", "R 288x18"}));
        QCOMPARE(processing().Panel28->text(), QStringLiteral("187.5000   "));
        QCOMPARE(processing().Panel30->text(), QStringLiteral("75.0000    "));
        QCOMPARE(processing().Panel31->text(), QStringLiteral("-0.2500    "));
        QCOMPARE(processing().Panel29->text(), QStringLiteral("1.0000     "));
        QCOMPARE(processing().Panel32->text(), QStringLiteral("0.0000     "));
        QCOMPARE(processing().Panel33->text(), QStringLiteral("0.0000     "));
        QCOMPARE(processing().Panel34->text(), QStringLiteral("21.2500    "));
        // 36.6 is shown rounded to a whole number, padded to the panel width.
        QCOMPARE(processing().Panel35->text(), QStringLiteral("37   "));
        QCOMPARE(processing().Panel36->text(), QStringLiteral("0006"));
        QCOMPARE(processing().Panel37->text(), QStringLiteral("02C0"));
        for (QLabel* unit :
             {processing().Label183, processing().Label214, processing().Label215, processing().Label216})
            QCOMPARE(unit->text(), QStringLiteral("кПа"));
        QCOMPARE(processing().Label212->text(), QStringLiteral("кПа"));
        // Status word 0x0006 yields two range hints, and 0x02C0 yields the float flags, the unit
        // and two processing hints.
        QCOMPARE(processing().Panel36->toolTip(), QStringLiteral(" Ниже диапазона Выше диапазона "));
        QCOMPARE(processing().Panel37->toolTip(),
                 QStringLiteral(" Плав. число: 0 1 2 3 Единицы: кПа Демпфирование Корнеизвлечение "));

        // Millibar beside the values, nothing about the unit in the hint.
        m_bus->set(304, {0x0000, 0x0B00});
        processing().Button38->click();
        QCOMPARE(processing().Label214->text(), QStringLiteral("миллибар"));
        QCOMPARE(processing().Panel36->toolTip(), QStringLiteral("Код ошибки в измерении"));
        QCOMPARE(processing().Panel37->toolTip(), QStringLiteral(" Плав. число: 0 1 2 3 Обработки нет"));

        // A failed read reports and leaves the page as it was.
        m_dialogs.shown.clear();
        // A silent device in a single read gives the "no answer" box, and the unit label and
        // values from the last good read stay.
        nextOutcome(0, kSilentDevice);
        processing().Button38->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
        QCOMPARE(processing().Label214->text(), QStringLiteral("миллибар"));
        QCOMPARE(processing().Panel28->text(), QStringLiteral("187.5000   "));
    }

    void processingCyclicReadsWithoutBoxes()
    {
        m_current = kPageProcessingDebug;
        // Only the first float is set. The other words keep the rig's contents.
        m_bus->set(288, {0x433B, 0x8000});
        processing().Button39->click();
        QVERIFY(!processing().Button38->isEnabled());
        QVERIFY(!processing().Button39->isEnabled());
        QVERIFY(processing().Button40->isEnabled());
        m_processing->Timer6Timer();
        QCOMPARE(processing().Panel28->text(), QStringLiteral("187.5000   "));
        // The bus now holds 50.0, but this tick fails. The panel keeps 187.5 in the stale colour,
        // and the next good tick shows 50.0 and returns to the normal button-face colour.
        m_bus->set(288, {0x4248, 0x0000}); // 50.0
        nextOutcome(0, kSilentDevice);
        m_processing->Timer6Timer();
        QCOMPARE(processing().Panel28->text(), QStringLiteral("187.5000   "));
        QCOMPARE(processing().Panel28->colour(), colours::stale());
        m_processing->Timer6Timer();
        QCOMPARE(processing().Panel28->text(), QStringLiteral("50.0000    "));
        QCOMPARE(processing().Panel28->colour(), colours::buttonFace());
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        processing().Button40->click();
        QVERIFY(!m_processing->processingPollActive());
        QVERIFY(processing().Button38->isEnabled());
        QVERIFY(!processing().Button40->isEnabled());
    }

    void logsLineByLineWhateverTheLocale()
    {
        RussianLocale russian;
        // A2 = 0xFFFFFFFF is logged as signed (-1), and AERR 0x1A is logged in lowercase hex.
        putCodes(*m_bus, 8388608, 0xFFFFFFFF, 0, 0x1A);
        adc().Button35->click();
        adc().Button36->click();
        m_adc->Timer5Timer();
        adc().Button37->click();
        // The checkbox is clicked with the mouse so that the page's own handler turns logging off.
        // The single read that follows writes nothing, so each log holds the single read and one
        // tick.
        QTest::mouseClick(adc().CheckBox21, Qt::LeftButton);
        QVERIFY(!m_adc->adcLogEnabled());
        adc().Button35->click();

        m_current = kPageProcessingDebug;
        m_bus->set(288, {0x433B, 0x8000, 0xC296, 0x8000});
        // These two status words appear in the log as EXERR= 106 and STATP=c2e0.
        m_bus->set(304, {0x0106, 0xC2E0});
        processing().Button38->click();
        processing().Button39->click();
        m_processing->Timer6Timer();
        processing().Button40->click();
        QTest::mouseClick(processing().CheckBox22, Qt::LeftButton);
        QVERIFY(!m_processing->processingLogEnabled());
        processing().Button38->click();

        const QStringList adcLines = lines(QStringLiteral("adc.txt"));
        QCOMPARE(adcLines.size(), 2);
        // Every field has a fixed width and the time has no date. Under the Russian locale the
        // decimal separator must still be '.', as the processing pattern checks.
        const QRegularExpression adcLine(
            QStringLiteral(R"(^\d\d:\d\d:\d\d  A1=8388608  A2=-1  A3=3 A4=4 AERR=  1a    $)"));
        for (const QString& line : adcLines)
            QVERIFY2(adcLine.match(line).hasMatch(), qPrintable(line));

        const QStringList processingLines = lines(QStringLiteral("all_izm.txt"));
        QCOMPARE(processingLines.size(), 2);
        const QRegularExpression processingLine(QStringLiteral(
            R"(^\d\d:\d\d:\d\d  IZMPsenskpa=   187\.5000  IZMPsensun=   -75\.2500  IZMPavr=     0\.0000  )"
            R"(IZMPsd=     0\.0000  IZMPcutoff=     0\.0000  IZMPsqr=     0\.0000  IZMTF=     0\.0000  )"
            R"(dumm=     0\.0000  EXERR= 106  STATP=c2e0  $)"));
        for (const QString& line : processingLines)
            QVERIFY2(processingLine.match(line).hasMatch(), qPrintable(line));
    }

    void unwritableLogsAreSkippedSilently()
    {
        // A directory in the log's place cannot be opened for appending.
        QVERIFY(QDir().mkdir(QStringLiteral("adc.txt")));
        QVERIFY(QDir().mkdir(QStringLiteral("blocked")));
        m_processing->setProcessingLogName(QStringLiteral("blocked"));
        adc().Button35->click();
        m_current = kPageProcessingDebug;
        processing().Button38->click();
        QCOMPARE(boxes(),
                 (QStringList{QStringLiteral("Чтение кодов АЦП успешно осуществлено."),
                              QStringLiteral("Чтение промежуточных результатов обсчета успешно осуществлено.")}));

        // Another name from the profile is used as given.
        m_adc->setAdcLogName(QStringLiteral("codes.log"));
        adc().Button35->click();
        QCOMPARE(lines(QStringLiteral("codes.log")).size(), 1);
    }
};

// QTEST_MAIN creates the application and runs the private slots as test cases. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DiagnosticsPagesTest)
#include "diagnostics_pages_test.moc"
