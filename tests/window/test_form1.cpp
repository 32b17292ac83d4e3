#include "app/form1.h"
#include "pages/busy_panel.h"
#include "support/scripted_dialogs.h"
#include "ui_form1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace kve;

// Every test starts the window in an empty working directory of its own.
class Form1Test : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;

private Q_SLOTS:
    void init()
    {
        m_oldDir = QDir::currentPath();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir::setCurrent(m_dir->path());
    }
    void cleanup()
    {
        QDir::setCurrent(m_oldDir);
        m_dir.reset();
    }

    void pagesAndCaption()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        QTabWidget* pages = form.ui().PageControl1;
        const char* names[] = {"TabSheet11", "TabSheet2", "TabSheet3",  "TabSheet4",
                               "TabSheet5",  "TabSheet6", "TabSheet7",  "TabSheet1",
                               "TabSheet9",  "TabSheet10", "TabSheet8"};
        const bool visible[] = {true, true, false, false, true, false, false, true, false, false, true};
        QCOMPARE(pages->count(), 11);
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(pages->widget(i)->objectName(), QString::fromLatin1(names[i]));
            QCOMPARE(pages->isTabVisible(i), visible[i]);
        }
        QCOMPARE(form.windowTitle(), QStringLiteral("VELT КВЕ 20 MB/ VR100   0.0.19"));
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
    }

    void startsInEmptyFolder()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            QVERIFY(QFile::exists(QStringLiteral("dev.dat")));
            QVERIFY(QFile::exists(QStringLiteral("to.dat")));
            QCOMPARE(form.ui().Label7->text(), QStringLiteral("COM1, 19200 , без паритета "));
            QCOMPARE(form.ui().ComboBox2->currentText(), QStringLiteral("19200"));
            QCOMPARE(form.ui().ComboBox3->currentText(), QStringLiteral("  1"));
            QCOMPARE(form.ui().ComboBox3->count(), 248);
            QVERIFY(!form.ui().CheckBox1->isChecked());
            QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));

            // With no port at all, a change of the link still tries to open
            // the configured one and says it cannot.
            if (form.portList().empty()) {
                // The configured port is still shown, marked as missing.
                QCOMPARE(form.ui().ComboBox1->count(), 1);
                QCOMPARE(form.ui().ComboBox1->currentText(), QStringLiteral("COM1 — нет устройства"));
                QVERIFY(!form.ui().ComboBox2->isEditable());
                QVERIFY(!form.ui().ComboBox3->isEditable());
                form.ui().ComboBox2->setCurrentIndex(5);
                QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Невозможно открыть последовательный порт\n"
                                                                     "COM1 нет в ports.dat")});
                QCOMPARE(dialogs.shown.first().title, QStringLiteral("Ошибка"));
                QCOMPARE(dialogs.shown.first().icon, DialogIcon::Error);
            } else {
                form.ui().ComboBox2->setCurrentIndex(5);
            }
            form.close();
        }
        QFile dev(QStringLiteral("dev.dat"));
        QVERIFY(dev.open(QIODevice::ReadOnly));
        QVERIFY(dev.readAll().contains("Settings=38400,N,8,2\r\n"));
    }

    void unwritableFileAtShutDownIsReportedOnce()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            // A folder where dev.dat should be: no one, root included, can
            // replace it with a file.
            QVERIFY(QFile::remove(QStringLiteral("dev.dat")));
            QVERIFY(QDir().mkdir(QStringLiteral("dev.dat")));
            form.close();
            form.close(); // a second close must not report again
        }
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Unable to write to dev.dat")});
        QCOMPARE(dialogs.shown.first().icon, DialogIcon::Error);
        QVERIFY(QFileInfo(QStringLiteral("dev.dat")).isDir());
    }

    void linkBarReopensMappedPty()
    {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QCOMPARE(grantpt(master), 0);
        QCOMPARE(unlockpt(master), 0);
        const QByteArray slave = ptsname(master);
        {
            QFile map(QStringLiteral("ports.dat"));
            QVERIFY(map.open(QIODevice::WriteOnly));
            map.write("[PORTS]\r\nCOM1=" + slave + "\r\n");
        }
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            QVERIFY(form.port().isOpen());
            QCOMPARE(form.ui().ComboBox1->currentText(), QStringLiteral("COM1"));
            QCOMPARE(form.ui().ComboBox1->itemData(0, Qt::ToolTipRole).toString(),
                     QString::fromLatin1(slave));
            form.ui().ComboBox2->setCurrentIndex(5); // 38400
            form.ui().CheckBox1->setChecked(true);
            form.ui().CheckBox2->setChecked(true);
            QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
            QCOMPARE(form.ui().Label7->text(), QStringLiteral("COM1, 38400 , четный паритет "));

            // The other end of a pty sees the line settings its port was given.
            termios t{};
            QCOMPARE(tcgetattr(master, &t), 0);
            QCOMPARE(cfgetospeed(&t), speed_t(B38400));
            QVERIFY(t.c_iflag & INPCK);
            QVERIFY(!(t.c_cflag & PARODD));
            form.close();
        }
        ::close(master);
    }

    void terminationSignalSavesSettings()
    {
        QProcess app;
        app.setWorkingDirectory(QDir::currentPath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(KVECONF_PATH), {});
        QVERIFY(app.waitForStarted());
        // Start-up writes dev.dat before to.dat and guard.dat, and never again:
        // once those are there, only an orderly shut-down brings dev.dat back.
        // The signal is heard from before start-up, wherever it lands.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("guard.dat")), 20000);
        QVERIFY(QFile::remove(QStringLiteral("dev.dat")));
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY(QFile::exists(QStringLiteral("dev.dat")));
    }

    void splashHidesByItself()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.show();
        auto* splash = form.findChild<QWidget*>(QStringLiteral("Panel52"));
        QVERIFY(splash && splash->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!splash->isVisible(), 10000);
    }

    void focusFollowsPageChange()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        auto* search = form.findChild<QPushButton*>(QStringLiteral("Button41"));
        if (!search) {
            // Until the search page has its controls, stand a button in for it.
            search = new QPushButton(QStringLiteral("Начать поиск"), form.ui().TabSheet1);
            search->setObjectName(QStringLiteral("Button41"));
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ui().PageControl1->setCurrentIndex(kPageSearch);
        QVERIFY(form.findChild<QTimer*>(QStringLiteral("Timer7"))->isActive());
        QVERIFY(!search->hasFocus());
        QTRY_VERIFY_WITH_TIMEOUT(search->hasFocus(), 5000);
    }

    // At the smallest size the window allows, no control of any page is
    // squeezed below what it needs or pushed out of its frame.
    void everyPageWholeAtTheSmallestSize()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        QVERIFY(form.minimumWidth() <= 1280 && form.minimumHeight() <= 800);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(form.minimumSize());
        QTabWidget* pages = form.ui().PageControl1;
        QStringList squeezed;
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            for (QWidget* widget : pages->widget(i)->findChildren<QWidget*>()) {
                if (!widget->isVisible() || widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                const QSize needed = widget->minimumSizeHint();
                const bool tooSmall = needed.isValid() && (widget->width() < needed.width() || widget->height() < needed.height());
                const bool outside = !widget->parentWidget()->rect().contains(widget->geometry());
                if (tooSmall || outside)
                    squeezed << QStringLiteral("%1/%2").arg(pages->widget(i)->objectName(), widget->objectName());
            }
        }
        QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(QLatin1Char(' '))));
    }

    void splashIsACardOverThePages()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* splash = form.findChild<QWidget*>(QStringLiteral("Panel52"));
        QVERIFY(splash && splash->isVisible());
        const QWidget* pages = form.ui().PageControl1;
        const QRect area(pages->mapTo(&form, QPoint(0, 0)), pages->size());
        QVERIFY(area.contains(splash->geometry()));
        QVERIFY(splash->width() >= 320 && splash->height() >= 200);
        QVERIFY(qAbs(splash->geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(splash->geometry().center().y() - area.center().y()) <= 1);
        // The menu and the link bar stay readable above it.
        QVERIFY(splash->geometry().top() > form.ui().Label7->mapTo(&form, QPoint(0, 0)).y());
    }

    void busyPanelsColoured()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        for (const char* name : {"Panel46", "Panel48", "Panel51"}) {
            auto* panel = form.findChild<BusyPanel*>(QString::fromLatin1(name));
            QVERIFY2(panel, name);
            QVERIFY(!panel->isVisible());
            QCOMPARE(panel->palette().color(QPalette::Window), QColor(216, 240, 255));
        }
    }
};

QTEST_MAIN(Form1Test)
#include "test_form1.moc"
