// Renders every page of the window, hidden ones included, to PNG files, so a
// reviewer can look at the window without running it.
#include "app/form1.h"
#include "pages/numeric_entry.h"
#include "pages/sensor_page.h"
#include "support/scripted_dialogs.h"
#include "ui_form1.h"
#include "ui_sensor_page.h"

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
    QApplication::processEvents();
    int failures = 0;
    int written = 0;
    const auto save = [&](const QString& name) {
        if (form.grab().save(out.filePath(name))) {
            ++written;
        } else {
            std::fprintf(stderr, "kve_screenshots: cannot write %s\n", qPrintable(name));
            ++failures;
        }
    };
    save(QStringLiteral("splash.png"));
    form.Timer10Timer(); // the splash would cover the pages
    QTabWidget* pages = form.ui().PageControl1;
    const auto everyPage = [&](const QString& prefix) {
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            save(QStringLiteral("%1%2-%3.png")
                     .arg(prefix)
                     .arg(i, 2, 10, QLatin1Char('0'))
                     .arg(pages->widget(i)->objectName()));
        }
    };
    everyPage(QString());
    // The adjustment overlay, as it lies over the sensor page.
    {
        kve::SensorPage& sensor = *form.pages().find<kve::SensorPage>();
        pages->setCurrentIndex(kve::kPageSensor);
        sensor.ShowAdjustFields();
        sensor.ShowAdjustValue(1.2f, 0, 0x0200);
        for (QWidget* field : {sensor.ui().Edit96, sensor.ui().Edit97, sensor.ui().Edit98, sensor.ui().Edit99})
            kve::MarkClean(field); // as the opening leaves them
        sensor.ui().Panel41->show();
        sensor.ui().Panel41->raise();
        QApplication::processEvents();
        save(QStringLiteral("01-TabSheet2-Panel41.png"));
        sensor.ui().Panel41->hide();
    }
    // The smallest the window can be made, every page whole.
    form.resize(form.minimumSize());
    QApplication::processEvents();
    everyPage(QStringLiteral("smallest-"));
    std::printf("%d pictures written to %s\n", written, qPrintable(out.path()));
    return failures == 0 ? 0 : 1;
}
