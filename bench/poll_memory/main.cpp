// SPDX-License-Identifier: MIT
// Memory of a window left polling: the measured value page's cyclic poll
// against kvesim, run as fast as the line allows rather than once a second,
// with each reading stamped a second after the last, so a day's readings
// pass in minutes. Prints the resident memory at the
// start, after a warm-up and at the end, and the growth per 1000 readings
// after the warm-up, with the trend drawing and with it paused. Goal: growth
// after the warm-up at most 1 MB over a day's readings (86 400).
//   bench_poll_memory [READINGS]   (default 86400)
#include "app/form1.h"
#include "pages/measurement_page.h"
#include "pages/page_services.h"
#include "support/kvesim_process.h"
#include "support/process_figures.h"
#include "support/scripted_dialogs.h"
#include "support/window_folder.h"
#include "ui_form1.h"
#include "ui_measurement_page.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace {

using kve::bench::heapKb;
using kve::bench::residentKb;

int readsSoFar(kve::test::KvesimProcess& sim)
{
    const std::string stats = sim.control("stats");
    const size_t at = stats.find("read=");
    return at == std::string::npos ? -1 : std::atoi(stats.c_str() + at + 5);
}

// Runs the event loop until the poll has made `readings` more reads.
void pollFor(kve::test::KvesimProcess& sim, int readings)
{
    const int until = readsSoFar(sim) + readings;
    QTimer check;
    QEventLoop loop;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (readsSoFar(sim) >= until)
            loop.quit();
    });
    check.start(200);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 86400;
    QTemporaryDir work;
    QDir::setCurrent(work.path());

    kve::test::KvesimProcess sim(KVESIM_PATH, {"--device", "address=1,baud=115200,parity=none"});
    if (!sim.ready()) {
        std::fprintf(stderr, "kvesim did not start\n");
        return 1;
    }
    if (!kve::bench::mapCom1(sim.pty()))
        return 1;
    sim.control("pressure sine 150 80 3");

    kve::test::ScriptedDialogs dialogs;
    kve::TForm1 form(&dialogs);
    form.resize(1280, 800);
    form.show();
    form.Timer10Timer();
    kve::MeasurementPage& page = *form.pages().find<kve::MeasurementPage>();
    // A day of readings at one a second: each reading a second later than the
    // last, so the trend keeps its ten minutes of them, as in real use. The
    // measurement log, a file, stays off.
    QDateTime simulated = QDateTime::currentDateTime();
    form.services().localTime = [&simulated] { return simulated = simulated.addSecs(1); };
    page.ui().CheckBox5->setChecked(false);
    // As fast as the line allows: the next reading as soon as the last is in.
    page.findChild<QTimer*>(QStringLiteral("Timer3"))->setInterval(0);
    QPushButton* pause = page.findChild<QPushButton*>(QStringLiteral("TrendPause"));

    // Past the trend's ten minutes and the traffic monitor's 10 000 frames
    // (two a reading), the two stores that fill before they stay level.
    const int warmUp = std::min(total / 2, 6000);
    const long start = residentKb();
    const long heapStart = heapKb();
    QElapsedTimer clock;
    clock.start();
    page.ui().Button4->click();
    pollFor(sim, warmUp);
    const long warm = residentKb();
    const long heapWarm = heapKb();
    const double perReadingMs = double(clock.elapsed()) / warmUp;
    std::printf("the measured value page polling kvesim at 115200 baud, %d readings (a day at one a second), "
                "%.2f ms a reading\n",
                total, perReadingMs);
    std::printf("resident: start %ld kB, after %d readings (warm-up) %ld kB\n", start, warmUp, warm);

    // Half the rest with the trend drawing, half with it paused.
    const int half = (total - warmUp) / 2;
    pollFor(sim, half);
    const long drawn = residentKb();
    const long heapDrawn = heapKb();
    pause->click();
    pollFor(sim, total - warmUp - half);
    const long paused = residentKb();
    const long heapPaused = heapKb();
    page.ui().Button5->click();
    std::printf("resident: after %d more readings with the trend %ld kB (%+.1f kB per 1000), after %d more with "
                "it paused %ld kB (%+.1f kB per 1000)\n",
                half, drawn, 1000.0 * double(drawn - warm) / half, total - warmUp - half, paused,
                1000.0 * double(paused - drawn) / (total - warmUp - half));
    std::printf("growth after the warm-up: %+ld kB over %d readings (goal: at most 1024 kB)\n", paused - warm,
                total - warmUp);
    std::printf("heap in use: start %ld kB, warm-up %ld kB, with the trend %ld kB, paused %ld kB\n", heapStart,
                heapWarm, heapDrawn, heapPaused);
    form.ShutDown();
    return 0;
}
