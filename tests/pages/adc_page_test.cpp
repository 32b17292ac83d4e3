// SPDX-License-Identifier: MIT
// The ADC settings page on its own, over a fake device: the read and what it
// shows, the protected write and its register words, the stops, the marks and
// the quiet gather of shut-down.
#include "pages/adc_page.h"
#include "support/page_rig.h"
#include "ui_adc_page.h"

#include <QTest>

#include <memory>

using namespace kve;
using namespace kve::test;

// Each slot runs between init and cleanup, so every test starts from a fresh rig with the same
// three register blocks and a page that has already shown its settings.
class AdcPageTest : public QObject, PageRig
{
    Q_OBJECT
private:
    // Destroyed in cleanup before the rig stops, so the page never outlives the bus and services
    // it was built over.
    std::unique_ptr<AdcPage> m_page;

    Ui::AdcPage& ui() { return m_page->ui(); }

private Q_SLOTS:
    void init()
    {
        startRig();
        // The first two words of this block come back in the ULDESIG write (4B56 4532) of the
        // protected write sequence.
        m_bus->set(1152, {0x4B56, 0x4532, 0x0014});
        // ADCMAX 16777215, ADCMIN 0x10, gain 4, rate "?" ... averaging 2, 2400 cycles, XADC, gain2 1.
        m_bus->set(1328, {0x00FF, 0xFFFF, 0x0000, 0x0010, 2, 0, 1, 2400, 0xF002, 1});
        m_bus->set(1285, {0x8001});
        // Built after the registers are set; ShowAdcSettings fills the fields from the parameter
        // mirror, not from the bus, which is why Edit18 shows 0 until a read succeeds.
        m_page = std::make_unique<AdcPage>(*m_services, m_poll, nullptr);
        m_page->ShowAdcSettings();
    }

    void cleanup()
    {
        m_page.reset();
        stopRig();
    }

    void readShowsCodesInHexAndCountsAsASettingsRead()
    {
        ui().Button16->click();
        QCOMPARE(m_bus->events, (test::Events{"r100", "R 1328x10", "r100", "R 1285x1"}));
        QCOMPARE(boxes(), QStringList{QStringLiteral("Чтение параметров АЦП успешно осуществлено.")});
        QVERIFY(!m_poll.active);
        QVERIFY(!m_marks.settingsUnread);
        // ADCMAX is built high word first: 0x00FF << 16 | 0xFFFF = 0xFFFFFF = 16777215, shown in
        // hex without leading zeros; ADCMIN from 0x0000, 0x0010 likewise shows 10.
        QCOMPARE(ui().Edit18->text(), QStringLiteral("FFFFFF"));
        QCOMPARE(ui().Edit17->text(), QStringLiteral("10"));
        QCOMPARE(ui().EditAdcCalib->text(), QStringLiteral("2400"));
        QCOMPARE(ui().ComboBox11->currentText(), QStringLiteral("4"));
        QCOMPARE(ui().ComboBox13->currentText(), QStringLiteral("2"));
        QCOMPARE(ui().ComboBox12->currentText(), QStringLiteral("2"));
        QCOMPARE(ui().ComboBox10->currentText(), QStringLiteral("?"));
        QVERIFY(!ui().CheckBox15->isChecked());
        QVERIFY(ui().CheckBox16->isChecked());
        QVERIFY(ui().CheckBox17->isChecked());
        for (QWidget* w : {static_cast<QWidget*>(ui().Edit17), static_cast<QWidget*>(ui().EditAdcCalib),
                           static_cast<QWidget*>(ui().ComboBox10)})
            QCOMPARE(background(w), kWhite);
    }

    void failedSupplyReadKeepsTheFirstBlockButShowsNothing()
    {
        // Outcome index 1 is the second transaction, the read of 1285; the first block has already
        // reached the mirror, so ADCMAX holds its value while XEPWR stays 0 and the fields keep
        // what init showed.
        m_bus->outcomes[1] = kSilentDevice;
        ui().Button16->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
        QCOMPARE(m_params.ADCMAX, 16777215u);
        QCOMPARE(m_params.XEPWR, uint16_t(0));
        QCOMPARE(ui().Edit18->text(), QStringLiteral("0"));
    }

