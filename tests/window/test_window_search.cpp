// SPDX-License-Identifier: MIT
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

    // "Файл → Инвентаризация линии…" as a user would: the folder chosen, the
    // search page's settings, both devices read and written with the reports
    // into a new folder, the report offered and opened, the link put back.
    // A second run, stopped at once, writes a folder of its own and leaves
    // the first as it was.
    void inventoryFromTheFileMenu()
    {
        chooseSearch();
        search().CheckBoxFastSearch->setChecked(true);
        form().ui().PageControl1->setCurrentIndex(kPageMeasurement);
        QVERIFY(QDir().mkdir(QStringLiteral("plant")));
        m_dialogs.fileNames = {QStringLiteral("plant")};
        form().ui().ActionInventory->trigger();
        QCOMPARE(form().ui().PageControl1->currentIndex(), int(kPageSearch));
        const QStringList folders = QDir(QStringLiteral("plant")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 1);
        const QDir first(QStringLiteral("plant/") + folders[0]);
        for (const char* name : {"inventory.html", "inventory.csv", "inventory.json"})
            QVERIFY2(first.exists(QString::fromLatin1(name)), name);
        QCOMPARE(first.entryList({QStringLiteral("*.txt"), QStringLiteral("*.ini")}, QDir::Files).size(), 2);
        QVERIFY2(boxes().last().startsWith(QStringLiteral("Инвентаризация линии записана в папку")),
                 qPrintable(boxes().join(u'|')));
        QCOMPARE(m_dialogs.opened, QStringList{first.absoluteFilePath(QStringLiteral("inventory.html"))});
        QCOMPARE(search().ListBox1->count(), 2);
        QFile csv(first.filePath(QStringLiteral("inventory.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray rows = csv.readAll();
        QVERIFY(rows.contains("\"19200\"") && rows.contains("\"38400\""));

        const LinkSettings& link = form().linkSettings();
        QCOMPARE(link.baudIndex, uint16_t(kBaudIndex19200));
        QCOMPARE(link.netAddress, uint16_t(1));
        QCOMPARE(readMeasurement(), QStringList{QStringLiteral("Прочитано измеренное значение.")});

        // Stopped as soon as it starts: what was read is written, in a folder of its own.
        const QByteArray firstCsv = rows;
        m_dialogs.shown.clear();
        m_dialogs.fileNames = {QStringLiteral("plant")};
        m_dialogs.answers = {false};
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(search().Button42, Qt::LeftButton); });
        search().ButtonInventory->click();
        QCOMPARE(QDir(QStringLiteral("plant")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
        QVERIFY2(boxes().last().startsWith(QStringLiteral("Инвентаризация остановлена")),
                 qPrintable(boxes().join(u'|')));
        QFile again(first.filePath(QStringLiteral("inventory.csv")));
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), firstCsv);
        QCOMPARE(m_dialogs.opened.size(), 1);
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
