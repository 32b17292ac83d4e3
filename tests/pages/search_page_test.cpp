// SPDX-License-Identifier: MIT
// The search page on its own, over a fake line: a search from the start
// button to its end message, the stop and a second start pressed during a
// probe, the settings as gathered, taking a found device, and the saved list.
#include "pages/search_page.h"
#include "support/fake_line.h"
#include "support/full_disk.h"
#include "support/page_rig.h"
#include "ui_search_page.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kve;

class SearchPageTest : public QObject, test::PageRig
{
    Q_OBJECT
private:
    std::unique_ptr<test::FakeLine> m_line;
    std::unique_ptr<SearchPage> m_page;

    SearchPage& page() { return *m_page; }
    Ui::SearchPage& ui() { return m_page->ui(); }

    // 19200 and 38400, all parities, addresses 0..10: the two devices of the
    // end-to-end check.
    void tickTwoRates()
    {
        for (QCheckBox* box :
             {ui().CheckBox23, ui().CheckBox24, ui().CheckBox25, ui().CheckBox26, ui().CheckBox29, ui().CheckBox30})
            box->setChecked(false);
        for (QCheckBox* box : {ui().CheckBox27, ui().CheckBox28, ui().CheckBox31, ui().CheckBox32, ui().CheckBox33})
            box->setChecked(true);
        ui().ComboBox22->setCurrentIndex(0);
        ui().ComboBox23->setCurrentIndex(10);
    }

private Q_SLOTS:
    void init()
    {
        m_line = std::make_unique<test::FakeLine>(m_link);
        startRig(*m_line, *m_line);
        m_poll.active = false;
        m_link.baudIndex = 6;
        m_link.parity = 2;
        m_link.netAddress = 3;
        m_line->devices[{7, 0, 1}] = {0, 0};
        m_line->devices[{8, 1, 7}] = {0, 0};
        m_services->linkControl = m_line.get();
        m_page = std::make_unique<SearchPage>(*m_services, m_poll, nullptr);
        page().ClearFoundList();
        page().show();
    }

    void cleanup()
    {
        m_page.reset();
        stopRig();
        m_line.reset();
    }

    void searchListsTheDevicesAndPutsTheLinkBack()
    {
        tickTwoRates();
        QSignalSpy locked(m_page.get(), &SearchPage::controlsLocked);
        ui().Button41->click();
        QCOMPARE(m_line->transactions().size(), size_t(2 * 3 * 11));
        QCOMPARE(m_line->transactions().front(), std::string("R 256x11 7/0/0"));
        QCOMPARE(ui().ListBox1->count(), 2);
        QCOMPARE(ui().ListBox1->item(0)->text(), QStringLiteral("Скорость 19200  без парит. Сет. номер 1"));
        QCOMPARE(ui().ListBox1->item(1)->text(), QStringLiteral("Скорость 38400  нечёт. пар. Сет. номер 7"));
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Процедура поиска завершена.")});
        QCOMPARE(m_dialogs.shown[0].title, QStringLiteral("Ход поиска"));
        QCOMPARE(m_dialogs.shown[0].icon, DialogIcon::Information);
        QCOMPARE(m_link.baudIndex, uint16_t(6));
        QCOMPARE(m_link.parity, uint16_t(2));
        QCOMPARE(m_link.netAddress, uint16_t(3));
        QCOMPARE(m_line->events.back(), std::string("reopen"));
        QCOMPARE(ui().Panel38->text(), QStringLiteral("Найдено приборов: 2."));
        QVERIFY(ui().PanelSearchLeft->text().isEmpty());
        QCOMPARE(locked.size(), 2);
        QCOMPARE(locked[0][0].toBool(), true);
        QCOMPARE(locked[1][0].toBool(), false);
        QCOMPARE(m_poll.stops, 1);
        QVERIFY(!page().searchRunning());
    }

    // A silent line: while the search runs the page tells how many of the
    // 2 × 3 × 11 combinations are left and, once one has been tried, about
    // how long they will take; at the end it says that nothing answered.
    void nothingFoundAndWhatWasLeftMeanwhile()
    {
        m_line->devices.clear();
        tickTwoRates();
        QStringList left;
        // Each reopening comes before its probe is shown: the page still
        // shows the probe before it. The last one puts the link back.
        m_line->duringReopen = [this, &left](size_t n) {
            if (n > 1 && page().searchRunning())
                left << ui().PanelSearchLeft->text();
        };
        ui().Button41->click();
        QCOMPARE(left.size(), 65);
        QCOMPARE(left[0], QStringLiteral("Осталось комбинаций: 66 из 66, время станет известно после первого опроса"));
        const QRegularExpression later(
            QStringLiteral("^Осталось комбинаций: (\\d+) из 66, времени: около \\d+:\\d\\d:\\d\\d$"));
        for (qsizetype i = 1; i < left.size(); ++i) {
            const QRegularExpressionMatch match = later.match(left[i]);
            QVERIFY2(match.hasMatch(), qPrintable(left[i]));
            QCOMPARE(match.captured(1).toInt(), 66 - int(i));
        }
        QCOMPARE(ui().Panel38->text(), QStringLiteral("Приборы не найдены."));
        QVERIFY(ui().PanelSearchLeft->text().isEmpty());
        QCOMPARE(ui().ListBox1->count(), 0);
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Процедура поиска завершена.")});
    }

