// SPDX-License-Identifier: MIT
// The whole window on serial device servers: ser2net in front of kvesim's
// pty on the loopback address (raw TCP and RFC 2217), and servers that are
// not there or never speak. The measured value page reads as on a local
// port; the link bar's rate reaches the line over RFC 2217 only; failures
// name the server, and the window keeps running while it waits for one.
#include "app/form1.h"
#include "link/any_serial_port.h"
#include "pages/measurement_page.h"
#include "support/kvesim_process.h"
#include "support/scripted_dialogs.h"
#include "support/ser2net_process.h"
#include "support/working_folder.h"
#include "ui_form1.h"
#include "ui_measurement_page.h"
#include "view/link_bar.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kve;

namespace {

// Listens on 127.0.0.1 and never accepts: the kernel completes connections,
// nobody ever speaks on them.
class SilentListener
{
public:
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 8) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_fd); }
    uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

} // namespace

class WindowNetworkTest : public QObject
{
    Q_OBJECT
private:
    std::optional<test::WorkingFolder> m_workingFolder;
    std::unique_ptr<test::KvesimProcess> m_sim;
    std::unique_ptr<test::Ser2netProcess> m_server;
    std::unique_ptr<SilentListener> m_silent;
    uint16_t m_nobody = 0;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;

    TForm1& form() { return *m_form; }
    Ui::MeasurementPage& ui() { return m_form->pages().find<MeasurementPage>()->ui(); }
    QStringList boxes() const { return m_dialogs.texts(); }
    void control(const std::string& command)
    {
        QCOMPARE(QString::fromStdString(m_sim->control(command)), QStringLiteral("ok"));
    }
    QString where(uint16_t port) const { return QStringLiteral("узел 127.0.0.1, порт %1").arg(port); }

    // The window started on the given port of ports.dat, with one attempt and
    // a short time-out so a silent device costs little.
    void startOn(int portNumber)
    {
        QFile dev(QStringLiteral("dev.dat"));
        QVERIFY(dev.open(QIODevice::WriteOnly));
        dev.write(QStringLiteral("[COM_SETTINGS]\r\nNumber=%1\r\n[SETTINGS]\r\nTimeOut=300\r\nReask_val=1\r\n")
                      .arg(portNumber)
                      .toLatin1());
        dev.close();
        m_dialogs = test::ScriptedDialogs{};
        m_form = std::make_unique<TForm1>(&m_dialogs);
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        m_form->ui().PageControl1->setCurrentIndex(kPageMeasurement);
        dynamic_cast<AnySerialPort&>(m_form->port()).network().setConnectTimeout(std::chrono::milliseconds(500));
    }

    void choosePort(const QString& name)
    {
        const int index = form().ui().ComboBox1->findText(name);
        QVERIFY2(index >= 0, qPrintable(name));
        m_dialogs.shown.clear();
        form().ui().ComboBox1->setCurrentIndex(index);
    }

    void readOnce()
    {
        m_dialogs.shown.clear();
        ui().Button3->click();
    }

private Q_SLOTS:
    void init()
    {
        if (test::Ser2netProcess::binary().empty())
            QSKIP(test::Ser2netProcess::kMissing);
        m_workingFolder.emplace();
        QVERIFY(m_workingFolder->isValid());
        m_sim = std::make_unique<test::KvesimProcess>(KVESIM_PATH);
        QVERIFY2(m_sim->ready(), m_sim->pty().c_str());
        m_server = std::make_unique<test::Ser2netProcess>(m_sim->pty());
        QVERIFY2(m_server->running(), m_server->log().c_str());
        m_silent = std::make_unique<SilentListener>();
        m_nobody = test::Ser2netProcess::freePort();
        QFile map(QStringLiteral("ports.dat"));
        QVERIFY(map.open(QIODevice::WriteOnly));
        map.write(
            QStringLiteral("[PORTS]\r\nCOM5=%1\r\nCOM6=%2\r\nCOM7=tcp:127.0.0.1:%3\r\nCOM8=rfc2217:127.0.0.1:%4\r\n"
                           "COM9=tcp:127.0.0.1:%4\r\n")
                .arg(QString::fromStdString(m_server->rawEntry()), QString::fromStdString(m_server->rfc2217Entry()))
                .arg(m_nobody)
                .arg(m_silent->port())
                .toLatin1());
        map.close();
        control("pressure 187.5");
    }

    void cleanup()
    {
        m_form.reset();
        m_server.reset();
        m_silent.reset();
        m_sim.reset();
        m_workingFolder.reset();
    }

    void measuredValueOverRawTcp()
    {
        startOn(5);
        QVERIFY(form().port().isOpen());
        const QComboBox* box = form().ui().ComboBox1;
        QCOMPARE(box->currentText(), QStringLiteral("COM5"));
        QCOMPARE(box->itemData(box->currentIndex(), Qt::ToolTipRole).toString(),
                 QString::fromStdString(m_server->rawEntry()) + QStringLiteral(" — сервер последовательного порта"));
        QCOMPARE(form().ui().Label7->text(),
                 QStringLiteral("COM5, 19200 , без паритета (tcp: линию задает сервер, скорость и паритет — только для "
                                "тайм-аутов)"));
        readOnce();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
        QCOMPARE(ui().Panel1->text(), QStringLiteral("187.5000   "));

        // The rate on the bar does not reach the server's line: still answered.
        form().ui().ComboBox2->setCurrentIndex(3); // 9600
        QVERIFY(form().ui().Label7->text().startsWith(QStringLiteral("COM5, 9600 , без паритета (tcp:")));
        readOnce();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
    }

