#include "busy_panel.h"
#include "form1.h"
#include "scripted_dialogs.h"
#include "ui_form1.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kve;

// Every test starts the window in an empty working directory of its own.
class Form1Test : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_oldDir;

private Q_SLOTS:
    void init()
    {
        m_oldDir = QDir::currentPath();
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
    }
    void cleanup() { QDir::setCurrent(m_oldDir); }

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
        QVERIFY(dialogs.shown.isEmpty());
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
        QVERIFY(form.Timer7->isActive());
        QVERIFY(!search->hasFocus());
        QTRY_VERIFY_WITH_TIMEOUT(search->hasFocus(), 5000);
    }

    void busyPanelsColoured()
    {
        test::ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        for (const char* name : {"Panel46", "Panel48", "Panel51"}) {
            BusyPanel* panel = form.busyPanel(name);
            QVERIFY2(panel, name);
            QVERIFY(!panel->isVisible());
            QCOMPARE(panel->palette().color(QPalette::Window), QColor(216, 240, 255));
        }
    }
};

QTEST_MAIN(Form1Test)
#include "test_form1.moc"
