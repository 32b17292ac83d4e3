// SPDX-License-Identifier: MIT
// The sensor settings page through the whole window against kvesim: the read,
// the write with its exact transactions and labels, and the write's guards.
#include "files/cp1251.h"
#include "kvesim_window.h"
#include "pages/sensor_page.h"
#include "ui_sensor_page.h"
#include "view/write_guard.h"

#include <QRegularExpression>
#include <QTest>

using namespace kve;
using kve::test::KvesimWindow;

// KvesimWindow is the second base; boxes, words, stat, control and probeProtectedWrite read the
// dialogs shown and the simulator's registers and counters.
class SensorKvesimTest : public QObject, KvesimWindow
{
    Q_OBJECT
private:
    Ui::SensorPage& ui() { return m_form->pages().find<SensorPage>()->ui(); }

    // The labels of the write blocks in the exchange log, in their order.
    static QStringList logLabels()
    {
        // COM.txt is the exchange log in the working folder, CP1251 text with CRLF lines; a
        // missing file gives an empty list.
        QFile file(QStringLiteral("COM.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = fromCp1251(file.readAll()).split(QStringLiteral("\r\n"));
        // A stamp line has two two-digit groups, four digits, a time with milliseconds and a
        // trailing space; a label is the line right after such a stamp that starts with "Запись",
        // e.g. a stamp line followed by "Запись XFSET".
        static const QRegularExpression stamp(QStringLiteral("^\\d\\d \\d\\d \\d{4} \\d\\d-\\d\\d-\\d\\d\\.\\d{3} $"));
        QStringList labels;
        // Starts at 1 so that lines[i - 1] is always the line before.
        for (int i = 1; i < lines.size(); ++i)
            if (stamp.match(lines[i - 1]).hasMatch() && lines[i].startsWith(QStringLiteral("Запись")))
                labels << lines[i];
        return labels;
    }

    // Clears the boxes before and after a read that must end in exactly the success box, so each
    // test counts only the boxes of its own steps.
    void read()
    {
        m_dialogs.shown.clear();
        ui().Button9->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Чтение параметров датчика успешно осуществлено.")});
        m_dialogs.shown.clear();
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // The simulator runs with its default single device here.
        QVERIFY2(startWindow(why), qPrintable(why));
        m_form->ui().PageControl1->setCurrentIndex(kPageSensor);
    }
    void cleanup() { stopWindow(); }

    void readShowsWhatTheDeviceHolds()
    {
        read();
        // The fields keep their trailing spaces, so the texts are compared in full.
        QCOMPARE(ui().Edit2->text(), QStringLiteral("250.0000   "));
        QCOMPARE(ui().Edit4->text(), QStringLiteral("250.0000   "));
        QCOMPARE(ui().Edit13->text(), QStringLiteral("1.000000     "));
        QCOMPARE(ui().ComboBox7->currentText(), QStringLiteral("кПа"));
        QCOMPARE(ui().Edit9->text(), QStringLiteral("1.00 "));
        QCOMPARE(ui().Edit5->text(), QStringLiteral("10.00"));
        QVERIFY(ui().CheckBox9->isChecked() && ui().CheckBox6->isChecked() && ui().CheckBox8->isChecked());
        QCOMPARE(ui().ComboBox9->currentIndex(), 2);
        QCOMPARE(ui().Edit8->text(), QStringLiteral("kvesim          "));
        QCOMPARE(ui().Edit7->text().trimmed(), QStringLiteral("КВЕ 20 MB 0-250 кПа"));
        QCOMPARE(ui().Label45->text(), QStringLiteral("кПа"));
        QCOMPARE(ui().Label48->text(), QStringLiteral("0.1"));
        QCOMPARE(ui().Label49->text(), QStringLiteral("123456"));
    }

    void writeReachesTheDeviceInOrderAndLocks()
    {
        read();
        // Turned on so the write fills COM.txt for logLabels.
        m_form->linkSettings().useLogFile = 1;
        ui().ComboBox7->setCurrentIndex(1);
        // activated is emitted by hand, since QComboBox emits it only on user interaction and
        // setCurrentIndex alone does not.
        Q_EMIT ui().ComboBox7->activated(1);
        ui().ComboBox8->setCurrentIndex(2);
        ui().CheckBox13->setChecked(true);
        ui().Edit10->setText(QStringLiteral("5"));
        ui().Edit8->setText(QStringLiteral("Насос 3"));
        ui().Button10->click();
        // The overwrite warning comes first and the success box follows.
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные канала будут переписаны."),
                                       QStringLiteral("Запись параметров датчика успешно осуществлена.")}));
        // USERLOCK is written first and again last, around the other writes.
        QCOMPARE(logLabels(), (QStringList{
                                  QStringLiteral("Запись ULDESIG."),
                                  QStringLiteral("Запись USERLOCK."),
                                  QStringLiteral("Запись unit, XNUL, XBND "),
                                  QStringLiteral("Запись XFSET"),
                                  QStringLiteral("Запись NS (T90)"),
                                  QStringLiteral("Запись NULCUTOFF, MAXCUTOFF, LINCUTOFF, MAXOVLD, MINOVLD, XSQR"),
                                  QStringLiteral("Запись пользовательский текст"),
                                  QStringLiteral("Запись числа цифр после запятой"),
                                  QStringLiteral("Запись USERLOCK."),
                              }));
        // Register contents after the write: words reads count words from the simulator, starting
        // at the given address.
        QCOMPARE(words(1280, 3), (std::vector<uint16_t>{1, 0x0002, 0x0007}));
        QCOMPARE(words(1287, 1), std::vector<uint16_t>{20});
        QCOMPARE(words(1292, 6), (std::vector<uint16_t>{3276, 0, 655, 6553, 6553, 0}));
        // Eight words hold the 16-character user text, two bytes per word, padded with spaces.
        QCOMPARE(words(1038, 8),
                 (std::vector<uint16_t>{0xCDE0, 0xF1EE, 0xF120, 0x3320, 0x2020, 0x2020, 0x2020, 0x2020}));
        // The probe gives 3 here, the same as after the failed write below, which also ends with
        // the device locked again.
        QCOMPARE(probeProtectedWrite(), uint16_t(3));

