// SPDX-License-Identifier: MIT
// The polynomial page on its own, over a fake device: reading, the protected
// write with its head-check word, the stops before anything is sent, the head
// functions, and the two file buttons.
#include "pages/busy_panel.h"
#include "pages/polynomial_page.h"
#include "pages/value_panel.h"
#include "support/page_rig.h"
#include "ui_polynomial_page.h"
#include "view/coefficient_files.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <memory>

using namespace kve;
using namespace kve::test;

namespace {
// What the polynomial write sends back without owning it, read just before.
const test::Events kReadKept = {"r100", "R 1286x1", "r100", "R 1475x30"};

test::Events join(std::initializer_list<test::Events> parts)
{
    test::Events all;
    for (const test::Events& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The words of one logged write, as "0003 0010 ...".
QStringList wordsOf(const std::string& event)
{
    const QString text = QString::fromStdString(event);
    const qsizetype bar = text.indexOf(QStringLiteral(" | "));
    return text.left(bar).split(QLatin1Char(' ')).mid(2);
}

} // namespace

class PolynomialPageTest : public QObject, PageRig
{
    Q_OBJECT
private:
    std::unique_ptr<PolynomialPage> m_page;

    PolynomialPage& page() { return *m_page; }
    Ui::PolynomialPage& ui() { return m_page->ui(); }
    QLineEdit* field(int index) { return m_page->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(19 + index)); }
    BusyPanel* panel45() { return m_page->findChild<BusyPanel*>(QStringLiteral("Panel45")); }
    void fillFields(const QString& text)
    {
        for (int i = 0; i < 67; ++i)
            field(i)->setText(text);
    }

private Q_SLOTS:
    void init()
    {
        enterOwnWorkingFolder();
        QVERIFY(m_workingFolder->isValid());
        startRig();
        m_bus->set(1152, {0x4B56, 0x4532, 0x0014});
        m_page = std::make_unique<PolynomialPage>(*m_services, m_poll, nullptr);
        m_page->StartUp();
        m_page->ShowPolynomials();
    }

    void cleanup()
    {
        m_page.reset();
        stopRig();
    }

    void readShowsEveryCoefficientIncludingOneAcrossTheBlocks()
    {
        m_bus->set(1341, {0x3F80, 0x0000}); // A0 = 1.0
        m_bus->set(1425, {0x4048, 0xF5C3}); // E2 = 3.14, its halves in the first and second block
        m_bus->set(1473, {0xC2C8, 0x0000}); // WS = -100.0, the field labelled "X"
        m_bus->set(1467, {0x3A83, 0x126F}); // S3 = 0.001
        ui().Button22->click();
        QCOMPARE(m_bus->events, (test::Events{"r100", "R 1341x85", "r100", "R 1426x85", "r100", "R 1511x64"}));
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитаны полиномы.")});
        QCOMPARE(ui().Edit19->text(), QStringLiteral("1.000000E+00"));
        QCOMPARE(ui().Edit61->text(), QStringLiteral("3.140000E+00"));
        QCOMPARE(ui().Edit79->text(), QStringLiteral("-1.000000E+02"));
        QCOMPARE(ui().Edit85->text(), QStringLiteral("1.000000E-03"));
        QCOMPARE(ui().Edit20->text(), QStringLiteral("0.000000E+00"));
        QVERIFY(!page().PolynomialsUnread());
        QVERIFY(panel45()->isHidden());
    }

    void failedReadLeavesThePageAndHidesThePanel()
    {
        m_bus->set(1341, {0x3F80, 0x0000});
        m_bus->outcomes[1] = kSilentDevice;
        ui().Button22->click();
        QCOMPARE(m_bus->events, (test::Events{"r100", "R 1341x85", "r100", "R 1426x85"}));
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было.")});
        QCOMPARE(ui().Edit19->text(), QStringLiteral("0.000000E+00"));
        QCOMPARE(m_params.polynomials.rows[0][0], 0.0f);
        QVERIFY(panel45()->isHidden());
    }

    // Read, edit one coefficient, write: the head-check word keeps its other
    // bits and the coefficients go in two frames, 1475..1504 as they were read.
    void writeSendsHeadCheckThenBothFrames()
    {
        m_bus->set(1286, {0x0006});
        m_bus->set(1341, {0x3F80, 0x0000});
        m_bus->set(1475, {0x1234});
        m_bus->set(1504, {0xBEEF});
        ui().Button20->click();
        ui().Button22->click();
        QVERIFY(!ui().CheckBox18->isChecked());
        ui().CheckBox18->setChecked(true);
        ui().Edit84->setText(QStringLiteral("1,5"));  // S2: a comma is the decimal point
        ui().Edit28->setText(QStringLiteral("-2.5")); // A9
        m_bus->events.clear();
        m_dialogs.shown.clear();

        ui().Button23->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные полиномов будут переписаны."),
                                       QStringLiteral("Записаны новые калибровочные значения.")}));
        const test::Events& e = m_bus->events;
        QCOMPARE(e.size(), size_t(23));
        QCOMPARE(test::Events(e.begin(), e.begin() + 12), join({kIdentity, kReadKept, kUnlock}));
        QCOMPARE(test::Events(e.begin() + 12, e.begin() + 15),
                 (test::Events{"w100", "W 1286x1 0007 | Записать XHCHK.", "w300"}));
        QCOMPARE(e[15], std::string("w100"));
        QCOMPARE(e[16], std::string("w400"));
        QVERIFY(e[17].rfind("W 1341x85 3F80 0000", 0) == 0);
        QVERIFY(e[17].ends_with(" | Записать коэфф полиномов."));
        QCOMPARE(e[18], std::string("w400"));
        QVERIFY(e[19].rfind("W 1426x79 ", 0) == 0);
        QVERIFY(e[19].ends_with(" | Записать коэфф полинома."));
        QCOMPARE(test::Events(e.begin() + 20, e.end()), kLock);

        const QStringList first = wordsOf(e[17]);
        const QStringList second = wordsOf(e[19]);
        QCOMPARE(first.size(), 85);
        QCOMPARE(second.size(), 79);
        QCOMPARE(first.mid(18, 2), (QStringList{QStringLiteral("C020"), QStringLiteral("0000")}));        // A9
        QCOMPARE(second.mid(124 - 85, 2), (QStringList{QStringLiteral("3FC0"), QStringLiteral("0000")})); // S2 1.5
        QCOMPARE(second.at(134 - 85), QStringLiteral("1234")); // 1475 as read
        QCOMPARE(second.last(), QStringLiteral("BEEF"));       // 1504 as read
    }

    // After a start-up the head-check word held is the profile's and the
    // image behind the coefficients is empty: the write sends back what the
    // device holds there now, with only bit 0 from the box.
    void writeWithoutAReadKeepsTheDevicesOwnWords()
    {
        m_bus->set(1286, {0x0006});
        m_bus->set(1475, {0x1234});
        m_bus->set(1504, {0xBEEF});
        m_params.XHCHK = 0x0001; // the profile's
        page().ShowPolynomials();
        QVERIFY(ui().CheckBox18->isChecked());
        fillFields(QStringLiteral("0"));
        ui().Button23->click(); // the never-read question answered Yes
        QCOMPARE(boxes().last(), QStringLiteral("Записаны новые калибровочные значения."));
        const test::Events& e = m_bus->events;
        QCOMPARE(test::Events(e.begin(), e.begin() + 6), join({kIdentity, kReadKept}));
        QCOMPARE(e[13], std::string("W 1286x1 0007 | Записать XHCHK."));
        const QStringList second = wordsOf(e[19]);
        QCOMPARE(second.at(134 - 85), QStringLiteral("1234"));
        QCOMPARE(second.last(), QStringLiteral("BEEF"));
        QCOMPARE(second.mid(134 - 85 + 1, 28), QStringList(28, QStringLiteral("0000")));
    }

    // Either read failing stops the write before the unlock, and the box
    // says what was not read and that nothing was written.
    void failedReadBeforeTheWriteWritesNothing()
    {
        m_marks.polynomialsUnread = false;
        m_bus->set(1286, {0x0006});
        m_params.XHCHK = 0x0001;
        page().ShowPolynomials();
        fillFields(QStringLiteral("1"));
        // The XHCHK read (transaction 1), then the 1475..1504 read of the
        // second attempt (transaction 4, after the identity read and XHCHK).
        m_bus->outcomes = {{1, kSilentDevice}, {4, kSilentDevice}};
        for (int reads : {1, 2}) {
            m_bus->events.clear();
            m_dialogs.shown.clear();
            ui().Button23->click();
            QCOMPARE(m_bus->events, join({kIdentity, test::Events(kReadKept.begin(), kReadKept.begin() + 2 * reads)}));
            QCOMPARE(boxes().size(), 2);
            QCOMPARE(boxes().last(), QStringLiteral("Ответа не было.\n\nПеред записью не удалось прочитать из прибора "
                                                    "слово XHCHK и регистры 1475–1504, которые запись полинома "
                                                    "сохраняет. Ничего не записано."));
            QCOMPARE(m_params.XHCHK, uint16_t(0x0001)); // both or neither
            QVERIFY(panel45()->isHidden());
        }
    }

    void neverReadQuestionComesOnceAndNoStopsBeforeAnythingIsSent()
    {
        fillFields(QStringLiteral("1"));
        m_dialogs.answers = {false};
        ui().Button23->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Данные полинома еще ни разу не считывались, продолжить?")});
        QVERIFY(m_bus->events.empty());
        QVERIFY(!page().PolynomialsUnread());

        // Asked once a run; the second question's No also ends it.
        m_dialogs.shown.clear();
        m_dialogs.answers = {false};
        ui().Button23->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Данные полиномов будут переписаны.")});
        QVERIFY(m_bus->events.empty());

        // The identity question's No ends it after the identity read.
        m_bus->set(1154, {0x0015});
        m_dialogs.shown.clear();
        m_dialogs.answers = {true, false};
        ui().Button23->click();
        QCOMPARE(m_dialogs.shown.size(), 2);
        QVERIFY(m_dialogs.shown[1].text.startsWith(QStringLiteral("При проверке возможности смены параметров")));
        QCOMPARE(m_bus->events, kIdentity);
    }

    void fieldThatIsNotANumberStopsTheWrite_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addRow("empty S2") << 65 << QString() << QStringLiteral("S2");
        QTest::addRow("letters in X") << 60 << QStringLiteral("abc") << QStringLiteral("WS");
        QTest::addRow("blank A0") << 0 << QStringLiteral("  ") << QStringLiteral("A0");
    }
    void fieldThatIsNotANumberStopsTheWrite()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, name);
        m_marks.polynomialsUnread = false;
        fillFields(QStringLiteral("2"));
        field(index)->setText(text);
        ui().Button23->click();
        // The bad field is reported before the question.
        QCOMPARE(boxes(), (QStringList{name + QStringLiteral(" не удается представить числом. Проверьте поле ввода."),
                                       QStringLiteral("Запись остановлена.")}));
        QCOMPARE(m_dialogs.shown[0].title, QStringLiteral("Ошибка ввода"));
        QCOMPARE(m_dialogs.shown[1].title, QStringLiteral("Результат операции"));
        QVERIFY(m_bus->events.empty());
        QCOMPARE(m_params.polynomials.rows[0][1], 0.0f); // nothing taken
    }

    // A file value beyond the float's range loads as an infinity and is
    // shown; it never goes to the device, which would take it and then
    // measure nothing but its float error.
    void valueThatIsNoFiniteFloatIsNeverSent_data()
    {
        QTest::addColumn<QByteArray>("pol");
        QTest::addColumn<QString>("message");
        QTest::addRow("1e400 in A3") << QByteArray("[A]\r\n3=1e400\r\n")
                                     << QStringLiteral("Коэффициент A3 не конечное число (INF)");
        QTest::addRow("-1e400 in S2") << QByteArray("[S]\r\n2=-1e400\r\n")
                                      << QStringLiteral("Коэффициент S2 не конечное число (-INF)");
        QTest::addRow("1e39 in X") << QByteArray("[WS]\r\nWS=1e39\r\n")
                                   << QStringLiteral("Коэффициент WS не конечное число (INF)");
        QTest::addRow("-1e39 in M1") << QByteArray("[M]\r\n1=-1e39\r\n")
                                     << QStringLiteral("Коэффициент M1 не конечное число (-INF)");
    }
    void valueThatIsNoFiniteFloatIsNeverSent()
    {
        QFETCH(QByteArray, pol);
        QFETCH(QString, message);
        {
            QFile file(QStringLiteral("bad.pol"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pol);
        }
        m_marks.polynomialsUnread = false;
        m_dialogs.fileNames = {QStringLiteral("bad.pol")};
        ui().BitBtn2->click();
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        ui().Button23->click();
        QCOMPARE(boxes().size(), 2);
        QVERIFY2(boxes()[0].startsWith(message), qPrintable(boxes()[0]));
        QCOMPARE(m_dialogs.shown[0].title, QStringLiteral("Ошибка ввода"));
        QCOMPARE(boxes()[1], QStringLiteral("Запись остановлена."));
        QVERIFY(m_bus->events.empty());
    }

    // The head-check write confirmed only on a retry is written, and the
    // polynomials follow; a head-check write refused for good ends the action
    // with the device locked again, then the failure said.
    void headCheckWriteRetriedGoesOnFailedLocks()
    {
        m_marks.polynomialsUnread = false;
        fillFields(QStringLiteral("1"));
        m_bus->outcomes[5] = {0x8000, 0}; // the head-check write went through only on a retry
        ui().Button23->click();
        QCOMPARE(m_bus->events.size(), size_t(23)); // the whole write, as without the retry
        QVERIFY(m_bus->events[19].rfind("W 1426x79", 0) == 0);
        QCOMPARE(boxes().last(), QStringLiteral("Записаны новые калибровочные значения."));

        m_bus->events.clear();
        m_dialogs.shown.clear();
        m_bus->outcomes[9 + 5] = {0x0010, 4}; // the second run's head-check write
        ui().Button23->click();
        QCOMPARE(m_bus->events,
                 join({kIdentity, kReadKept, kUnlock, {"w100", "W 1286x1 0000 | Записать XHCHK."}, kLock}));
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Данные полиномов будут переписаны."),
                                       QStringLiteral("Ошибка в работе адресуемого устройства.")}));
        QVERIFY(panel45()->isHidden());
    }

    void headCheckReadAndWrite()
    {
        m_bus->set(1286, {0x0007});
        ui().Button20->click();
        QVERIFY(ui().CheckBox18->isChecked());
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано разрешение анализа номера головки.")});
        QVERIFY(!page().PolynomialsUnread());

        m_bus->events.clear();
        m_dialogs.shown.clear();
        ui().CheckBox18->setChecked(false);
        ui().Button21->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("Разрешение анализа номера головки будет переписано."),
                                       QStringLiteral("Записано разрешение анализа номера головки.")}));
        QCOMPARE(m_bus->events, join({kIdentity,
                                      {"r100", "R 1286x1"},
                                      kUnlock,
                                      {"w100", "W 1286x1 0006 | Записать XHCHK.", "w300"},
                                      kLock}));

        // The word is read again before each write: bits the device changed
        // meanwhile go back as they are now.
        m_bus->set(1286, {0x0004});
        m_bus->events.clear();
        ui().CheckBox18->setChecked(true);
        ui().Button21->click();
        QCOMPARE(m_bus->events[11], std::string("W 1286x1 0005 | Записать XHCHK."));
    }

    void loadErrorCodeShowsTheFifthWord()
    {
        m_params.loadErrors.fill(0x1111); // start-up clears them
        m_page->StartUp();
        QCOMPARE(m_params.loadErrors[4], uint16_t(0));
        m_bus->set(1008, {1, 2, 3, 4, 0x00AB, 6});
        ui().Button19->click();
        QCOMPARE(m_bus->events, (test::Events{"r100", "R 1008x16", "r100"}));
        QCOMPARE(ui().Panel12->text(), QStringLiteral("00AB"));
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитаны ошибки загрузки параметров из сенсора.")});
        QVERIFY(!page().PolynomialsUnread());
    }

    void headReadRequestWarnsThenSendsTheCommandAtOnce()
    {
        ui().Button18->click();
        QVERIFY(!m_poll.active);
        QCOMPARE(boxes().mid(0, 2),
                 (QStringList{QStringLiteral("Данные полиномов будут считаны из памяти головки и переписаны."),
                              QStringLiteral("Чтение займет время чуть менее минуты. В это время прибор не "
                                             "будет доступен для обмена")}));
        QVERIFY(m_dialogs.shown[0].question);
        QVERIFY(!m_dialogs.shown[1].question);
        QCOMPARE(m_dialogs.shown[1].title, QStringLiteral("Подтвердите действие"));
        QCOMPARE(m_dialogs.shown[1].icon, DialogIcon::Warning);
        // Then the page asks the device whether it answers again.
        QCOMPARE(m_bus->events, (test::Events{"W 1277x1 A55A | Записать HEAD_READ_ASK", "r1000", "P 1152x3"}));
        QCOMPARE(boxes().size(), 3);
        QVERIFY(boxes()[2].startsWith(QStringLiteral("Прибор снова отвечает")));

        clear();
        nextOutcome(0, kSilentDevice);
        ui().Button18->click();
        QCOMPARE(boxes().last(), QStringLiteral("Ответа не было."));
        QVERIFY(!m_bus->events.empty() && m_bus->events.back()[0] == 'W');

        m_bus->events.clear();
        m_dialogs.answers = {false};
        ui().Button18->click();
        QVERIFY(m_bus->events.empty());
    }

    // The device is silent while it reads its head: the page probes it once a
    // second, shows the seconds passed, and ends on its answer, on the limit
    // or on "Не ждать"; the controls of the wait are gone afterwards.
    void headReloadIsWatchedUntilTheDeviceAnswers()
    {
        int64_t now = 0;
        m_services->steadyMs = [&now] { return now; };
        QList<int> shownSeconds;
        m_bus->duringWait = [&] {
            now += 1000;
            QVERIFY(ui().ProgressHeadReload->isVisibleTo(m_page.get()));
            shownSeconds << ui().ProgressHeadReload->value();
        };
        m_poll.active = false;

        // Silent for three probes, then back.
        for (int n = 1; n <= 3; ++n)
            nextOutcome(n, kSilentDevice);
        ui().Button18->click();
        QCOMPARE(count("P 1152x3"), 4);
        QCOMPARE(shownSeconds, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(boxes().last(), QStringLiteral("Прибор снова отвечает (через 4 с после команды): полиномы считаны из "
                                                "памяти головки. Чтобы увидеть их здесь, прочитайте полиномы."));
        QVERIFY(m_marks.polynomialsUnread);
        QVERIFY(!ui().ProgressHeadReload->isVisibleTo(m_page.get()));
        QVERIFY(!ui().ButtonStopHeadWait->isVisibleTo(m_page.get()));
        QVERIFY(panel45()->isHidden());

        // An exception answer is the device back too; a garbled one is not.
        clear();
        nextOutcome(1, {kCrcMismatch, 0});
        nextOutcome(2, {kDeviceException, 2});
        ui().Button18->click();
        QCOMPARE(count("P 1152x3"), 2);
        QVERIFY(boxes().last().startsWith(QStringLiteral("Прибор снова отвечает")));

        // Never back: the page gives up after two minutes and says so.
        clear();
        for (int n = 1; n <= 200; ++n)
            nextOutcome(n, kSilentDevice);
        ui().Button18->click();
        QCOMPARE(count("P 1152x3"), 120);
        QCOMPARE(boxes().last(), QStringLiteral("Прибор не ответил за 120 с после команды чтения из головки. "
                                                "Проверьте связь с прибором, затем прочитайте полиномы."));
        QCOMPARE(m_dialogs.shown.last().icon, DialogIcon::Error);

        // "Не ждать" during the wait: no further probe, a line in the status line.
        clear();
        m_bus->outcomes.clear();
        for (int n = 1; n <= 5; ++n)
            nextOutcome(n, kSilentDevice);
        QStringList confirmations;
        m_services->confirmation = [&](const QString& text) { confirmations << text; };
        m_bus->duringWait = [&] {
            now += 1000;
            if (count("P 1152x3") == 2)
                ui().ButtonStopHeadWait->click();
        };
        ui().Button18->click();
        QCOMPARE(count("P 1152x3"), 2);
        QCOMPARE(boxes().size(), 2); // the question and the warning only
        QCOMPARE(confirmations.size(), 1);
        QVERIFY(confirmations[0].startsWith(QStringLiteral("Ожидание ответа прибора")));
    }

    void loadFromFileShowsItAndSendsNothing()
    {
        {
            QFile file(QStringLiteral("mine.pol"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[C]\r\n3=0.000012345\r\n[WS]\r\nWS=250\r\n");
        }
        m_dialogs.fileNames = {QStringLiteral("mine.pol")};
        ui().BitBtn2->click();
        QCOMPARE(ui().Edit42->text(), QStringLiteral("1.234500E-05")); // C3
        QCOMPARE(m_dialogs.fileFilters.value(0), PolynomialFileFilter());
        QCOMPARE(ui().Edit79->text(), QStringLiteral("2.500000E+02"));
        QCOMPARE(ui().Edit19->text(), QStringLiteral("1.000000E+00")); // A0 missing
        QVERIFY(m_bus->events.empty());
        QVERIFY(boxes().isEmpty());

        // A name that does not exist is made with the values of a new file.
        m_dialogs.fileNames = {QStringLiteral("fresh.pol")};
        ui().BitBtn2->click();
        QVERIFY(QFile::exists(QStringLiteral("fresh.pol")));
        QCOMPARE(ui().Edit79->text(), QStringLiteral("1.000000E+00"));
        QCOMPARE(ui().Edit27->text(), QStringLiteral("0.000000E+00")); // A8

        // Cancel: nothing happens.
        ui().Edit19->setText(QStringLiteral("typed"));
        ui().BitBtn2->click();
        QCOMPARE(ui().Edit19->text(), QStringLiteral("typed"));

        // A file that cannot be made: reported, and the typed fields stay.
        QFile plain(QStringLiteral("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        m_dialogs.fileNames = {QStringLiteral("plain/x.pol")};
        ui().BitBtn2->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Unable to write to plain/x.pol")});
        QCOMPARE(ui().Edit19->text(), QStringLiteral("typed"));
    }

    void saveToFile()
    {
        fillFields(QStringLiteral("0"));
        ui().Edit19->setText(QStringLiteral("0.000012345"));
        m_dialogs.fileNames = {QStringLiteral("calib")};
        ui().BitBtn3->click();
        QVERIFY(boxes().isEmpty());
        QVERIFY(!QFile::exists(QStringLiteral("calib")));
        QFile file(QStringLiteral("calib.pol"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("[A]\r\n0=0.000012345\r\n1=0.000000000\r\n"));
        file.close();

        // "calib" again: "calib.pol" exists now, and the dialog never asked about it.
        ui().Edit19->setText(QStringLiteral("5"));
        m_dialogs.fileNames = {QStringLiteral("calib")};
        m_dialogs.answers = {false};
        ui().BitBtn3->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Файл calib.pol уже существует и будет переписан.")});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("[A]\r\n0=0.000012345\r\n"));
        file.close();

        // Letters in a field: the two boxes and no file.
        m_dialogs.shown.clear();
        ui().Edit50->setText(QStringLiteral("x")); // D1
        m_dialogs.fileNames = {QStringLiteral("other")};
        ui().BitBtn3->click();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("D1 не удается представить числом. Проверьте поле ввода."),
                                       QStringLiteral("Запись остановлена.")}));
        QVERIFY(!QFile::exists(QStringLiteral("other.pol")));
        QCOMPARE(m_dialogs.fileNames.size(), 1); // the dialog was never shown
    }

    // The busy text is readable whatever the style's colours: even under a
    // dark palette whose text colour is as light as the panel.
    void busyPanelTextContrastsWithItsBackground()
    {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
        QApplication::setPalette(dark);
        PolynomialPage page(*m_services, m_poll, nullptr);
        const QPalette p = page.findChild<BusyPanel*>(QStringLiteral("Panel45"))->palette();
        const int background = p.color(QPalette::Window).lightness();
        const int text = p.color(QPalette::WindowText).lightness();
        QVERIFY2(std::abs(background - text) >= 128, qPrintable(QStringLiteral("%1 on %2").arg(text).arg(background)));
        // So is a value panel's on the fixed colours that mark its state.
        ValuePanel value;
        for (const QColor& colour : {QColor(Qt::yellow), QColor(0, 255, 0), QColor(Qt::white)}) {
            value.setColour(colour);
            QVERIFY(value.palette().color(QPalette::WindowText).lightness() < 128);
        }
        QApplication::setPalette(QPalette());
    }
};

QTEST_MAIN(PolynomialPageTest)
#include "polynomial_page_test.moc"