    void fastSearchProbesOnce()
    {
        tickTwoRates();
        ui().CheckBoxFastSearch->setChecked(true);
        ui().Button41->click();
        QCOMPARE(m_line->transactions().front(), std::string("P 256x11 7/0/0"));
        QCOMPARE(ui().ListBox1->count(), 2);
    }

    // Both buttons are pressed while a probe is under way: the second start
    // does nothing and the stop ends the search after that probe.
    void stopAndSecondStartDuringAProbe()
    {
        tickTwoRates();
        m_line->duringReopen = [this](size_t n) {
            if (n == 4) {
                QCOMPARE(ui().Panel38->text(),
                         QStringLiteral("Проверяется скорость 19200 четный паритет номер прибора 0"));
                ui().Button41->click();
                ui().Button42->click();
            }
        };
        ui().Button41->click();
        QCOMPARE(m_line->transactions().size(), size_t(4));
        QCOMPARE(ui().ListBox1->count(), 1);
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Процедура поиска завершена пользователем.")});
        QCOMPARE(m_link.baudIndex, uint16_t(6));
    }

    void settingsAsGathered()
    {
        for (QCheckBox* box : ui().groupSearchSpeeds->findChildren<QCheckBox*>())
            box->setChecked(false);
        for (QCheckBox* box : {ui().CheckBox31, ui().CheckBox32, ui().CheckBox33})
            box->setChecked(false);
        ui().ComboBox22->setCurrentIndex(10);
        ui().ComboBox23->setCurrentIndex(5);
        page().GatherSearchSettings();
        const SearchSettings& s = page().searchSettings();
        QCOMPARE(s.first, uint16_t(5));
        QCOMPARE(s.last, uint16_t(10));
        QVERIFY(s.bauds[3] && s.bauds[4]);
        QVERIFY(s.parities[0] && s.parities[1] && s.parities[2]);
        QVERIFY(!ui().CheckBox26->isChecked()); // the boxes themselves stay as they are
    }

    void takingAFoundDevice()
    {
        tickTwoRates();
        ui().Button41->click();
        QSignalSpy taken(m_page.get(), &SearchPage::deviceTaken);
        m_line->events.clear();
        const QRect row = ui().ListBox1->visualItemRect(ui().ListBox1->item(1));
        QTest::mouseClick(ui().ListBox1->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(m_link.baudIndex, uint16_t(8));
        QCOMPARE(m_link.parity, uint16_t(1));
        QCOMPARE(m_link.netAddress, uint16_t(7));
        QCOMPARE(m_line->events, (std::vector<std::string>{"reopen", "link row"}));
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken[0][0].value<uint16_t>(), uint16_t(7));
    }

    // The context menu's entry and the button under the list are one and the
    // same save, offered only when there is a list and no search adds to it.
    void foundListSavedAsCsv()
    {
        QTemporaryDir dir;
        QAction* save = m_page->findChild<QAction*>(QStringLiteral("actionSaveFoundList"));
        QPushButton* button = ui().ButtonSaveFoundList;
        QVERIFY(save);
        QVERIFY(ui().ListBox1->actions().contains(save));
        QVERIFY(button->isVisible());
        QVERIFY(!save->isEnabled()); // nothing found yet
        QVERIFY(!button->isEnabled());
        QCOMPARE(save->text(), QStringLiteral("Сохранить список в файл…"));
        QCOMPARE(button->text(), save->text());
        tickTwoRates();
        // Probe 5 is under way: one device is listed, the search goes on.
        m_line->duringReopen = [this, save, button](size_t n) {
            if (n == 5) {
                QCOMPARE(ui().ListBox1->count(), 1);
                QVERIFY(!save->isEnabled());
                QVERIFY(!button->isEnabled());
            }
        };
        ui().Button41->click();
        QVERIFY(save->isEnabled());
        QVERIFY(button->isEnabled());
        const QByteArray expected("baud,parity,address\r\n19200,none,1\r\n38400,odd,7\r\n");
        const QString path = dir.filePath(QStringLiteral("линия 1.csv"));
        m_dialogs.fileNames = {path};
        m_dialogs.shown.clear();
        save->trigger();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
        QCOMPARE(m_dialogs.shown.last().title, QStringLiteral("Результат операции"));

        const QString byButton = dir.filePath(QStringLiteral("кнопкой.csv"));
        m_dialogs.fileNames = {byButton};
        QTest::mouseClick(button, Qt::LeftButton);
        QFile buttonFile(byButton);
        QVERIFY(buttonFile.open(QIODevice::ReadOnly));
        QCOMPARE(buttonFile.readAll(), expected);
        QCOMPARE(m_dialogs.shown.last().text,
                 QStringLiteral("Список найденных приборов записан в файл %1.").arg(byButton));

        // Cancelled: nothing written, nothing shown.
        m_dialogs.shown.clear();
        save->trigger();
        QVERIFY(m_dialogs.shown.isEmpty());

        // A full disk: reported, and the list saved before is kept.
        m_dialogs.shown.clear();
        {
            const test::FullDisk full(8);
            m_dialogs.fileNames = {path};
            save->trigger();
        }
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown[0].title, QStringLiteral("Ошибка"));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("baud,parity,address\r\n19200,none,1\r\n38400,odd,7\r\n"));

        // A file that cannot be written is reported.
        m_dialogs.shown.clear();
        m_dialogs.fileNames = {dir.filePath(QStringLiteral("нет/такой/папки.csv"))};
        save->trigger();
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown[0].title, QStringLiteral("Ошибка"));
    }
};

QTEST_MAIN(SearchPageTest)
#include "search_page_test.moc"