    void writeSendsTheTenWordsThenTheSupplyWord()
    {
        ui().Button16->click();
        // Combo indexes go out as the register words unchanged: index 15 is sent as 000F and index
        // 7 as 0007.
        ui().ComboBox10->setCurrentIndex(15); // "480 ms 74dB(50 Hz)"
        ui().ComboBox11->setCurrentIndex(7);  // "128"
        // Checking CheckBox15 turns XADC 0xF002 into 0xF003, and clearing CheckBox17 turns the
        // supply word 0x8001 into 0x8000.
        ui().CheckBox15->setChecked(true);
        ui().CheckBox17->setChecked(false);
        // Surrounding spaces are trimmed before parsing, so 4464 goes out as 0x1170; the edit
        // marks the field aqua until the write clears it.
        ui().EditAdcCalib->setText(QStringLiteral(" 4464 "));
        QCOMPARE(background(ui().EditAdcCalib), kAqua);
        m_bus->events.clear();
        m_dialogs.shown.clear();

        ui().Button17->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные настроек АЦП будут переписаны."),
                                       QStringLiteral("Запись параметров АЦП успешно осуществлена.")}));
        QCOMPARE(m_bus->events,
                 (test::Events{"r100", "R 1152x3", "w400", "W 1264x2 4B56 4532 | Запись ULDESIG.", "w100", "w100",
                               "W 1278x2 A55A A55A | Запись USERLOCK.", "w100", "w400",
                               "W 1328x10 00FF FFFF 0000 0010 0007 000F 0001 1170 F003 0001 | Запись ADCMAX, ADCMIN, "
                               "ADCGAIN, ADCRATE, ADCNS, ADCCALIB, XADC, ADCGAIN2.",
                               "w400", "W 1285x1 8000 | Запись XEPWR.", "w400", "W 1278x2 0000 0000 | Запись USERLOCK.",
                               "w100"}));
        QCOMPARE(background(ui().EditAdcCalib), kWhite);
    }

    void badFieldStopsBeforeAnythingIsSent()
    {
        ui().Edit17->setText(QStringLiteral("   "));
        QCOMPARE(background(ui().Edit17), kAqua);
        ui().Button17->click();
        // The bad field is reported before the question.
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные нижнего граничного значения кодов АЦП не удается "
                                                      "представить числом. Проверьте поле ввода.")}));
        QCOMPARE(m_dialogs.shown[0].title, QStringLiteral("Ошибка ввода"));
        QVERIFY(m_bus->events.empty());
        QCOMPARE(background(ui().Edit17), kWhite); // the write cleans its marks first, whatever follows

        m_dialogs.shown.clear();
        // The only answer is No to the overwrite question, so that question is the single box and
        // nothing reaches the bus.
        m_dialogs.answers = {false};
        ui().Edit17->setText(QStringLiteral("1"));
        ui().Button17->click();
        QCOMPARE(boxes().size(), 1);
        QVERIFY(m_bus->events.empty());
    }

    void failedUnlockIsReportedAndNothingElseSent()
    {
        // Index 1 is the ULDESIG write, since the read of 1152 is index 0; exception 3 ends the
        // sequence right after it, before any unlock.
        m_bus->outcomes[1] = {0x0010, 3};
        ui().Button17->click();
        QCOMPARE(boxes().last(), QStringLiteral("Величина данных превышает допустимое значение."));
        QCOMPARE(m_bus->events.back(), std::string("W 1264x2 4B56 4532 | Запись ULDESIG."));
    }

    // The first group confirmed only on a retry: the second follows. The
    // second refused for good: the device is locked again, then the failure
    // said. Both send the whole sequence.
    void secondWriteFollowsARetryAndAFailureLocks()
    {
        ui().Button16->click(); // read (two transactions): the fields hold valid values
        struct Row
        {
            const char* what;
            int failing;
            std::pair<ExchangeStatus, uint16_t> outcome;
            const char* box;
        };
        // Indexes count across the loop, starting at 2 after the read's two transactions: 2 + 3 is
        // the first pass's ADC block write, and 2 + 6 + 4 skips the first pass's six transactions
        // to land on the second pass's supply write, which e[11] checks.
        const Row rows[] = {
            {"first group retried", 2 + 3, {0x8000, 0}, "Запись параметров АЦП успешно осуществлена."},
            {"second group refused", 2 + 6 + 4, {0x0010, 2}, "Адрес данных выходит за допустимые границы."},
        };
        for (const Row& row : rows) {
            m_bus->events.clear();
            m_dialogs.shown.clear();
            m_bus->outcomes[row.failing] = row.outcome;
            ui().Button17->click();
            QCOMPARE(boxes().last(), QString::fromUtf8(row.box));
            const test::Events& e = m_bus->events;
            // Fifteen events either way: six transactions and nine waits.
            QCOMPARE(e.size(), size_t(15));
            QVERIFY2(e[11].rfind("W 1285x1", 0) == 0, row.what);
            QCOMPARE(test::Events(e.end() - 3, e.end()),
                     (test::Events{"w400", "W 1278x2 0000 0000 | Запись USERLOCK.", "w100"}));
        }
    }

    void quietGatherAtShutDown()
    {
        ui().Button16->click();
        ui().EditAdcCalib->setText(QStringLiteral("many"));
        ui().Edit18->setText(QString());
        // The text "many" is no number, so ADCCALIB keeps 2400, while the emptied Edit18 gathers
        // as 0; the single dialog is the read's success box, so the gather itself shows nothing.
        m_page->GatherAdcSettingsQuietly();
        QCOMPARE(m_params.ADCCALIB, uint16_t(2400));
        QCOMPARE(m_params.ADCMAX, 0u);
        QCOMPARE(m_params.XADC, uint16_t(0xF000)); // bit 1 cleared, the others kept
        QCOMPARE(m_params.ADCMIN, 0x10u);
        QVERIFY(m_dialogs.shown.size() == 1);
    }
};

QTEST_MAIN(AdcPageTest)
#include "adc_page_test.moc"
