// SPDX-License-Identifier: MIT
// Zero and span trimming on the sensor page over a fake device: the manual
// trim, the adjustment overlay's opening, its averaging and results, its
// writes with their calibration record, and leaving it.
#include "sensor_fixture.h"
#include <algorithm>

#include "pages/numeric_entry.h"

#include <QFile>
#include <QTest>

#include <functional>
#include <limits>

using namespace kve;
using namespace kve::test;

namespace {

const Events kReadShift = {"r100", "R 1298x2", "r100", "R 1568x4"};
const Events kReadRange = {"r100", "R 1300x2", "r100", "R 1572x2"};
const Events kReadProcessing = {"r100", "R 288x18"};
const Events kOpening = kIdentity + kUnlock + Events{"r100", "R 1280x1"} + kReadShift + kReadRange + Events{"R 256x11"};

QStringList fileLines(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

} // namespace

class SensorAdjustTest : public QObject
{
    Q_OBJECT
private:
    SensorFixture f;
    Ui::SensorPage& ui() { return f.ui(); }

    void open()
    {
        ui().Button13->click();
        QVERIFY(f.page->AdjustPanelOpen());
        f.clear();
    }
    void setCounts(uint16_t zero, uint16_t span)
    {
        AdjustSettings settings = f.page->adjustSettings();
        settings.zeroCount = zero;
        settings.spanCount = span;
        f.page->setAdjustSettings(settings);
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void manualTrimReadAndWrite()
    {
        ui().Button9->click(); // the sensor range, which the zero's limit needs
        f.clear();
        ui().Button14->click();
        QCOMPARE(f.bus->events, (Events{"r100", "R 1280x1"} + kReadShift + kReadRange));
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Прочитаны смещения и подстройки диапазона.")});
        QCOMPARE(ui().Edit16->text(), QStringLiteral("0.500000     "));
        QCOMPARE(ui().Label67->text(), QStringLiteral("кПа"));
        QVERIFY(!f.marks.settingsUnread);
        f.clear();

        ui().Edit16->setText(QStringLiteral("-0.7"));
        ui().Edit15->setText(QStringLiteral("1.0209"));
        ui().Button15->click();
        QCOMPARE(f.boxes(), (QStringList{QStringLiteral("Данные смещения и подстройки будут переписаны."),
                                         QStringLiteral("Запись параметров датчика успешно осуществлена.")}));
        QCOMPARE(f.bus->events,
                 (kIdentity + kUnlock
                  + Events{"w100", "W 1298x4 4148 0000 3F80 0000 | Запись SHIFT, DIAP.", "w400",
                           "W 1568x6 BF33 3333 0000 0000 3F82 ACDA | Запись shift_usr, shift_scale, diap_usr."}
                  + kLock));
        QCOMPARE(background(ui().Edit16), kWhite);

        // The user shift and factors refused: the device is locked again, then
        // the failure said.
        f.clear();
        f.nextOutcome(4, {0x0010, 3}); // identity, two unlock writes, SHIFT and DIAP, then these
        ui().Button15->click();
        QCOMPARE(f.boxes().last(), QStringLiteral("Величина данных превышает допустимое значение."));
        QCOMPARE(Events(f.bus->events.end() - 3, f.bus->events.end()), kLock);
        QCOMPARE(f.count("W 1278x2 0000 0000 | Запись USERLOCK."), 1);
    }

    void manualTrimRefusesOutOfRange()
    {
        ui().Button9->click();
        f.clear();
        ui().Edit16->setText(QStringLiteral("75.3")); // 30.1 % of 0-250
        ui().Button15->click();
        QCOMPARE(f.boxes().last(), QStringLiteral("Данные пользовательского смещения выходят за допустимый диапазон. "
                                                  "Проверьте значение. Допустимо от -75 до 75 кПа (30 % диапазона "
                                                  "датчика)."));
        QVERIFY(f.bus->events.empty());
        f.clear();
        ui().Edit16->setText(QStringLiteral("0"));
        ui().Edit15->setText(QStringLiteral("1.021"));
        ui().Button15->click();
        QCOMPARE(f.boxes().last(), QStringLiteral("Данные пользовательской подстройки выходят за допустимый "
                                                  "диапазон. Проверьте значение. Допустимо от 0.98 до 1.02."));
        QVERIFY(f.bus->events.empty());
    }

    // After a start-up without a settings read the range held is the
    // profile's; the limit must be this transmitter's (0-100 kPa here).
    void manualTrimTakesTheRangeFromThisDevice()
    {
        const QString refused = QStringLiteral(
            "Данные пользовательского смещения выходят за допустимый диапазон. Проверьте значение. "
            "Допустимо от -30 до 30 кПа (30 % диапазона датчика).");
        putFloat(*f.bus, 1290, 100.0f);
        f.params.unit = 2; // kPa
        f.params.diap_min = 0.0f;
        f.params.diap_max = 250.0f; // the profile's
        f.params.DIAP = 1.0f;
        f.params.DIAP_USR = 1.0f;
        f.page->ShowTrim();
        f.marks.settingsUnread = false;
        ui().Edit15->setText(QStringLiteral("1"));
        ui().Edit16->setText(QStringLiteral("30.2"));
        ui().Button15->click();
        QCOMPARE(f.bus->events, (Events{"r100", "R 1288x4"}));
        QCOMPARE(f.boxes().last(), refused);
        QCOMPARE(f.params.diap_max, 100.0f);

        // Read once from this device: not again, and 30.1 % passes.
        f.clear();
        ui().Edit16->setText(QStringLiteral("30.1"));
        ui().Button15->click();
        QCOMPARE(f.boxes().last(), QStringLiteral("Запись параметров датчика успешно осуществлена."));
        QCOMPARE(f.count("R 1288x4"), 0);
        QCOMPARE(f.count("R 1152x3"), 1);

        // Another address is another transmitter; a profile loaded since
        // brings its own range: read again either time.
        for (const auto& change : std::initializer_list<std::function<void()>>{[&] { f.link.netAddress = 2; },
                                                                               [&] { f.params.diap_max = 250.0f; }}) {
            f.clear();
            ui().Edit16->setText(QStringLiteral("30.2"));
            change();
            ui().Button15->click();
            QCOMPARE(f.bus->events, (Events{"r100", "R 1288x4"}));
            QCOMPARE(f.boxes().last(), refused);
        }

        // A range that cannot be read: said so, and nothing is written.
        f.params.diap_max = 250.0f;
        f.clear();
        f.nextOutcome(0, {0x0040, 0});
        ui().Button15->click();
        QCOMPARE(f.bus->events, (Events{"r100", "R 1288x4"}));
        QVERIFY2(f.boxes().last().endsWith(QStringLiteral("Перед записью не удалось прочитать из прибора диапазон "
                                                          "датчика, которым ограничено пользовательское смещение. "
                                                          "Ничего не записано.")),
                 qPrintable(f.boxes().last()));
        QVERIFY(f.boxes().last().startsWith(QStringLiteral("Ответа не было.")));
    }

    // A value the device must not hold is never sent, whichever write would
    // carry it; the box names it.
    void unwritableValuesAreRefusedBeforeAnythingIsSent()
    {
        struct Row
        {
            const char* what;
            QPushButton* button;
            QLineEdit* field;
            const char* typed;
            QString box; // how the refusal begins
            QString title;
        };
        ui().Button9->click();
        open();
        const QString typedRefusal = QStringLiteral("Ошибка ввода");
        // A typed value beyond a float is refused by the field's own reader;
        // a value already held gets the write's own refusal.
        const Row rows[] = {
            {"user zero typed as 1e39", ui().Button51, ui().Edit96, "1e39",
             QStringLiteral("Данные смещения не удается представить числом."), typedRefusal},
            {"user factor typed as 1e39", ui().Button53, ui().Edit98, "1e39",
             QStringLiteral("Данные подстройки не удается представить числом."), typedRefusal},
            {"manual trim with an infinite DIAP held", ui().Button15, nullptr, nullptr,
             QStringLiteral("Значение DIAP = "), QStringLiteral("Ошибка")},
        };
        const QString zeroAsOpened = ui().Edit96->text();
        for (const Row& row : rows) {
            ui().Edit96->setText(zeroAsOpened); // one refused field at a time
            if (row.field)
                row.field->setText(QString::fromLatin1(row.typed));
            else {
                ui().Button54->click();                    // the manual trim lies under the overlay
                ui().Edit16->setText(QStringLiteral("0")); // the refused values above stay held
                ui().Edit15->setText(QStringLiteral("1"));
                f.params.DIAP = std::numeric_limits<float>::infinity();
            }
            f.clear();
            row.button->click();
            QVERIFY2(std::none_of(f.bus->events.begin(), f.bus->events.end(),
                                  [](const std::string& e) { return e[0] == 'W'; }),
                     row.what);
            QVERIFY2(f.boxes().last().startsWith(row.box), qPrintable(f.boxes().last()));
            QCOMPARE(f.dialogs.shown.last().title, row.title);
        }
    }

    void openingUnlocksAndReads()
    {
        ui().Button13->click();
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Данные нуля и диапазона канала возможно будут переписаны.")});
        QCOMPARE(f.bus->events, kOpening);
        QVERIFY(f.page->AdjustPanelOpen());
        QVERIFY(!ui().Panel41->isHidden());
        QVERIFY(ui().Panel44->isHidden());
        QVERIFY(!ui().Button9->isEnabled() && !ui().Edit16->isEnabled());
        QVERIFY(!ui().ComboBox9->isEnabled()); // the display digits too
        QVERIFY(ui().Button50->isEnabled() && ui().Button54->isEnabled());
        QCOMPARE(ui().Panel42->text(), QStringLiteral("1.2000     "));
        QCOMPARE(ui().Label209->text(), QStringLiteral("кПа"));
        QCOMPARE(ui().Edit96->text(), QStringLiteral("0.500000     "));
        QCOMPARE(ui().Edit99->text(), QStringLiteral("250.000000   "));
    }

    // An unlock the device confirmed only on a second attempt is an unlock:
    // the opening goes on, and the overlay is ready.
    void retriedUnlockStillOpens()
    {
        f.bus->outcomes[1] = {0x8000, 0}; // ULDESIG, after the identity read
        ui().Button13->click();
        QCOMPARE(f.bus->events, kOpening);
        QVERIFY(f.page->AdjustPanelOpen());
    }

    // The opening failed after its unlock: the device may be writable, so the
    // exit locks it; without an unlock the exit sends no lock (a silent device
    // would spend two time-outs on it).
    void exitLocksOnlyWhatTheOpeningUnlocked()
    {
        const Events settingsRead = {"r100", "R 1280x27", "r100",     "R 1038x8",
                                     "r100", "R 1311x16", "R 1505x5", "R 1574x1"};
        const std::pair<ExchangeStatus, uint16_t> silent{0x0040 | 0x0020 | 0x0008 | 0x0004 | 0x0002, 0};
        struct Row
        {
            const char* what;
            int failing;
            bool locked;
        };
        const Row rows[] = {
            {"unit read after the unlock", 3, true},
            {"unlock words unanswered", 2, true},
            {"designator unanswered", 1, false},
        };
        for (const Row& row : rows) {
            f.clear();
            f.bus->outcomes.clear();
            f.nextOutcome(row.failing, silent);
            ui().Button13->click();
            QVERIFY2(!f.page->AdjustPanelOpen(), row.what);
            QCOMPARE(f.boxes(),
                     (QStringList{QStringLiteral("Данные нуля и диапазона канала возможно будут переписаны."),
                                  QStringLiteral("Ответа не было.")}));
            f.clear();
            ui().Button54->click();
            QCOMPARE(f.bus->events, row.locked ? kLock + settingsRead : settingsRead);
        }
    }

    void refusedOpeningLeavesTheButtonsDead()
    {
        f.bus->set(1154, {0x0015});
        f.dialogs.answers = {true, false};
        ui().Button13->click();
        QCOMPARE(f.bus->events, kIdentity);
        QVERIFY(!ui().Panel41->isHidden());
        QVERIFY(!f.page->AdjustPanelOpen());
        QVERIFY(ui().Button50->isEnabled());
        f.clear();
        for (QPushButton* b : {ui().Button50, ui().Button51, ui().Button52, ui().Button53})
            b->click();
        QVERIFY(f.bus->events.empty());
        QVERIFY(f.dialogs.shown.empty());
        // Nothing was unlocked: the exit sends no lock, only the settings read.
        ui().Button54->click();
        QCOMPARE(f.bus->events,
                 (Events{"r100", "R 1280x27", "r100", "R 1038x8", "r100", "R 1311x16", "R 1505x5", "R 1574x1"}));
        QVERIFY(ui().Panel41->isHidden());
        QVERIFY(ui().Button9->isEnabled());
        QVERIFY(ui().ComboBox9->isEnabled());
    }

    void zeroAdjustment()
    {
        open();
        setCounts(2, 32);
        ui().Button50->click();
        // Reads, then the starting value and N more readings with 250 ms between.
        QCOMPARE(f.bus->events, (kReadShift + kReadRange + kReadProcessing + kReadProcessing + Events{"events", "r250"}
                                 + kReadProcessing + Events{"events"}));
        QCOMPARE(ui().Edit96->text(), QStringLiteral("-0.700000    "));
        QCOMPARE(background(ui().Edit96), kLime);
        QCOMPARE(ui().Panel43->text(), QStringLiteral("Смещение рассчитано, его можно записать"));
        QVERIFY(f.dialogs.shown.empty());
        QVERIFY(ui().Button51->isEnabled());

        // Written as shown; the record keeps target, reading and result.
        f.clear();
        ui().Button51->click();
        // Then the value the device now measures is read for the panel.
        QCOMPARE(f.bus->events, (Events{"w400", "W 1298x2 4148 0000 | Запись SHIFT", "w400",
                                        "W 1568x4 BF33 3333 0000 0000 | Запись SHIFT_SCALE, SHIFT_USR", "w300"}
                                 + kReadProcessing));
        QCOMPARE(f.boxes(), (QStringList{QStringLiteral("Данные смещения будут переписаны."),
                                         QStringLiteral("Запись смещения датчика успешно осуществлена.")}));
        QCOMPARE(ui().Panel43->text(), QStringLiteral("Смещение записано в прибор"));
        QCOMPARE(background(ui().Edit96), kWhite);
        const QStringList lines = fileLines(QStringLiteral("calib.csv"));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].endsWith(QStringLiteral(",COM1,1,,ноль,0,1.2,кПа,-0.7,,")), qPrintable(lines[1]));

