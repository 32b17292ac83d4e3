// SPDX-License-Identifier: MIT
// The polynomial and ADC pages in the whole window against kvesim: read, edit,
// write and read back; the stops before anything is sent; the head functions,
// with the window kept responsive while the device is silent; the ADC codes;
// and a polynomial file written to the device and dumped by kvectl.
#include "app/form1.h"
#include "cli/cli.h"
#include "kvesim_window.h"
#include "pages/adc_page.h"
#include "pages/polynomial_page.h"
#include "ui_adc_page.h"
#include "ui_form1.h"
#include "ui_polynomial_page.h"
#include "view/numeric.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <sstream>

using namespace kve;

class WindowPolynomialsTest : public QObject, test::KvesimWindow
{
    Q_OBJECT
private:
    PolynomialPage& page() { return *m_form->pages().find<PolynomialPage>(); }
    Ui::PolynomialPage& ui() { return page().ui(); }
    Ui::AdcPage& adc() { return m_form->pages().find<AdcPage>()->ui(); }

    void control(const std::string& command)
    {
        QCOMPARE(QString::fromStdString(sim().control(command)), QStringLiteral("ok"));
    }
    QString get(const std::string& what) { return QString::fromStdString(sim().control("get " + what)); }
    int writesSeen()
    {
        const std::string stats = sim().control("stats");
        const size_t at = stats.find(" write=");
        return at == std::string::npos ? -1 : std::stoi(stats.substr(at + 7));
    }
    void readPolynomials()
    {
        m_dialogs.shown.clear();
        ui().Button22->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитаны полиномы.")});
        m_dialogs.shown.clear();
    }

private Q_SLOTS:
    void init()
    {
        // The head reload keeps the device silent for 4 s instead of 55.
        QString why;
        QVERIFY2(startWindow(why, {.kvesim = {"--head-read-seconds", "4"}}), qPrintable(why));
        m_form->ui().PageControl1->setCurrentIndex(kPagePolynomials);
    }

    void cleanup() { stopWindow(); }

    void startUpAndShutDownFiles()
    {
        QFile sample(QStringLiteral("250_kpa_maket.pol"));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        const QByteArray text = sample.readAll();
        QVERIFY(text.startsWith("[A]\r\n0=0.0\r\n1=340.55\r\n2=0.0\r\n"));
        QVERIFY(text.endsWith("[S]\r\n0=0.0\r\n1=0.0\r\n2=0.0\r\n3=0.0\r\n[WS]\r\nWS=0.0\r\n"));
        QFile corr(QStringLiteral("corr.txt"));
        QVERIFY(corr.open(QIODevice::ReadOnly));
        QVERIFY(corr.readAll().startsWith("[CA]\r\n0=1.000000000\r\n1=0.000000000\r\n"));
        QCOMPARE(form().corrections().groups[2][0], 1.0f);
        // The profile's polynomial "poly_res.pol", new with 1.0 in A0.
        QCOMPARE(ui().Edit19->text(), QStringLiteral("1.000000E+00"));
        QVERIFY(page().PolynomialsUnread());
        // The ADC page shows the values held, from the new profile, before any read.
        QCOMPARE(adc().Edit18->text(), QStringLiteral("F00000"));

        // Shut-down gathers both pages quietly and saves the corrections.
        ui().Edit19->setText(QStringLiteral("abc"));
        ui().Edit20->setText(QStringLiteral("2.5"));
        adc().EditAdcCalib->setText(QStringLiteral("many"));
        form().corrections().groups[3][1] = 0.5f;
        form().ShutDown();
        const DeviceParams& params = form().deviceParams();
        QCOMPARE(params.polynomials.rows[0][0], 0.0f);
        QCOMPARE(params.polynomials.rows[0][1], 2.5f);
        QCOMPARE(params.ADCCALIB, uint16_t(2400));
        corr.close();
        QVERIFY(corr.open(QIODevice::ReadOnly));
        QVERIFY(corr.readAll().contains("[CD]\r\n0=0.000000000\r\n1=0.500000000\r\n"));
        // And the profile, with its polynomial.
        QFile poly(QStringLiteral("poly_res.pol"));
        QVERIFY(poly.open(QIODevice::ReadOnly));
        QVERIFY(poly.readAll().startsWith("[A]\r\n0=0.000000000\r\n1=2.500000000\r\n"));
    }

