// The bus search in the whole window against kvesim with two devices on one
// line (address 1 at 19200 without parity, address 7 at 38400 odd): both are
// found and listed, the link is put back afterwards, a stop during a probe
// ends the search, and a listed device is taken as the link.
#include "app/form1.h"
#include "kvesim_window.h"
#include "pages/exchange_page.h"
#include "pages/measurement_page.h"
#include "pages/search_page.h"
#include "ui_exchange_page.h"
#include "ui_form1.h"
#include "ui_measurement_page.h"
#include "ui_search_page.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kve;

class WindowSearchTest : public QObject, test::KvesimWindow
{
    Q_OBJECT
private:
    Ui::SearchPage& search() { return m_form->pages().find<SearchPage>()->ui(); }

    // 19200 and 38400, all parities, addresses 0..10.
    void chooseSearch()
    {
        form().ui().PageControl1->setCurrentIndex(kPageSearch);
        for (QCheckBox* box : search().groupSearchSpeeds->findChildren<QCheckBox*>())
            box->setChecked(box == search().CheckBox27 || box == search().CheckBox28);
        for (QCheckBox* box : {search().CheckBox31, search().CheckBox32, search().CheckBox33})
            box->setChecked(true);
        search().ComboBox22->setCurrentIndex(0);
        search().ComboBox23->setCurrentIndex(10);
    }

    // The measured value read at the link in force.
    QStringList readMeasurement()
    {
        m_dialogs.shown.clear();
        form().pages().find<MeasurementPage>()->ui().Button3->click();
        return boxes();
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // One attempt and short time-outs, so the ordinary search over 66
        // combinations takes seconds.
        QVERIFY2(
            startWindow(why, {.kvesim = {"--device", "address=1,baud=19200,parity=none", "--device",
                                         "address=7,baud=38400,parity=odd"},
                              .files = {{QStringLiteral("dev.dat"), "[SETTINGS]\r\nReask_val=1\r\nTimeOut=120\r\n"},
                                        {QStringLiteral("to.dat"), "[TIME_OUTS]\r\nRTTM19200=1\r\nRTTM38400=1\r\n"
                                                                   "RIT19200=15\r\nRIT38400=15\r\n"}}}),
            qPrintable(why));
    }

    void cleanup() { stopWindow(); }

    void bothDevicesFoundAndTheLinkPutBack()
    {
        chooseSearch();
        // The link bar is locked while the search runs, INIT included.
        bool linkBarLocked = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            linkBarLocked = linkBarLocked || (!form().ui().ComboBox2->isEnabled() && !form().ui().Button1->isEnabled());
        });
        watch.start(5);
        search().Button41->click();
        watch.stop();
        QVERIFY(linkBarLocked);
        QVERIFY(form().ui().ComboBox2->isEnabled() && form().ui().Button1->isEnabled());
        QCOMPARE(boxes(), QStringList{QStringLiteral("Процедура поиска завершена.")});
        QCOMPARE(m_dialogs.shown[0].title, QStringLiteral("Ход поиска"));
        QCOMPARE(search().ListBox1->count(), 2);
        QCOMPARE(search().ListBox1->item(0)->text(), QStringLiteral("Скорость 19200  без парит. Сет. номер 1"));
        QCOMPARE(search().ListBox1->item(1)->text(), QStringLiteral("Скорость 38400  нечёт. пар. Сет. номер 7"));
        QCOMPARE(search().Panel38->text(), QStringLiteral("Найдено приборов: 2."));

        // The link from before the search, and the port open at it.
        const LinkSettings& link = form().linkSettings();
        QCOMPARE(link.baudIndex, uint16_t(kBaudIndex19200));
        QCOMPARE(link.parity, uint16_t(0));
        QCOMPARE(link.netAddress, uint16_t(1));
        QCOMPARE(readMeasurement(), QStringList{QStringLiteral("Прочитано измеренное значение.")});

        // Clicking the 38400 line takes that device as the link.
        form().ui().PageControl1->setCurrentIndex(kPageSearch);
        const QRect row = search().ListBox1->visualItemRect(search().ListBox1->item(1));
        QTest::mouseClick(search().ListBox1->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(link.baudIndex, uint16_t(8));
        QCOMPARE(link.parity, uint16_t(1));
        QCOMPARE(link.netAddress, uint16_t(7));
        QCOMPARE(form().ui().ComboBox2->currentText(), QStringLiteral("38400"));
        QVERIFY(form().ui().CheckBox1->isChecked());
        QVERIFY(!form().ui().CheckBox2->isChecked());
        QCOMPARE(form().ui().ComboBox3->currentIndex(), 7);
        QCOMPARE(form().ui().Label7->text(), QStringLiteral("COM1, 38400 , нечетный паритет "));
        QCOMPARE(form().pages().find<ExchangePage>()->ui().ComboBox15->currentIndex(), 7);
        QCOMPARE(readMeasurement(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
    }

    void stopDuringAProbe()
    {
        chooseSearch();
        // Pressed as soon as a probe is under way.
        QTimer press;
        connect(&press, &QTimer::timeout, this, [this, &press] {
            if (!search().Panel38->text().isEmpty()) {
                press.stop();
                search().Button42->click();
            }
        });
        press.start(1);
        search().Button41->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Процедура поиска завершена пользователем.")});
        QVERIFY(!form().pages().find<SearchPage>()->searchRunning());
        QCOMPARE(form().linkSettings().baudIndex, uint16_t(kBaudIndex19200));
        QCOMPARE(readMeasurement(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
    }
};

QTEST_MAIN(WindowSearchTest)
#include "test_window_search.moc"