        // Cancelled: nothing sent, nothing recorded.
        f.clear();
        f.dialogs.answers = {false};
        ui().Button51->click();
        QVERIFY(f.bus->events.empty());
        QCOMPARE(fileLines(QStringLiteral("calib.csv")).size(), 2);
    }

    void zeroCountZeroOrOneTakesTwoReadings()
    {
        for (uint16_t count : {uint16_t(0), uint16_t(1)}) {
            open();
            setCounts(count, 32);
            ui().Button50->click();
            QCOMPARE(f.count("R 288x18"), 2);
            QCOMPARE(f.count("r250"), 0);
            QCOMPARE(ui().Edit96->text(), QStringLiteral("-0.700000    "));
        }
    }

    void spanAdjustment()
    {
        putFloat(*f.bus, 290, 245.0f);
        putFloat(*f.bus, 1298, 0.0f);
        putFloat(*f.bus, 1568, 0.0f);
        open();
        setCounts(32, 3);
        f.params.DIAP_USR = 0.7f;
        f.bus->set(1572, {0x3F33, 0x3333}); // 0.7: too small, taken as 0.8
        ui().Button52->click();
        QCOMPARE(f.boxes(), QStringList{QStringLiteral("Величина diap_usr слишком мала.")});
        QCOMPARE(f.dialogs.shown[0].title, QStringLiteral("Критическое значение"));
        QCOMPARE(f.count("R 288x18"), 4);
        QCOMPARE(f.count("r150"), 2);
        QCOMPARE(f.count("R 1280x27"), 1); // the settings are read again first
        QCOMPARE(ui().Edit98->text(), QStringLiteral("1.000000     "));
        QCOMPARE(background(ui().Edit98), kLime);
        // 250 / 245 x DIAP 1 x the limited 0.8, shown as it will be written
        QCOMPARE(QString::number(f.params.DIAP, 'f', 6), QStringLiteral("0.816327"));
        QCOMPARE(ui().editAdjustDiap->text(), QStringLiteral("0.816327     "));
        QCOMPARE(background(ui().editAdjustDiap), kLime);
        QCOMPARE(f.params.DIAP_USR, 1.0f);

        f.clear();
        ui().Button53->click();
        QCOMPARE(f.bus->events, (Events{"w400", "W 1300x2 3F50 FAC7 | Запись DIAP", "w400",
                                        "W 1572x2 3F80 0000 | Запись DIAP_USR", "w300"}
                                 + kReadProcessing));
        QCOMPARE(f.boxes().last(), QStringLiteral("Запись подстройки диапазона датчика успешно осуществлена."));
        QCOMPARE(ui().Panel43->text(), QStringLiteral("Коррекция диапазона записана в прибор"));
        QCOMPARE(background(ui().editAdjustDiap), kWhite);
        const QStringList lines = fileLines(QStringLiteral("calib.csv"));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].endsWith(QStringLiteral(",диапазон,250,245,кПа,,0.81632656,1")), qPrintable(lines[1]));
    }

    void spanGuardAsksOnANearZeroReading()
    {
        putFloat(*f.bus, 290, 12.5f); // as much as SHIFT: nothing left to divide by
        putFloat(*f.bus, 1568, 0.0f);
        open();
        setCounts(32, 1);
        f.dialogs.answers = {false};
        const float diap = f.params.DIAP;
        ui().Button52->click();
        QCOMPARE(f.boxes(),
                 QStringList{QStringLiteral("Выберите другое требуемое значение или подстройтесь вручную.")});
        QCOMPARE(f.params.DIAP, diap);

        // A Yes on a reading exactly at the shift: the division gives no
        // number, so nothing is computed and the write sends the DIAP held.
        f.clear();
        f.dialogs.answers = {true};
        ui().Button52->click();
        QCOMPARE(f.boxes().size(), 2);
        QVERIFY2(f.boxes()[1].startsWith(QStringLiteral("Коррекция диапазона не рассчитана: получается DIAP = inf")),
                 qPrintable(f.boxes()[1]));
        QCOMPARE(ui().Panel43->text(), QStringLiteral("Коррекция диапазона не рассчитана"));
        QCOMPARE(f.params.DIAP, diap);
        QCOMPARE(background(ui().Edit98), kWhite);
        f.clear();
        ui().Button53->click();
        QCOMPARE(f.count("W 1300x2 3F80 0000 | Запись DIAP"), 1);
    }

    // A failed write says so on the status line, not "can be written".
    void failedAdjustmentWriteIsSaidOnTheStatusLine()
    {
        open();
        setCounts(1, 1);
        ui().Button50->click();
        f.clear();
        f.nextOutcome(0, {0x0040, 0});
        ui().Button51->click();
        QCOMPARE(ui().Panel43->text(), QStringLiteral("Смещение не записано"));
        QCOMPARE(f.boxes().last(), QStringLiteral("Ответа не было."));
    }

    // A calculation or read that fails half-way leaves no "reading" or
    // "accumulating" line behind: the status line says what did not happen.
    void failedCalculationOrReadIsSaidOnTheStatusLine()
    {
        struct Case
        {
            const char* button;
            int failingTransaction; // from the click on
            const char* status;
        };
        const Case cases[] = {
            {"Button50", 0, "Смещение не рассчитано"},            // the shift read
            {"Button50", 5, "Смещение не рассчитано"},            // a reading being averaged
            {"Button52", 0, "Коррекция диапазона не рассчитана"}, // the range read
            {"Button49", 2, "Не прочитаны: измеренное значение, смещение и подстройка диапазона"},
        };
        for (const Case& c : cases) {
            open();
            setCounts(2, 2);
            f.clear();
            f.nextOutcome(c.failingTransaction, {0x0040, 0});
            f.page->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
            QCOMPARE(ui().Panel43->text(), QString::fromUtf8(c.status));
            QCOMPARE(f.boxes().last(), QStringLiteral("Ответа не было."));
            f.page->AbandonAdjustment();
        }
    }

    void unwritableRecordIsReportedAfterTheWrite()
    {
        QVERIFY(QDir::current().mkdir(QStringLiteral("calib.csv")));
        open();
        ui().Button51->click();
        QCOMPARE(f.count("W 1568x4 3F00 0000 0000 0000 | Запись SHIFT_SCALE, SHIFT_USR"), 1);
        QCOMPARE(f.boxes().size(), 3);
        QCOMPARE(f.boxes()[1], QStringLiteral("Запись смещения датчика успешно осуществлена."));
        QVERIFY(f.boxes()[2].contains(QStringLiteral("calib.csv")));
    }

    void leavingThePageEndsTheLoopAndLocksAfterwards()
    {
        open();
        setCounts(5, 32);
        int pauses = 0;
        f.bus->duringWait = [&] {
            if (f.bus->events.back() == "r250" && ++pauses == 2)
                f.page->AbandonAdjustment();
        };
        const float held = f.params.SHIFT_USR;
        ui().Button50->click();
        f.bus->duringWait = nullptr;
        QVERIFY(ui().Panel41->isHidden());
        QVERIFY(!f.page->AdjustPanelOpen());
        QCOMPARE(ui().Panel43->text(), QString());
        QCOMPARE(f.params.SHIFT_USR, held);
        QCOMPARE(f.count("R 288x18"), 3);
        // The lock comes once, after the loop has returned.
        const Events& e = f.bus->events;
        QCOMPARE(Events(e.end() - 3, e.end()), kLock);
        QCOMPARE(f.count("W 1278x2 0000 0000 | Запись USERLOCK."), 1);
        QVERIFY(ui().Button13->isEnabled());
        QVERIFY(ui().Button9->isEnabled());
    }

    void pageChangeWithTheOverlayClosedSendsNothing()
    {
        f.page->AbandonAdjustment();
        QVERIFY(f.bus->events.empty());
        open();
        f.page->AbandonAdjustment();
        QCOMPARE(f.bus->events, kLock);
        f.clear();
        f.page->AbandonAdjustment();
        QVERIFY(f.bus->events.empty());
    }

    void shutDownWithTheOverlayOpenLocks()
    {
        open();
        f.page->ShutDown();
        QCOMPARE(f.bus->events, kLock);
        QVERIFY(!f.page->AdjustPanelOpen());
    }

    void exitLocksThenReadsTheSettings()
    {
        open();
        QStringList confirmations;
        f.m_services->confirmation = [&](const QString& text) { confirmations << text; };
        ui().Button54->click();
        QCOMPARE(Events(f.bus->events.begin(), f.bus->events.begin() + 3), kLock);
        // The read that closes the overlay is told in the status line, not in a box.
        QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.boxes().join(QLatin1Char('|'))));
        QCOMPARE(confirmations, QStringList{QStringLiteral("Чтение параметров датчика успешно осуществлено.")});
        QVERIFY(!f.page->AdjustPanelOpen());
        QVERIFY(ui().Panel41->isHidden());
    }
};

QTEST_MAIN(SensorAdjustTest)
#include "sensor_adjust_test.moc"