        // Read back, the page shows what was written.
        read();
        QCOMPARE(ui().ComboBox7->currentText(), QStringLiteral("МПа"));
        QCOMPARE(ui().Edit10->text(), QStringLiteral("5.00 "));
        QCOMPARE(ui().Edit8->text(), QStringLiteral("Насос 3         "));
        QCOMPARE(ui().ComboBox8->currentIndex(), 2);
    }

    void lettersInTheZeroCutoffSendNothing()
    {
        read();
        // The simulator's count of received requests; an unchanged count means nothing was sent.
        const long received = stat("received");
        ui().Edit10->setText(QStringLiteral("abc"));
        ui().Button10->click();
        QCOMPARE(boxes().last(),
                 QStringLiteral("Данные отсечки в 0 не удается представить числом. Проверьте поле ввода."));
        QCOMPARE(stat("received"), received);
    }

    void identityMismatchAsksAndNoWritesNothing()
    {
        read();
        // Changing register 1154 makes the identity read differ from what was read before.
        QCOMPARE(KvesimWindow::control("set 1154 21"), std::string("ok"));
        const long received = stat("received");
        const long written = stat("write");
        // The overwrite warning is accepted and the identity question declined, in that order.
        m_dialogs.answers = {true, false};
        ui().Button10->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные канала будут переписаны."), IdentityQuestion()}));
        QCOMPARE(stat("received"), received + 1); // the identity read alone
        QCOMPARE(stat("write"), written);
    }

    void failingThirdWriteIsReportedAndTheDeviceLockedAgain()
    {
        read();
        // Unit index 6 is chosen, so the first write puts 6 into register 1280.
        ui().ComboBox7->setCurrentIndex(6);
        // Every attempt at the third write fails; the others pass.
        QCOMPARE(KvesimWindow::control("fault exception=4@1287"), std::string("ok"));
        ui().Button10->click();
        // The fault is cleared before the checks, so the probe below is answered.
        QCOMPARE(KvesimWindow::control("fault clear"), std::string("ok"));
        QCOMPARE(boxes().last(), QStringLiteral("Ошибка в работе адресуемого устройства."));
        // Writes before the failing one stay in the device.
        QCOMPARE(words(1280, 1), std::vector<uint16_t>{6}); // the first write went through
        QCOMPARE(probeProtectedWrite(), uint16_t(3));
    }

    // The device loses the first request of the third write; the retry is
    // answered, so the settings are written to the end and the device locked,
    // and the log shows the two attempts.
    void writeAnsweredOnlyOnARetryCompletes()
    {
        read();
        m_form->linkSettings().useLogFile = 1;
        ui().Edit10->setText(QStringLiteral("5"));
        // Only one request to register 1287 goes unanswered; the retry gets through.
        QCOMPARE(KvesimWindow::control("fault noanswer@1287 1"), std::string("ok"));
        ui().Button10->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные канала будут переписаны."),
                                       QStringLiteral("Запись параметров датчика успешно осуществлена.")}));
        QCOMPARE(KvesimWindow::control("fault"), std::string("ok")); // used up
        QCOMPARE(words(1292, 1), std::vector<uint16_t>{3276});       // a write after the retried one
        QCOMPARE(probeProtectedWrite(), uint16_t(3));
        const QStringList labels = logLabels();
        // The retried block is logged once per attempt, so its label appears twice.
        QCOMPARE(labels.count(QStringLiteral("Запись NS (T90)")), 2);
        QCOMPARE(labels.last(), QStringLiteral("Запись USERLOCK."));
        QFile log(QStringLiteral("COM.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(fromCp1251(log.readAll()).contains(QStringLiteral("Attempt:1 ")));
    }

    // Address 0 is the broadcast: nothing is sent, and the window says so at
    // once, for a read and for a write (whose identity check is refused the
    // same way, without its question).
    void broadcastAddressIsRefusedAtOnce()
    {
        // Index 0 of the address list is network address 0.
        m_form->ui().ComboBox3->setCurrentIndex(0);
        QCOMPARE(m_form->linkSettings().netAddress, uint16_t(0));
        const long received = stat("received");
        const QString refused = QStringLiteral("Сетевой адрес 0 — широковещательный: прибор на него не отвечает, "
                                               "запрос не отправлен. Выберите в поле «Сетевой адрес» адрес прибора.");
        ui().Button9->click();
        QCOMPARE(boxes(), QStringList{refused});
        m_dialogs.shown.clear();
        ui().Button10->click();
        QCOMPARE(boxes().last(), refused);
        QVERIFY(!boxes().contains(IdentityQuestion()));
        QCOMPARE(stat("received"), received);
    }

    // Nothing was read first, so the first click asks whether to go on and is declined; the second
    // click in the same run no longer asks and goes straight to the overwrite warning, which is
    // also declined.
    void neverReadQuestionOncePerRun()
    {
        const QString question = QStringLiteral("Данные настроек еще ни разу не считывались, продолжить?");
        m_dialogs.answers = {false};
        ui().Button10->click();
        QCOMPARE(boxes(), QStringList{question});
        m_dialogs.shown.clear();
        m_dialogs.answers = {false};
        ui().Button10->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Данные канала будут переписаны.")});
    }
};

QTEST_MAIN(SensorKvesimTest)
#include "test_sensor_kvesim.moc"
