// Renders every page of the window, hidden ones included, to PNG files, so a
// reviewer can look at the window without running it.
#include "app/form1.h"
#include "support/scripted_dialogs.h"
#include "ui_form1.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kve_screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir out(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "kve_screenshots: cannot create %s\n", argv[1]);
        return 1;
    }
    QTemporaryDir work;
    QDir::setCurrent(work.path());

    kve::test::ScriptedDialogs dialogs;
    kve::TForm1 form(&dialogs);
    form.resize(1280, 800);
    form.show();
    form.Timer10Timer(); // the splash would cover the pages
    QTabWidget* pages = form.ui().PageControl1;
    int failures = 0;
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        const QString name = QStringLiteral("%1-%2.png")
                                 .arg(i, 2, 10, QLatin1Char('0'))
                                 .arg(pages->widget(i)->objectName());
        if (!form.grab().save(out.filePath(name))) {
            std::fprintf(stderr, "kve_screenshots: cannot write %s\n", qPrintable(name));
            ++failures;
        }
    }
    std::printf("%d pages written to %s\n", int(pages->count()) - failures, qPrintable(out.path()));
    return failures == 0 ? 0 : 1;
}
