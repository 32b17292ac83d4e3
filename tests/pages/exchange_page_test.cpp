// SPDX-License-Identifier: MIT
// The exchange parameters page on its own, over a fake device: the link write
// with the PC following the device (and not in INIT mode), the reads, the
// parity boxes, the serial number's two views and the byte gaps.
#include "device/guard_words.h"
#include "pages/busy_panel.h"
#include "pages/exchange_page.h"
#include "support/page_rig.h"
#include "ui_exchange_page.h"
#include "view/link_bar.h"

#include <QTest>

#include <memory>

using namespace kve;
using namespace kve::test;

namespace {

// The window's side of a link change, recorded among the bus's events so
// their order shows.
class RecordingLinkControl final : public LinkControl
{
public:
    // Keeps a reference to the list it records into, so that list must outlive this object; init
    // passes the bus's own event list, which puts link changes in line with the transactions.
    explicit RecordingLinkControl(test::Events& events) : m_events(events) {}
    // Records whether the reopen was asked to report and then claims success, so a link write that
    // follows the device never meets a failed reopen.
    bool ReopenPort(bool report) override
    {
        m_events.push_back(report ? "reopen" : "reopen quietly");
        return true;
    }
    // In the expected events of linkWriteMovesThePcToTheDevice this entry comes right before
    // "reopen", after the last device write.
    void ShowLinkRow() override { m_events.push_back("link row"); }
    // Answers with the public kind field, so a test steers the page's raw TCP question by
    // assigning kind before clicking.
    PortKind portKind() const override { return kind; }

    // Stays Device unless a test changes it; only linkWriteBehindARawTcpServer does.
    PortKind kind = PortKind::Device;

private:
    test::Events& m_events;
};

} // namespace

// Members used here but not declared, such as m_bus, m_link, m_params, m_dialogs, m_marks and
// boxes(), come from PageRig; each test gets a fresh rig from init and gives it up in cleanup.
class ExchangePageTest : public QObject, PageRig
{
    Q_OBJECT
private:
    // Declared before m_page, so on destruction the page goes first and never holds a dangling
    // link control pointer through the services.
    std::unique_ptr<RecordingLinkControl> m_linkControl;
    std::unique_ptr<ExchangePage> m_page;

    ExchangePage& page() { return *m_page; }
    Ui::ExchangePage& ui() { return m_page->ui(); }
    // Every action test ends by checking this, so no path, failed or not, leaves the busy panel
    // showing.
    bool panelHidden() { return m_page->findChild<BusyPanel*>(QStringLiteral("Panel46"))->isHidden(); }

    // The device confirms its identity.
    void identify()
    {
        // The three identity words for kDefaultGuard, placed where the page reads them as "R
        // 1152x3" before each unlock.
        const auto words = ExpectedIdentity(kDefaultGuard);
        m_bus->set(1152, {words[0], words[1], words[2]});
    }

    // 115200, even parity, address 5 chosen on the page.
    void chooseNewLink()
    {
        // Index 7 is 115200; the page writes rate index plus 3, so this becomes speed 10, "000A"
        // in the 1032 write.
        ui().ComboBox14->setCurrentIndex(7);
        // Both boxes checked means even parity, written as 2; CheckBox19 alone is odd (1), neither
        // is none (0).
        ui().CheckBox19->setChecked(true);
        ui().CheckBox20->setChecked(true);
        // The address combo's index is the address itself, so index 5 is written as "0005".
        ui().ComboBox15->setCurrentIndex(5);
    }

