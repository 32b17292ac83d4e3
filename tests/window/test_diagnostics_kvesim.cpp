// SPDX-License-Identifier: MIT
// The diagnostics, code integrity, Metran and user-register pages in the whole
// window against kvesim on a pseudo-terminal: the cyclic polls on the window's
// own timers, and every write checked in kvesim's registers.
#include "app/form1.h"
#include "files/settings_file.h"
#include "kvesim_window.h"
#include "pages/adc_debug_page.h"
#include "pages/integrity_page.h"
#include "pages/measurement_page.h"
#include "pages/metran_page.h"
#include "pages/processing_debug_page.h"
#include "pages/user_registers_page.h"
#include "ui_adc_debug_page.h"
#include "ui_form1.h"
#include "ui_integrity_page.h"
#include "ui_measurement_page.h"
#include "ui_metran_page.h"
#include "ui_processing_debug_page.h"
#include "ui_user_registers_page.h"
#include "view/profile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace kve;

// Drives the whole window against the simulator through KvesimWindow, using its m_form, m_sim and
// m_dialogs; every test gets a fresh window from startWindow in init, and cleanup stops it.
class DiagnosticsKvesimTest : public QObject, test::KvesimWindow
{
    Q_OBJECT
private:
    const InstalledPages& pages() { return m_form->pages(); }

    // QCOMPARE returns only from this helper, so after a reply other than "ok" the calling test is
    // marked failed but keeps running.
    void control(const std::string& command)
    {
        QCOMPARE(QString::fromStdString(m_sim->control(command)), QStringLiteral("ok"));
    }
    // kvesim's registers, as "ok V1 V2 ...".
    QString registers(int address, int count)
    {
        // The reply comes back unparsed, so callers compare the whole string or split it on
        // spaces, with the status as the first word.
        return QString::fromStdString(m_sim->control("get " + std::to_string(address) + " " + std::to_string(count)));
    }
    // Counts CRLF line ends; a log that is missing or cannot be opened counts as zero lines.
    int logLines(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("\r\n")) : 0;
    }
    void showPage(PageIndex page) { form().ui().PageControl1->setCurrentIndex(page); }