    // The window's restore behind a raw TCP server: a new rate is asked about
    // first, as the window could not follow the device to it; No writes nothing.
    void restoreOfANewRateOverRawTcpIsAskedFirst()
    {
        startOn(5);
        auto* save = form().findChild<QAction*>(QStringLiteral("ActionSaveConfiguration"));
        auto* restore = form().findChild<QAction*>(QStringLiteral("ActionRestoreConfiguration"));
        QVERIFY(save && restore);
        m_dialogs.fileNames = {QDir::current().filePath(QStringLiteral("conf.ini"))};
        save->trigger();
        QFile file(QStringLiteral("conf.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        QVERIFY(text.contains("\r\nser_spd_new=7\r\n"));
        text.replace("\r\nser_spd_new=7\r\n", "\r\nser_spd_new=6\r\n");
        QFile rate(QStringLiteral("rate.ini"));
        QVERIFY(rate.open(QIODevice::WriteOnly));
        rate.write(text);
        rate.close();

        const auto writes = [&] {
            const std::string stats = m_sim->control("stats");
            return std::stoi(stats.substr(stats.find(" write=") + 7));
        };
        const int before = writes();
        m_dialogs = test::ScriptedDialogs{};
        m_dialogs.fileNames = {QDir::current().filePath(QStringLiteral("rate.ini"))};
        m_dialogs.answers = {true, false}; // the link too; not behind this server
        restore->trigger();
        QCOMPARE(boxes().size(), 2);
        QCOMPARE(boxes().last(), LineChangeOutOfReachQuestion(6, 0));
        QCOMPARE(QString::fromStdString(m_sim->control("get 1033 1")), QStringLiteral("ok 7"));
        QCOMPARE(writes(), before);
    }

    void rateAndParityFromTheLinkBarOverRfc2217()
    {
        startOn(6);
        QVERIFY(form().port().isOpen());
        QCOMPARE(form().ui().Label7->text(), QStringLiteral("COM6, 19200 , без паритета "));
        readOnce();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});

        // 9600 reaches kvesim's line, where the device still runs at 19200.
        m_dialogs.shown.clear();
        form().ui().ComboBox2->setCurrentIndex(3);
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        readOnce();
        QCOMPARE(boxes(),
                 QStringList{QStringLiteral("Ответа не было. Сервер последовательного порта COM6 (%1) на связи, "
                                            "но ответа прибора не передал.")
                                 .arg(QString::fromStdString(m_server->rfc2217Entry()))});
        control("set 1033 6"); // the device moves to 9600 too
        readOnce();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});

        // Odd, then even parity: each reopen waits for the server to confirm
        // the parity asked and would fail with its reason otherwise.
        m_dialogs.shown.clear();
        form().ui().CheckBox1->setChecked(true);
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        QVERIFY(form().port().isOpen());
        form().ui().CheckBox2->setChecked(true);
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        QVERIFY(form().port().isOpen());
        QCOMPARE(form().ui().Label7->text(), QStringLiteral("COM6, 9600 , четный паритет "));
        readOnce(); // kvesim cannot see the parity on its pty: it answers
        QCOMPARE(boxes(), QStringList{QStringLiteral("Прочитано измеренное значение.")});
    }

    // Nothing listens, a listener never speaks: the box names the server and
    // what it did, and the window's timers keep running while it waits.
    void serversThatDoNotAnswer()
    {
        startOn(5);
        choosePort(QStringLiteral("COM7"));
        QCOMPARE(boxes(), QStringList{QStringLiteral("Невозможно подключиться к серверу последовательного порта\n")
                                      + where(m_nobody)
                                      + QStringLiteral(" (tcp): соединение отвергнуто — на этом порту никто не "
                                                       "принимает подключений")});
        readOnce();
        QCOMPARE(boxes(), QStringList{QStringLiteral("Нет соединения с сервером последовательного порта COM7: ")
                                      + where(m_nobody)
                                      + QStringLiteral(" (tcp): соединение отвергнуто — на этом порту никто не "
                                                       "принимает подключений.")});

        int ticks = 0;
        QTimer heartbeat;
        heartbeat.setInterval(5);
        connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
        heartbeat.start();
        choosePort(QStringLiteral("COM8"));
        QVERIFY(ticks > 0); // the window lived through the wait for the server
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(boxes().first().contains(where(m_silent->port())
                                          + QStringLiteral(" (rfc2217): сервер не ответил на "
                                                           "согласование RFC 2217 за 500 мс")),
                 qPrintable(boxes().first()));

        // Raw TCP has nothing to agree: the connection stands, the answer never comes.
        choosePort(QStringLiteral("COM9"));
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(boxes().join(QLatin1Char('|'))));
        ticks = 0;
        readOnce();
        QVERIFY(ticks > 0);
        QCOMPARE(boxes(), QStringList{QStringLiteral("Ответа не было. Сервер последовательного порта COM9 "
                                                     "(tcp:127.0.0.1:%1) на связи, но ответа прибора не передал.")
                                          .arg(m_silent->port())});
    }
};

QTEST_MAIN(WindowNetworkTest)
#include "test_window_network.moc"