    // Identity data the page can take as written (serial 4464, 1 January),
    // shown, and the new link chosen: what a write-all needs.
    void showWritableIdentityAndNewLink()
    {
        // 4464 is 0x1170, which is why writeAllLocksAtTheNewLink looks for "W 1025x2 0000 1170"
        // with the high half left at 0.
        m_params.exchangeToWrite.fack_num_new_lo = 4464;
        m_params.exchangeToWrite.day_new = 1;
        m_params.exchangeToWrite.month_new = 1;
        page().ShowExchangePage();
        chooseNewLink();
    }

private Q_SLOTS:
    // The link values are set before the page is built and TakeLinkSettings runs, so the page
    // starts from address 9 and delay 12.
    void init()
    {
        startRig();
        // The page is given m_poll and this starts it not active.
        m_poll.active = false;
        m_link.netAddress = 9;
        m_link.replyDelay = 12;
        m_linkControl = std::make_unique<RecordingLinkControl>(m_bus->events);
        m_services->linkControl = m_linkControl.get();
        // The page has no Qt parent; m_page alone owns it, and cleanup ends it.
        m_page = std::make_unique<ExchangePage>(*m_services, m_poll, nullptr);
        // TakeLinkSettings copies the PC's link, then ShowExchangePage fills the widgets from it.
        page().TakeLinkSettings();
        page().ShowExchangePage();
        // Set last, so every test begins with a device that answers its identity read.
        identify();
    }

    void cleanup()
    {
        // The page is destroyed while the services and bus it refers to still exist; stopRig comes
        // after.
        m_page.reset();
        stopRig();
    }

    void startUpShowsTheLinksAddressAndDelay()
    {
        // Address 9 shows as index 9 and the delay as typed text; with CheckBox34 clear the split
        // serial view (Edit90) shows and the joined one (Edit100) is hidden.
        QCOMPARE(ui().ComboBox15->currentIndex(), 9);
        QCOMPARE(ui().Edit86->text(), QStringLiteral("12"));
        QVERIFY(!ui().CheckBox34->isChecked());
        QVERIFY(ui().Edit100->isHidden());
        QVERIFY(!ui().Edit90->isHidden());
        QVERIFY(panelHidden());
    }