private Q_SLOTS:
    void init()
    {
        QString why;
        QVERIFY2(startWindow(why), qPrintable(why));
        // A pressure that keeps moving, so the codes and values do.
        control("pressure sine 150 80 3");
    }

    void cleanup() { stopWindow(); }

    // Every log a FIFO (which would have held open() for ever, the port
    // locked) or a path out of the working folder: the reads go through, the
    // status line names each refused log once, nothing is written outside.
    void logsThatAreFifosOrPathsNeverHoldTheWindowUp()
    {
        // The running window is destroyed first, so the one built below reads the settings written
        // in the block that follows. The SettingsFile objects live only inside that block, so they
        // are gone before the new window reads the files.
        m_form.reset();
        // A file of the same name already in the folder makes mkfifo fail, and the test stops
        // here.
        for (const char* fifo : {"com.fifo", "izm.fifo", "adc.fifo"})
            QCOMPARE(::mkfifo(fifo, 0600), 0);
        {
            SettingsFile dev(QStringLiteral("dev.dat"));
            QVERIFY(dev.writeInteger(u"LOG", u"UseLogFile", 1));
            QVERIFY(dev.writeString(u"LOG", u"LogFileName", u"com.fifo"));
            SettingsFile profile(kRecentProfile);
            QVERIFY(profile.writeString(u"IZM", u"izm_file_name", u"izm.fifo"));
            QVERIFY(profile.writeString(u"IZM", u"all_izm_file_name", u"../outside.txt"));
            QVERIFY(profile.writeString(u"ADC", u"adc_name", u"adc.fifo"));
            QVERIFY(profile.writeInteger(u"IZM", u"write_file", 1));
            QVERIFY(profile.writeInteger(u"IZM", u"write_all_izm_file", 1));
            QVERIFY(profile.writeInteger(u"ADC", u"write_file", 1));
        }
        m_form = std::make_unique<TForm1>(&m_dialogs);
        // The port is open even though every log is a fifo, so opening those logs did not hold up
        // construction.
        QVERIFY(m_form->port().isOpen());

        // Each of the three single reads would write to one of the refused logs; the boxes show
        // that all three still succeeded.
        pages().find<MeasurementPage>()->ui().Button3->click();
        showPage(kPageAdcDebug);
        pages().find<AdcDebugPage>()->ui().Button35->click();
        showPage(kPageProcessingDebug);
        pages().find<ProcessingDebugPage>()->ui().Button38->click();
        QCOMPARE(boxes(),
                 (QStringList{QStringLiteral("Прочитано измеренное значение."),
                              QStringLiteral("Чтение кодов АЦП успешно осуществлено."),
                              QStringLiteral("Чтение промежуточных результатов обсчета успешно осуществлено.")}));

        // Every refused log must be named, and named exactly once, even though more than one read
        // went to it.
        const QString status = form().statusBar()->currentMessage();
        for (const char* name :
             {"«../outside.txt» (all_izm_file_name в recent.prf)", "«com.fifo»", "«izm.fifo»", "«adc.fifo»"}) {
            QVERIFY2(status.contains(QString::fromUtf8(name)), qPrintable(status));
            QCOMPARE(status.count(QString::fromUtf8(name)), 1);
        }
        // Nothing is created outside the folder, while all_izm.txt holds exactly the one line from
        // the processing read.
        QVERIFY(!QFile::exists(QStringLiteral("../outside.txt")));
        QCOMPARE(logLines(QStringLiteral("all_izm.txt")), 1);
    }

    void adcPollMovesBarsAndTrackingUntilThePageIsLeft()
    {
        Ui::AdcDebugPage& ui = pages().find<AdcDebugPage>()->ui();
        QVERIFY(!ui.Button37->isEnabled()); // as the window starts
        showPage(kPageAdcDebug);
        ui.Button36->click();
        QSet<int> bars;
        QSet<QString> codes;
        // The condition is a comma expression: each retry first adds the current bar width and
        // code text to the sets, then tests them. The sets therefore grow across retries until
        // four distinct codes, three bar widths and a positive spread have been seen, or 15 s
        // pass.
        QTRY_VERIFY_WITH_TIMEOUT(
            (bars << ui.Panel49->width(), codes << ui.Panel13->text(),
             codes.size() >= 4 && bars.size() >= 3 && pages().find<AdcDebugPage>()->tracking().a1.spread > 0),
            15000);
        QVERIFY(ui.Panel16->text() != ui.Panel15->text());
        QCOMPARE(ui.Panel25->text(), QStringLiteral("20 ' 0000"));
        QCOMPARE(ui.Panel27->text(), QStringLiteral("CE4"));
        QCOMPARE(ui.Panel26->text(), QStringLiteral("0"));
        QVERIFY(logLines(QStringLiteral("adc.txt")) >= 3);
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));

        showPage(kPageMeasurement);
        // Leaving the page must end the poll within 3 s, and the buttons go back to how they were
        // at start.
        QTRY_VERIFY_WITH_TIMEOUT(!pages().find<AdcDebugPage>()->adcPollActive(), 3000);
        QVERIFY(ui.Button35->isEnabled());
        QVERIFY(!ui.Button37->isEnabled());
    }

    void processingPollAndTheChecksumReference()
    {
        Ui::ProcessingDebugPage& ui = pages().find<ProcessingDebugPage>()->ui();
        control("set 1151 4660"); // a reference that no longer matches
        showPage(kPageProcessingDebug);
        ui.Button38->click();
        QCOMPARE(boxes(),
                 QStringList{QStringLiteral("Чтение промежуточных результатов обсчета успешно осуществлено.")});
        QVERIFY2(ui.Panel36->toolTip().contains(QStringLiteral("Контр. сумма программной памяти")),
                 qPrintable(ui.Panel36->toolTip()));
        QCOMPARE(ui.Label214->text(), QStringLiteral("кПа"));

        ui.Button39->click();
        QSet<QString> values;
        QTRY_VERIFY_WITH_TIMEOUT((values << ui.Panel28->text(), values.size() >= 3), 15000);
        QVERIFY(logLines(QStringLiteral("all_izm.txt")) >= 3);

        // Store the computed checksum as the reference, and read both back.
        showPage(kPageIntegrity);
        QTRY_VERIFY_WITH_TIMEOUT(!pages().find<ProcessingDebugPage>()->processingPollActive(), 3000);
        m_dialogs.shown.clear();
        Ui::IntegrityPage& integrity = pages().find<IntegrityPage>()->ui();
        integrity.Button44->click();
        QCOMPARE(
            boxes().last(),
            QStringLiteral("Контрольная сумма прочитанная из прибора записана в него как значение для сравнения."));
        // Registers 1150 and 1151 come back as "ok A B": three words, the two values equal, and
        // the reference no longer the 4660 set above.
        const QString both = registers(1150, 2);
        const QStringList words = both.split(QLatin1Char(' '));
        QCOMPARE(words.size(), 3);
        QCOMPARE(words[2], words[1]);
        QVERIFY(words[1] != QStringLiteral("4660"));
        integrity.Button43->click();
        QCOMPARE(integrity.Panel40->text(), integrity.Panel39->text());
        // Panel39 shows the value as four upper-case hex digits, zero-padded; 4660, for example,
        // would show as "1234".
        QCOMPARE(integrity.Panel39->text(),
                 QString::number(words[1].toInt(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        // The device now finds its checksum as expected.
        showPage(kPageProcessingDebug);
        ui.Button38->click();
        // With the stored reference now matching, the tooltip no longer mentions the checksum.
        QVERIFY(!ui.Panel36->toolTip().contains(QStringLiteral("Контр. сумма")));
    }

    void metranAndUserRegistersWrittenAndReadBack()
    {
        showPage(kPageMetran);
        Ui::MetranPage& metran = pages().find<MetranPage>()->ui();
        metran.Edit92->setText(QStringLiteral("2"));
        metran.ComboBox24->setCurrentIndex(1);
        metran.ComboBox25->setCurrentIndex(2);
        metran.ComboBox26->setCurrentIndex(3);
        metran.Edit93->setText(QStringLiteral("0.29"));
        metran.Edit94->setText(QStringLiteral("200"));
        metran.Edit95->setText(QStringLiteral("АБВ"));
        metran.Button46->click();
        QCOMPARE(boxes().last(), QStringLiteral("Запись параметров успешно осуществлена."));
        QCOMPARE(registers(1546, 10),
                 QStringLiteral("ok 2 1 2 3 29 127 %1 %2 8224 8224").arg(0xC0C1).arg(0xC220)); // 0.29 as shown
        metran.Edit95->clear();
        metran.Edit93->clear();
        metran.Button45->click();
        QCOMPARE(boxes().last(), QStringLiteral("Чтение дополнительных параметров закладки успешно осуществлено."));
        QCOMPARE(metran.Edit93->text(), QStringLiteral("0.29"));
        // The name reads back padded with blanks: three letters plus 29 spaces, 32 characters in
        // all.
        QCOMPARE(metran.Edit95->text(), QStringLiteral("АБВ") + QString(29, QLatin1Char(' ')));

        showPage(kPageUserRegisters);
        QTableWidget& grid = *pages().find<UserRegistersPage>()->ui().StringGrid1;
        // Rows 1 to 8 are cleared first so that only the two typed values are non-zero; the
        // register check shows the empty cells written as 0.
        for (int row = 1; row <= 8; ++row)
            grid.item(row, 1)->setText(QString());
        grid.item(1, 1)->setText(QStringLiteral("1234"));
        grid.item(8, 1)->setText(QStringLiteral("beef"));
        pages().find<UserRegistersPage>()->ui().Button48->click();
        QCOMPARE(boxes().last(), QStringLiteral("Запись пользовательских регистров успешно осуществлено."));
        // Row 1 maps to register 65528 and row 8 to 65535, and the cell text is taken as hex, so
        // "1234" goes out as 0x1234 and "beef" as 0xBEEF.
        QCOMPARE(registers(65528, 8), QStringLiteral("ok %1 0 0 0 0 0 0 %2").arg(0x1234).arg(0xBEEF));
        // 43981 is 0xABCD, put into register 65529 (row 2); the read back shows upper-case hex, so
        // "beef" also returns as "BEEF".
        control("set 65529 43981");
        pages().find<UserRegistersPage>()->ui().Button47->click();
        QCOMPARE(grid.item(2, 1)->text(), QStringLiteral("ABCD"));
        QCOMPARE(grid.item(8, 1)->text(), QStringLiteral("BEEF"));
    }
};

// QTEST_MAIN supplies main, which builds the application and runs each private slot as a test,
// with init before and cleanup after each one.
QTEST_MAIN(DiagnosticsKvesimTest)
#include "test_diagnostics_kvesim.moc"