    void readEditWriteAndReadBack()
    {
        // E2's two registers straddle the first two read blocks.
        control("set 1425 0x4048 0xF5C3");
        readPolynomials();
        QCOMPARE(ui().Edit61->text(), QStringLiteral("3.140000E+00"));
        QCOMPARE(ui().Edit20->text(), QStringLiteral("1.000000E+00")); // kvesim's A1
        ui().Edit61->setText(QStringLiteral("12.5"));
        ui().Edit84->setText(QStringLiteral("1,5")); // S2: a comma is the decimal point
        ui().Button23->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные полиномов будут переписаны."),
                                       QStringLiteral("Записаны новые калибровочные значения.")}));
        QCOMPARE(get("1425 2"), QStringLiteral("ok 16712 0")); // 12.5
        QCOMPARE(get("1465 2"), QStringLiteral("ok 16320 0")); // S2 = 1.5
        QCOMPARE(get("1278 2"), QStringLiteral("ok 0 0"));     // locked again

        ui().Edit61->setText(QStringLiteral("0"));
        readPolynomials();
        QCOMPARE(ui().Edit61->text(), QStringLiteral("1.250000E+01"));
        QCOMPARE(ui().Edit84->text(), QStringLiteral("1.500000E+00"));
    }

    void emptyS2StopsTheWriteBeforeAnythingIsSent()
    {
        readPolynomials();
        const int writes = writesSeen();
        ui().Edit84->clear();
        ui().Button23->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("S2 не удается представить числом. Проверьте поле ввода."),
                                       QStringLiteral("Запись остановлена.")}));
        QCOMPARE(writesSeen(), writes);
    }

    void headCheckWriteKeepsTheOtherBits()
    {
        control("set 1286 6");
        ui().Button20->click();
        QVERIFY(!ui().CheckBox18->isChecked());
        ui().CheckBox18->setChecked(true);
        m_dialogs.shown.clear();
        ui().Button21->click();
        QCOMPARE(boxes().last(), QStringLiteral("Записано разрешение анализа номера головки."));
        QCOMPARE(get("1286"), QStringLiteral("ok 7"));
    }

    // A write right after start-up, without any read: the device's other
    // head-check bits and its words 1475..1504 survive it.
    void writeAfterAFreshStartKeepsTheDevicesWords()
    {
        control("set 1286 6");
        control("set 1475 0x1234");
        control("set 1504 0xBEEF");
        const bool ticked = ui().CheckBox18->isChecked();
        ui().Button23->click(); // never read: asked once, answered Yes
        QCOMPARE(boxes().last(), QStringLiteral("Записаны новые калибровочные значения."));
        QCOMPARE(get("1286"), ticked ? QStringLiteral("ok 7") : QStringLiteral("ok 6"));
        QCOMPARE(get("1475"), QStringLiteral("ok 4660"));
        QCOMPARE(get("1504"), QStringLiteral("ok 48879"));
        QCOMPARE(get("1341 2"), QStringLiteral("ok 16256 0")); // A0 = 1.0 from the profile's polynomial
    }

    // The device goes silent while it reloads its polynomial from the head;
    // the window keeps running its timers, and afterwards reads the head's
    // polynomial instead of the one written. The stalls of a 5 ms timer are
    // printed beside those of the same timer in an idle loop, measured in the
    // same run (the machine's own scheduling shows in both).
    void headReadSilenceKeepsTheWindowResponsive()
    {
        // One attempt and short time-outs, so a silent device costs a fraction
        // of its silence.
        form().linkSettings().attempts = 1;
        form().linkSettings().timeOut = 200;
        form().linkSettings().timeouts.perByte.fill(2);
        readPolynomials();
        ui().Edit19->setText(QStringLiteral("5"));
        ui().Button23->click();
        QCOMPARE(get("1341 2"), QStringLiteral("ok 16544 0"));

        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        int ticks = 0;
        QTimer tick;
        tick.setInterval(5);
        connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
            ++ticks;
        });
        // The stall still running when a phase ends counts too.
        const auto longestSoFar = [&] { return std::max(longest, clock.elapsed() - last); };
        const auto restart = [&] {
            clock.restart();
            last = 0;
            longest = 0;
            ticks = 0;
        };
        tick.start();

        // Reference: the idle window for one second.
        restart();
        {
            QEventLoop idle;
            QTimer::singleShot(1000, &idle, &QEventLoop::quit);
            idle.exec();
        }
        const qint64 idleLongest = longestSoFar();
        const int idleTicks = ticks;

        // The head reload request, waited out: the page probes the silent
        // device, the window stays alive meanwhile, and the page says when the
        // device answers again; it then holds the head's polynomial: A0 = 0.
        restart();
        m_dialogs.shown.clear();
        ui().Button18->click();
        QCOMPARE(boxes().mid(0, 2),
                 (QStringList{QStringLiteral("Данные полиномов будут считаны из памяти головки и переписаны."),
                              QStringLiteral("Чтение займет время чуть менее минуты. В это время прибор не "
                                             "будет доступен для обмена")}));
        QCOMPARE(boxes().size(), 3);
        QVERIFY2(boxes()[2].startsWith(QStringLiteral("Прибор снова отвечает")), qPrintable(boxes()[2]));
        QVERIFY(ui().ProgressHeadReload->isHidden());
        const qint64 waitLongest = longestSoFar();
        const qint64 waitMs = clock.elapsed();
        const int waitTicks = ticks;
        QVERIFY2(waitTicks > 0, "the timer ran while the page waited for the device");
        m_dialogs.shown.clear();
        ui().Button22->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитаны полиномы.")});
        QCOMPARE(ui().Edit19->text(), QStringLiteral("0.000000E+00"));

        // Again, and "Не ждать" pressed as a user would while the page waits:
        // the wait ends, the silence goes on.
        restart();
        m_dialogs.shown.clear();
        QTimer::singleShot(300, this, [this] { QTest::mouseClick(ui().ButtonStopHeadWait, Qt::LeftButton); });
        ui().Button18->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные полиномов будут считаны из памяти головки и переписаны."),
                                       QStringLiteral("Чтение займет время чуть менее минуты. В это время прибор не "
                                                      "будет доступен для обмена")}));
        QVERIFY(ui().ButtonStopHeadWait->isHidden());
        const int ticksBeforeRead = ticks;
        m_dialogs.shown.clear();
        ui().Button22->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
        QVERIFY2(ticks > ticksBeforeRead, "the timer ran while the read waited for the silent device");
        const qint64 readLongest = longestSoFar();
        const qint64 readMs = clock.elapsed();
        const int readTicks = ticks;

        // A write sent into the silence: the head-check write's identity read
        // and its read of the word it keeps both go unanswered.
        restart();
        m_dialogs.shown.clear();
        ui().Button21->click();
        QVERIFY2(boxes().last().startsWith(QStringLiteral("Ответа не было.")), qPrintable(boxes().last()));
        const qint64 writeLongest = longestSoFar();
        const qint64 writeMs = clock.elapsed();
        tick.stop();
        qInfo("5 ms timer, longest gap: idle %lld ms (%d ticks in 1000 ms); the head reload waited out %lld ms (%d "
              "ticks in %lld ms); a request left early and a read of the silent device %lld ms (%d ticks in %lld ms); "
              "a write into the silence %lld ms (in %lld ms)",
              idleLongest, idleTicks, waitLongest, waitTicks, waitMs, readLongest, readTicks, readMs, writeLongest,
              writeMs);
    }

    void adcCodesAndConversionTime()
    {
        adc().Button16->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Чтение параметров АЦП успешно осуществлено.")});
        QCOMPARE(adc().Edit18->text(), QStringLiteral("FFFFFF"));
        adc().ComboBox10->setCurrentIndex(15);
        QCOMPARE(adc().ComboBox10->currentText(), QStringLiteral("480 ms 74dB(50 Hz)"));
        adc().ComboBox11->setCurrentIndex(7);
        m_dialogs.shown.clear();
        adc().Button17->click();
        QCOMPARE(boxes().last(), QStringLiteral("Запись параметров АЦП успешно осуществлена."));
        QCOMPARE(get("1328 2"), QStringLiteral("ok 255 65535"));
        QCOMPARE(get("1333"), QStringLiteral("ok 15"));
        QCOMPARE(get("1332"), QStringLiteral("ok 7"));
    }

    // A polynomial file written to the device matches what kvectl dumps.
    void fileToDeviceMatchesTheDump()
    {
        const char* const letters = "ABCDEF";
        std::map<std::string, float> expected;
        QByteArray file;
        for (int k = 0; k < 6; ++k) {
            file += QByteArray("[") + letters[k] + "]\r\n";
            for (int j = 0; j < 10; ++j) {
                const std::string text = FormatFixed9(-12.5 + k * 10 + j * 0.125 + 0.000012345);
                file += QByteArray::number(j) + "=" + QByteArray::fromStdString(text) + "\r\n";
                expected[std::string(1, letters[k]) + char('0' + j)] = ParseFloat(text).value;
            }
        }
        file += "[M]\r\n1=2.5\r\n2=-0.75\r\n[S]\r\n0=1\r\n1=0.5\r\n2=0.25\r\n3=0.125\r\n[WS]\r\nWS=250.0\r\n";
        for (const auto& [key, value] : std::map<std::string, float>{{"M1", 2.5f},
                                                                     {"M2", -0.75f},
                                                                     {"S0", 1.0f},
                                                                     {"S1", 0.5f},
                                                                     {"S2", 0.25f},
                                                                     {"S3", 0.125f},
                                                                     {"WS", 250.0f}})
            expected[key] = value;
        {
            QFile out(QStringLiteral("sensor17.pol"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        m_dialogs.fileNames = {QStringLiteral("sensor17.pol")};
        ui().BitBtn2->click();
        QVERIFY(boxes().isEmpty());
        ui().Button23->click(); // never read: asked once, answered Yes
        QCOMPARE(boxes().last(), QStringLiteral("Записаны новые калибровочные значения."));

        // kvectl needs the line to itself.
        m_form.reset();
        std::ostringstream out;
        std::ostringstream err;
        QCOMPARE(cli::runKvectl({"--port", sim().pty(), "dump"}, out, err), 0);
        std::istringstream lines(out.str());
        std::string line;
        std::string section;
        std::map<std::string, float> dumped;
        while (std::getline(lines, line)) {
            if (line.size() > 2 && line.front() == '[')
                section = line;
            else if (section == "[POLYNOMIAL]" && line.find('=') != std::string::npos && line.rfind("word", 0) != 0)
                dumped[line.substr(0, line.find('='))] = ParseFloat(line.substr(line.find('=') + 1)).value;
        }
        QCOMPARE(dumped.size(), size_t(67));
        for (const auto& [key, value] : expected)
            QVERIFY2(dumped.at(key) == value,
                     (key + ": " + std::to_string(dumped.at(key)) + " != " + std::to_string(value)).c_str());
    }
};

QTEST_MAIN(WindowPolynomialsTest)
#include "test_window_polynomials.moc"