    void linkWriteMovesThePcToTheDevice()
    {
        chooseNewLink();
        // 300 is above 255, so the page caps it to 255 with the first warning box and writes
        // "00FF" to 1050.
        ui().Edit86->setText(QStringLiteral("300"));
        ui().ComboBox16->setCurrentIndex(-1);
        ui().Button25->click();
        // Three boxes in order: the delay cap, the overwrite question, then success.
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Время задержки будет ограничено 255 мс."),
                                       QStringLiteral("Данные конфигурации будут переписаны?."),
                                       QStringLiteral("Запись параметров обмена модуля успешно осуществлена.")}));
        QCOMPARE(m_dialogs.shown[0].title, QStringLiteral("Предупреждение при вводе ввода"));
        // 1048 is read first (its failure is the "INIT flag unread" row), then identity, unlock,
        // the three writes, and only then the PC follows ("link row", "reopen"); the lock comes
        // after the reopen, so it goes out on the new link.
        const test::Events expected =
            test::Events{"R 1048x1", "r100", "R 1152x3"} + kUnlock
            + test::Events{"w400",     "W 1302x1 0000 | Запись fltype",
                           "w400",     "W 1050x1 00FF | Запись DELY",
                           "w300",     "W 1032x3 0005 000A 0002 | Запись Net_num_new, ser_spd_new, ser_parity_new.",
                           "link row", "reopen"}
            + kLock;
        QCOMPARE(m_bus->events, expected);
        // The PC's link now matches what was written: speed 10 from index 7, even parity 2,
        // address 5 and the capped delay.
        QCOMPARE(m_link.baudIndex, uint16_t(10));
        QCOMPARE(m_link.parity, uint16_t(2));
        QCOMPARE(m_link.netAddress, uint16_t(5));
        QCOMPARE(m_link.replyDelay, uint16_t(255));
        QCOMPARE(ui().Edit86->text(), QStringLiteral("255"));
        // The status line names the port, the rate and the parity in words.
        QCOMPARE(ui().Label208->text(), QStringLiteral("COM1, 115200 ,четный паритет "));
        QVERIFY(panelHidden());
    }

    // The PC's link moved under the page (a found device taken, the link
    // bar, INIT): the page offers that link, so one "Записать" keeps the
    // device where it was found instead of moving it to the old fields.
    void linkMovedUnderThePageIsTheOneToWrite()
    {
        // baudIndex 9 is index 6 of ComboBox14 (9 minus 3), shown as 57600; parity 2 checks both
        // boxes.
        m_link.baudIndex = 9;
        m_link.parity = 2;
        m_link.netAddress = 17;
        // ShowLinkInUse copies the moved link into the choice widgets, so the following write
        // sends it back unchanged.
        page().ShowLinkInUse();
        QCOMPARE(ui().ComboBox14->currentText(), QStringLiteral("57600"));
        QVERIFY(ui().CheckBox19->isChecked() && ui().CheckBox20->isChecked());
        QCOMPARE(ui().ComboBox15->currentIndex(), 17);
        QCOMPARE(ui().Label208->text(), QStringLiteral("COM1, 57600 ,четный паритет "));
        ui().Button25->click();
        // Counted from the end: W 1032, "link row", "reopen" and the three lock events, so the
        // write is sixth from last; 0x11 is address 17, 9 is the speed.
        QCOMPARE(m_bus->events[m_bus->events.size() - 6],
                 std::string("W 1032x3 0011 0009 0002 | Запись Net_num_new, ser_spd_new, ser_parity_new."));
        QCOMPARE(m_link.baudIndex, uint16_t(9));
        QCOMPARE(m_link.parity, uint16_t(2));
        QCOMPARE(m_link.netAddress, uint16_t(17));

        // Another port alone is no move: the values the user chose stay.
        chooseNewLink();
        // Only the port number differs from the link the page last saw, so ShowLinkInUse keeps the
        // user's rate, address and parity and updates just the label's port.
        m_link.portNumber = 3;
        page().ShowLinkInUse();
        QCOMPARE(ui().ComboBox14->currentText(), QStringLiteral("115200"));
        QCOMPARE(ui().ComboBox15->currentIndex(), 5);
        QVERIFY(ui().CheckBox20->isChecked());
        QCOMPARE(ui().Label208->text().left(6), QStringLiteral("COM3, "));
    }

    void linkWriteInInitModeKeepsThePcsLink()
    {
        // A nonzero word at 1048 is the INIT mode the page checks before writing.
        m_bus->set(1048, {1});
        chooseNewLink();
        ui().Button25->click();
        // In INIT mode the PC keeps its link: no reopen, and the 1032 write is followed only by
        // the three lock events, making it fourth from last.
        QVERIFY(std::find(m_bus->events.begin(), m_bus->events.end(), "reopen") == m_bus->events.end());
        QCOMPARE(m_bus->events[m_bus->events.size() - 4],
                 std::string("W 1032x3 0005 000A 0002 | Запись Net_num_new, ser_spd_new, ser_parity_new."));
        // baudIndex 7 and address 9 are the values init left, untouched by the write.
        QCOMPARE(m_link.baudIndex, uint16_t(7));
        QCOMPARE(m_link.netAddress, uint16_t(9));
        // mid(1) skips the overwrite question; the INIT warning comes after the success box, with
        // an Information icon and its own title.
        QCOMPARE(boxes().mid(1), (QStringList{QStringLiteral("Запись параметров обмена модуля успешно осуществлена."),
                                              QStringLiteral("Прибор находится в INIT режиме. Будьте внимательны при "
                                                             "выборе параметров обмена.")}));
        QCOMPARE(m_dialogs.shown.last().title, QStringLiteral("Предупреждение."));
        QCOMPARE(m_dialogs.shown.last().icon, DialogIcon::Information);
    }

    // Each row stops the link write at a different point: bad input before any transaction, or a
    // silent device at a given transaction counted from 0 since the click.
    void linkWriteThatStopsEarly_data()
    {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("identityAnswer");
        QTest::addColumn<int>("failingTransaction"); // -1: none
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("transactions");
        const QString overwrite = QStringLiteral("Данные конфигурации будут переписаны?.");
        // Input checks run before any transaction, so bad text gives its box and zero
        // transactions.
        QTest::addRow("delay abc: nothing sent")
            << "abc" << 5 << true << -1
            << QStringList{QStringLiteral("Вводимое время задержки не получается представить целым числом.")} << 0;
        QTest::addRow("address 0: nothing sent")
            << "0" << 0 << true << -1
            << QStringList{QStringLiteral("Прибору можно назначить сетевой адрес от 1 до 247: с адресом 0 "
                                          "он перестанет отвечать.")}
            << 0;
        // Transaction 0 is the 1048 read; when it goes unanswered the write stops after one
        // transaction.
        QTest::addRow("INIT flag unread")
            << "0" << 5 << true << 0 << QStringList{overwrite, QStringLiteral("Ответа не было.")} << 1;
        // The identity read (transaction 1) fails, so its failure is said and the second answer is
        // never used.
        QTest::addRow("identity unanswered: said, nothing asked")
            << "0" << 5 << false << 1 << QStringList{overwrite, QStringLiteral("Ответа не было.")} << 2;
        // The seventh transaction is refused and one more follows, which the row's name calls the
        // lock; the PC does not follow.
        QTest::addRow("link group refused: no follow, locked again")
            << "0" << 5 << true << 6 << QStringList{overwrite, QStringLiteral("Ответа не было.")} << 8;
    }

    void linkWriteThatStopsEarly()
    {
        QFETCH(QString, delay);
        QFETCH(int, address);
        QFETCH(bool, identityAnswer);
        QFETCH(int, failingTransaction);
        QFETCH(QStringList, shown);
        QFETCH(int, transactions);
        chooseNewLink();
        ui().ComboBox15->setCurrentIndex(address);
        ui().Edit86->setText(delay);
        if (failingTransaction >= 0)
            m_bus->outcomes[failingTransaction] = kSilentDevice;
        // The first answer is Yes to the overwrite question; the second is used only if the page
        // asks again.
        m_dialogs.answers = {true, identityAnswer};
        ui().Button25->click();
        QCOMPARE(boxes(), shown);
        // Only events starting with R or W are transactions; pauses and the link control's entries
        // are not counted.
        const auto count = std::count_if(m_bus->events.begin(), m_bus->events.end(),
                                         [](const std::string& e) { return e[0] == 'R' || e[0] == 'W'; });
        QCOMPARE(int(count), transactions);
        // Every early stop leaves the PC on address 9, the one init set.
        QCOMPARE(m_link.netAddress, uint16_t(9));
        QVERIFY(panelHidden());
    }

    // Behind a raw TCP server the line belongs to the server: moving the
    // device to another rate or parity is asked first, as the PC cannot
    // follow it there. An address change, or a port that sets its line, is
    // not asked about.
    void linkWriteBehindARawTcpServer_data()
    {
        // kind is a PortKind held as int so the data table can carry it.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("writeAll");
        // Speed written is index plus 3: 4 gives 7, the PC's speed from init, and 7 gives 10.
        QTest::addColumn<int>("rate");    // ComboBox14: 4 = 19200, 7 = 115200
        QTest::addColumn<bool>("parity"); // even
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        const int raw = int(PortKind::RawTcp);
        // Six rows; "address alone" uses 19200 and no parity, the same rate the PC already has, so
        // only the address changes and nothing is asked.
        QTest::addRow("rate and parity, No: nothing sent") << raw << false << 7 << true << false << true << false;
        QTest::addRow("parity alone, No: nothing sent") << raw << false << 4 << true << false << true << false;
        QTest::addRow("write all, No: nothing sent") << raw << true << 7 << false << false << true << false;
        QTest::addRow("rate, Yes: written and followed") << raw << false << 7 << false << true << true << true;
        QTest::addRow("address alone: not asked") << raw << false << 4 << false << true << false << true;
        QTest::addRow("rfc2217 sets its line: not asked")
            << int(PortKind::Rfc2217) << false << 7 << true << true << false << true;
    }

    void linkWriteBehindARawTcpServer()
    {
        QFETCH(int, kind);
        QFETCH(bool, writeAll);
        QFETCH(int, rate);
        QFETCH(bool, parity);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        m_linkControl->kind = PortKind(kind);
        // With both marks set the write-all asks none of its "never read" questions, leaving just
        // overwrite and the line question.
        m_marks.exchangePageUnread = false;
        m_marks.configReadMark = true;
        chooseNewLink();
        ui().ComboBox14->setCurrentIndex(rate);
        ui().CheckBox19->setChecked(parity);
        ui().CheckBox20->setChecked(parity);
        // Builds the exact text the page should ask, from the speed it would write (3 + rate) and
        // parity 2 or 0.
        const QString question = LineChangeOutOfReachQuestion(uint16_t(3 + rate), parity ? 2 : 0);
        // Button25 asks its overwrite question before gathering, Button33 after.
        m_dialogs.answers = writeAll ? QList<bool>{answer, true} : QList<bool>{true, answer};
        (writeAll ? ui().Button33 : ui().Button25)->click();
        QCOMPARE(boxes().contains(question), asked);
        if (asked)
            QVERIFY(question.contains(QStringLiteral(" %1 бод, ").arg(rate == 7 ? "115200" : "19200")));
        const bool sent = std::any_of(m_bus->events.begin(), m_bus->events.end(),
                                      [](const std::string& e) { return e[0] == 'R' || e[0] == 'W'; });
        QCOMPARE(sent, written);
        // A write that was refused sends nothing and leaves the PC at address 9 and speed 7; one
        // that goes on moves the PC to address 5 and speed 3 + rate.
        QCOMPARE(m_link.netAddress, uint16_t(written ? 5 : 9));
        QCOMPARE(m_link.baudIndex, uint16_t(written ? 3 + rate : 7));
    }

    void readAllShowsTheDevice()
    {
        // Thirteen words from 1024: 1025..1026 give the serial halves 1 and 4464, 1027..1028 give
        // 3 and 17, 1029..1031 the date 15, 6, 24, and 1032..1036 address 7, speed 8 and parity 1.
        m_bus->set(1024, {20, 1, 4464, 3, 17, 15, 6, 24, 7, 8, 1, 0, 1});
        m_bus->set(1050, {40});
        ui().Button32->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Чтение всех параметров закладки успешно осуществлено.")});
        // The reads are made group by group, not as one block: 1032x5 and 1050 first, then serial,
        // date, 1027x2, 1036 and 1024.
        QCOMPARE(m_bus->events, (test::Events{"r100", "R 1032x5", "R 1050x1", "r100", "R 1025x2", "r100", "R 1029x3",
                                              "r100", "R 1027x2", "r100", "r100", "R 1036x1", "r100", "R 1024x1"}));
        // Speed 8 is index 5 of ComboBox14 (8 minus 3), shown as 38400.
        QCOMPARE(ui().ComboBox14->currentText(), QStringLiteral("38400"));
        // Parity 1 checks CheckBox19 alone, the odd case.
        QVERIFY(ui().CheckBox19->isChecked());
        QVERIFY(!ui().CheckBox20->isChecked());
        QCOMPARE(ui().ComboBox15->currentIndex(), 7);
        // The delay read from 1050 is both shown and taken into the PC's link.
        QCOMPARE(ui().Edit86->text(), QStringLiteral("40"));
        QCOMPARE(m_link.replyDelay, uint16_t(40));
        QCOMPARE(ui().Edit87->text(), QStringLiteral("20"));
        QCOMPARE(ui().Edit88->text(), QStringLiteral("17"));
        QCOMPARE(ui().Edit89->text(), QStringLiteral("3"));
        QCOMPARE(ui().Edit90->text(), QStringLiteral("1"));
        QCOMPARE(ui().Edit91->text(), QStringLiteral("4464"));
        // Day, month and year are spread with fixed runs of spaces; the year word 24 is shown as
        // 2024.
        QCOMPARE(ui().Panel53->text(), QStringLiteral("15") + QString(16, u' ') + QStringLiteral("6")
                                           + QString(18, u' ') + QStringLiteral("2024"));
        // A full read clears the page's unread mark and sets the read mark that the write-all
        // questions look at.
        QVERIFY(!m_marks.exchangePageUnread);
        QVERIFY(m_marks.configReadMark);
        QVERIFY(panelHidden());
    }

    void failedModelReadIsReportedAndTheReadStillSucceeds()
    {
        // The model is the fourth transaction of Button28's read; its silence gives a box, but the
        // action still ends with its success box.
        m_bus->outcomes[3] = kSilentDevice; // serial, date, versions, then the model
        ui().Button28->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Ответа не было."),
                                       QStringLiteral("Чтение кода модели и версий ПО успешно осуществлено.")}));
        QVERIFY(m_marks.configReadMark);
    }

    void parityBoxesStayConsistent()
    {
        // Speed 7 is ComboBox14 index 4, 19200.
        m_params.exchangeToWrite.ser_spd_new = 7;
        page().ShowExchangePage();
        // Clicking CheckBox20 while CheckBox19 is clear leaves both clear, so CheckBox20 is never
        // checked without CheckBox19.
        QTest::mouseClick(ui().CheckBox20, Qt::LeftButton, {}, ui().CheckBox20->rect().center());
        QVERIFY(!ui().CheckBox19->isChecked());
        QVERIFY(!ui().CheckBox20->isChecked());
        QCOMPARE(ui().Label208->text(), QStringLiteral("COM1, 19200 ,без паритета "));
        // CheckBox19 alone is odd parity, stored straight away as ser_parity_new 1.
        QTest::mouseClick(ui().CheckBox19, Qt::LeftButton, {}, ui().CheckBox19->rect().center());
        QCOMPARE(ui().Label208->text(), QStringLiteral("COM1, 19200 ,нечетный паритет "));
        QCOMPARE(m_params.exchangeToWrite.ser_parity_new, uint16_t(1));
        // A rate chosen and not yet written is the one the line names.
        ui().ComboBox14->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, so the signal is sent by hand as a user choice
        // would; index 3 is 9600.
        Q_EMIT ui().ComboBox14->activated(3);
        QCOMPARE(ui().Label208->text(), QStringLiteral("COM1, 9600 ,нечетный паритет "));
    }

    void serialNumberInBothViews()
    {
        // High half 1 and low half 4464 join to 1 × 65536 + 4464 = 70000.
        m_params.exchangeToWrite.fack_num_new_hi = 1;
        m_params.exchangeToWrite.fack_num_new_lo = 4464;
        page().ShowExchangePage();
        QTest::mouseClick(ui().CheckBox34, Qt::LeftButton, {}, ui().CheckBox34->rect().center());
        QCOMPARE(ui().Edit100->text(), QStringLiteral("70000"));
        QVERIFY(!ui().Edit100->isHidden());
        QVERIFY(ui().Edit90->isHidden());
        // Switching back splits 70001 into 1 and 4465.
        ui().Edit100->setText(QStringLiteral("70001"));
        QTest::mouseClick(ui().CheckBox34, Qt::LeftButton, {}, ui().CheckBox34->rect().center());
        QCOMPARE(ui().Edit90->text(), QStringLiteral("1"));
        QCOMPARE(ui().Edit91->text(), QStringLiteral("4465"));
        QVERIFY(ui().Edit100->isHidden());

        // A half that does not fit 16 bits is said so, and the view stays
        // with the text as typed rather than a number cut from it.
        ui().Edit91->setText(QStringLiteral("70000"));
        QTest::mouseClick(ui().CheckBox34, Qt::LeftButton, {}, ui().CheckBox34->rect().center());
        QCOMPARE(boxes(), QStringList{QStringLiteral(
                              "Вводимые данные заводского номера не получается представить целым числом.")});
        // The box stays clear, the joined view hidden, and neither text is changed: Edit100 keeps
        // the 70001 typed earlier.
        QVERIFY(!ui().CheckBox34->isChecked());
        QVERIFY(ui().Edit100->isHidden());
        QCOMPARE(ui().Edit91->text(), QStringLiteral("70000"));
        QCOMPARE(ui().Edit100->text(), QStringLiteral("70001"));
    }

    void byteGaps()
    {
        // ComboBox20 is the gap in the device, written to 1051; ComboBox21 is the gap in the PC.
        ui().ComboBox20->setEditText(QStringLiteral("50"));
        ui().Button31->click();
        QCOMPARE(m_link.timeGapDev, uint16_t(50));
        const test::Events expected = test::Events{"r100", "R 1152x3"} + kUnlock
                                      + test::Events{"w400", "W 1051x1 0032 | Записать TimeGapDev. "} + kLock;
        // 50 is written as "0032"; the gap's value is taken into the PC's link before the write.
        QCOMPARE(m_bus->events, expected);
        QCOMPARE(boxes().last(),
                 QStringLiteral("Запись дополнительного временного зазора между байтами успешно осуществлена."));

        // A gap that is not a number from 0 to 255 is said so and changes
        // nothing: neither the link settings nor the device.
        m_bus->events.clear();
        m_dialogs.shown.clear();
        ui().ComboBox20->setEditText(QStringLiteral("12abc"));
        ui().Button31->click();
        // The overwrite question comes before the text is checked, so both boxes show while no
        // transaction is made.
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Временной зазор между байтами будет изменен?"),
                                       QStringLiteral("Временной зазор между байтами в приборе задается целым числом "
                                                      "от 0 до 255.")}));
        QVERIFY(m_bus->events.empty());
        QCOMPARE(m_link.timeGapDev, uint16_t(50));

        ui().ComboBox21->setEditText(QStringLiteral("10"));
        // GatherByteGaps checks both texts and, if either is bad, changes neither link field.
        QVERIFY(!page().GatherByteGaps());
        QCOMPARE(m_link.timeGapDev, uint16_t(50));
        QCOMPARE(m_link.timeGapPrg, uint16_t(0));
        ui().ComboBox20->setEditText(QStringLiteral("300"));
        QVERIFY(!page().GatherByteGaps());
        // "1,5" is not an integer, so the PC's gap is refused with its own text.
        ui().ComboBox21->setEditText(QStringLiteral("1,5"));
        QVERIFY(!page().GatherByteGaps());
        QCOMPARE(boxes().last(),
                 QStringLiteral("Временной зазор между байтами в компьютере задается целым числом от 0 до 255."));
        // Spaces around a number are accepted and the text is shown trimmed.
        ui().ComboBox20->setEditText(QStringLiteral(" 0 "));
        ui().ComboBox21->setEditText(QStringLiteral("10"));
        QVERIFY(page().GatherByteGaps());
        QCOMPARE(m_link.timeGapDev, uint16_t(0));
        QCOMPARE(m_link.timeGapPrg, uint16_t(10));
        QCOMPARE(ui().ComboBox20->currentText(), QStringLiteral("0"));

        // Button30 reads 1051 back into both the combo and the PC's link.
        m_bus->set(1051, {100});
        ui().Button30->click();
        QCOMPARE(ui().ComboBox20->currentText(), QStringLiteral("100"));
        QCOMPARE(m_link.timeGapDev, uint16_t(100));
    }

    // Every write of the page between its unlock and its lock: a write the
    // device confirmed only on a retry lets the action finish; one that fails
    // for good ends it, with the lock sent at the old link all the same and
    // then the failure said.
    void everyWriteLocksAfterAFailureAndGoesOnAfterARetry()
    {
        showWritableIdentityAndNewLink();
        ui().ComboBox20->setEditText(QStringLiteral("50"));
        // The outcome that makes a transaction fail for good in this test.
        const std::pair<ExchangeStatus, uint16_t> silent{0x0040 | 0x0020 | 0x0008 | 0x0004 | 0x0002, 0};
        // failing: the transaction from the click on that fails.
        struct Row
        {
            const char* what;
            QPushButton* button;
            // failing is counted from the first transaction after the click, not from the rig's
            // start.
            int failing;
            const char* done;
        };
        const Row rows[] = {
            {"link", ui().Button25, 4, "Запись параметров обмена модуля успешно осуществлена."},
            {"serial and date", ui().Button27, 3, "Запись заводского номера и даты изготовления успешно осуществлена."},
            {"model after the versions", ui().Button29, 4, "Запись кода модели и версий ПО успешно осуществлена."},
            {"device gap", ui().Button31, 3,
             "Запись дополнительного временного зазора между байтами успешно осуществлена."},
            {"write all", ui().Button33, 3, "Запись всех параметров закладки успешно осуществлена."},
        };
        for (const Row& row : rows) {
            for (const bool retried : {true, false}) {
                const QByteArray what = QByteArray(row.what) + (retried ? ", retried" : ", failed");
                // Reset for each run, since a successful link write moves the PC to address 5.
                m_link.netAddress = 9;
                // Transactions from earlier runs stay in the list, so the failing position is
                // offset by how many were made before this click.
                const int done = int(std::count_if(m_bus->events.begin(), m_bus->events.end(),
                                                   [](const std::string& e) { return e[0] == 'R' || e[0] == 'W'; }));
                // 0x8000 alone is the retried answer, as kRetriedAnswer in the measurement test.
                m_bus->outcomes[done + row.failing] = retried ? std::pair<ExchangeStatus, uint16_t>{0x8000, 0} : silent;
                const size_t from = m_bus->events.size();
                m_dialogs.shown.clear();
                row.button->click();
                // Only events made by this click are checked.
                const test::Events tail(m_bus->events.begin() + long(from), m_bus->events.end());
                // Whatever happened, the last three events are the lock.
                QVERIFY2(tail.size() > 3 && test::Events(tail.end() - 3, tail.end()) == kLock, what.constData());
                QCOMPARE(boxes().last(), retried ? QString::fromUtf8(row.done) : QStringLiteral("Ответа не было."));
                if (!retried)
                    QVERIFY2(std::find(tail.begin(), tail.end(), "reopen") == tail.end(), what.constData());
                QVERIFY(panelHidden());
            }
        }
    }

    // The hidden write-all sends everything, then locks the device at its new link.
    void writeAllLocksAtTheNewLink()
    {
        showWritableIdentityAndNewLink();
        ui().Button33->click();
        // Both read marks are fresh, so the write-all asks two "never read" questions before the
        // overwrite question.
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные настроек еще ни разу не считывались, продолжить?"),
                                       QStringLiteral("Данные конфигурации ни разу не считывались из модуля. Вы просто "
                                                      "запишите новые?."),
                                       QStringLiteral("Данные конфигурации будут переписаны?."),
                                       QStringLiteral("Запись всех параметров закладки успешно осуществлена.")}));
        const test::Events& e = m_bus->events;
        // Gives the position of the first event starting with prefix, or the list's size when none
        // does, so a missing event sorts after every present one.
        const auto at = [&e](const std::string& prefix) {
            return std::find_if(e.begin(), e.end(), [&prefix](const std::string& s) { return s.rfind(prefix, 0) == 0; })
                   - e.begin();
        };
        // Serial, 1027, 1024 and 1036 are written before the link group; the reopen comes after
        // 1032, and the write at 1278 after the reopen.
        QVERIFY(at("W 1025x2 0000 1170") < at("W 1027x2"));
        QVERIFY(at("W 1027x2") < at("W 1024x1"));
        QVERIFY(at("W 1024x1") < at("W 1036x1"));
        QVERIFY(at("W 1036x1") < at("W 1032x3 0005 000A 0002"));
        QVERIFY(at("W 1032x3") < at("reopen"));
        QVERIFY(at("reopen") < at("W 1278x2 0000 0000"));
        // The PC follows the device to address 5.
        QCOMPARE(m_link.netAddress, uint16_t(5));
        QVERIFY(panelHidden());
    }
};

QTEST_MAIN(ExchangePageTest)
#include "exchange_page_test.moc"
