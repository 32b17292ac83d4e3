// SPDX-License-Identifier: MIT
// Renders every page of the window, hidden ones included, to PNG files, so a
// reviewer can look at the window without running it. The window runs
// against a kvesim of its own, and each page shows what its read button
// brings (the measured value page a few seconds of cyclic readings), as a
// user would see it. Files are named by the page's caption.
//
//   kve_screenshots [--size WxH] [--dark] OUTPUT-FOLDER [ru|en]
//
// Without --size the window is 1280 × 800 and a second set shows it at the
// smallest size it allows; with it, one set at that size (the window as a
// small screen leaves it room). --dark draws it in Fusion with a dark
// palette, as a desktop in dark mode does; "en" shows the English window.
#include "app/language.h"
#include "kvesim_window.h"
#include "pages/numeric_entry.h"
#include "pages/page.h"
#include "pages/sensor_page.h"
#include "support/dark_palette.h"
#include "ui_sensor_page.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>

namespace {

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QSize size(1280, 800);
    bool smallest = true;
    bool dark = false;
    QString folder;
    QString language = QStringLiteral("ru");
    bool usage = false;
    int positional = 0;
    const QStringList args = QApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dark")) {
            dark = true;
        } else if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            const QStringList wh = args[++i].split(QLatin1Char('x'));
            size = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
            smallest = false;
        } else if (positional == 0) {
            folder = args[i];
            ++positional;
        } else if (positional == 1) {
            language = args[i];
            ++positional;
        } else {
            usage = true;
        }
    }
    if (usage || folder.isEmpty() || size.isEmpty()
        || (language != QLatin1String("ru") && language != QLatin1String("en"))) {
        std::fprintf(stderr, "usage: kve_screenshots [--size WxH] [--dark] OUTPUT-FOLDER [ru|en]\n");
        return 2;
    }
    kve::InstallLanguage(language == QLatin1String("en") ? kve::Language::English : kve::Language::Russian);
    if (dark) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(kve::test::darkPalette());
    }
    const QDir out(QDir::current().absoluteFilePath(folder));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "kve_screenshots: cannot create %s\n", qPrintable(folder));
        return 1;
    }

    kve::test::KvesimWindow window;
    QString why;
    if (!window.startWindow(
            why, {.kvesim = {"--sine", "101.3,2.5,20", "--noise", "0.01", "--device",
                             "address=1,baud=19200,parity=none", "--device", "address=2,baud=19200,parity=none",
                             "--device", "address=3,baud=19200,parity=none"}})) {
        std::fprintf(stderr, "kve_screenshots: %s\n", qPrintable(why));
        return 1;
    }
    kve::TForm1& form = window.form();
    form.resize(size);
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
    QTabWidget* pages = form.ui().PageControl1;
    const auto nameOf = [&](const QString& prefix, int i) {
        return QStringLiteral("%1%2-%3.png")
            .arg(prefix)
            .arg(i, 2, 10, QLatin1Char('0'))
            .arg(pages->tabText(i).replace(QLatin1Char(' '), QLatin1Char('_')));
    };
    const auto pageAt = [&](int i) -> kve::Page* {
        for (kve::Page* page : form.pages().list)
            if (page->tab().index == i)
                return page;
        return nullptr;
    };

    // Each page with what its own read brings; the search and the check are
    // left unstarted.
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        kve::Page* page = pageAt(i);
        if (i == kve::kPageMeasurement) {
            // A few seconds of cyclic readings, for the value and the trend.
            pages->widget(i)->findChild<QPushButton*>(QStringLiteral("Button4"))->click();
            pause(6500);
        } else if (i == kve::kPageLinePoll) {
            // Three devices of the line, polled for a few seconds.
            QWidget* sheet = pages->widget(i);
            sheet->findChild<QLineEdit*>(QStringLiteral("LineAddressEdit"))->setText(QStringLiteral("1-3"));
            sheet->findChild<QPushButton*>(QStringLiteral("LineAddButton"))->click();
            sheet->findChild<QPushButton*>(QStringLiteral("LineStartButton"))->click();
            pause(6000);
        } else if (page && i != kve::kPageSearch && i != kve::kPageCheck) {
            if (QPushButton* read = page->focusButton())
                read->click();
        }
        QApplication::processEvents();
        save(nameOf(QString(), i));
        if (i == kve::kPageMeasurement)
            pages->widget(i)->findChild<QPushButton*>(QStringLiteral("Button5"))->click();
        if (i == kve::kPageLinePoll)
            pages->widget(i)->findChild<QPushButton*>(QStringLiteral("LineStopButton"))->click();
    }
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
        const QString adjustment = language == QLatin1String("en") ? QStringLiteral("-adjustment.png")
                                                                   : QStringLiteral("-подстройка.png");
        save(nameOf(QString(), kve::kPageSensor).replace(QStringLiteral(".png"), adjustment));
        sensor.ui().Panel41->hide();
    }
    // The smallest the window can be made: the link bar whole, each page
    // scrolling in the room left to it.
    form.resize(form.minimumSize());
    QApplication::processEvents();
    for (int i = 0; smallest && i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        save(nameOf(QStringLiteral("smallest-"), i));
    }
    std::printf("%d pictures written to %s\n", written, qPrintable(out.path()));
    window.stopWindow();
    return failures == 0 ? 0 : 1;
}
