// SPDX-License-Identifier: MIT
// Memory of a window left polling a line: the page "Опрос линии" reading
// kvesim devices cycle after cycle, as fast as the line allows rather than
// once a second, with the window's clock moved a second on after each cycle,
// so a day of cycles passes in minutes (the trend's day, the log's change of
// file at midnight). The trend is shown and drawn, the log written. Prints
// the resident memory and the heap in use at the start, after a warm-up and
// at the end. Goal: growth after the warm-up at most 1 MB over a day of
// cycles (86 400).
//   bench_line_poll_memory [CYCLES [DEVICES]]   (default 86400 cycles, 4 devices)
#include "app/form1.h"
#include "pages/line_poll_page.h"
#include "pages/line_trend_chart.h"
#include "pages/page_services.h"
#include "support/kvesim_process.h"
#include "support/process_figures.h"
#include "support/scripted_dialogs.h"
#include "support/window_folder.h"
#include "ui_form1.h"
#include "ui_line_poll_page.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kve::bench::heapKb;
using kve::bench::residentKb;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const long total = argc > 1 ? std::atol(argv[1]) : 86400;
    const int deviceCount = std::clamp(argc > 2 ? std::atoi(argv[2]) : 4, 1, 32);
    QTemporaryDir work;
    QDir::setCurrent(work.path());

    std::vector<std::string> options;
    for (int a = 1; a <= deviceCount; ++a) {
        options.push_back("--device");
        options.push_back("address=" + std::to_string(a) + ",baud=115200,parity=none");
    }
    kve::test::KvesimProcess sim(KVESIM_PATH, options);
    if (!sim.ready()) {
        std::fprintf(stderr, "kvesim did not start\n");
        return 1;
    }
    for (int a = 1; a <= deviceCount; ++a) {
        sim.control("device " + std::to_string(a));
        sim.control("pressure sine " + std::to_string(100 * a) + " 40 " + std::to_string(2 + a));
    }
    if (!kve::bench::mapCom1(sim.pty()))
        return 1;

    kve::test::ScriptedDialogs dialogs;
    kve::TForm1 form(&dialogs);
    form.resize(1280, 800);
    form.show();
    form.Timer10Timer();
    form.ui().PageControl1->setCurrentIndex(kve::kPageLinePoll);
    kve::LinePollPage& page = *form.pages().find<kve::LinePollPage>();
    // A cycle a second of the window's clock: moved on after each cycle.
    QDateTime simulated = QDateTime::currentDateTime();
    form.services().localTime = [&simulated] { return simulated; };
    std::vector<kve::LineDevice> devices;
    for (int a = 1; a <= deviceCount; ++a)
        devices.push_back({uint16_t(a), 0, 0});
    page.setDevices(devices);
    page.ui().LinePeriodSpin->setValue(0);
    page.ui().LineLogCheck->setChecked(true);

    long cycles = 0;
    long until = 0;
    QEventLoop loop;
    // Connected after the page's own slot: runs once the cycle is over.
    QObject::connect(page.findChild<QTimer*>(QStringLiteral("LineTimer")), &QTimer::timeout, &loop, [&] {
        ++cycles;
        simulated = simulated.addSecs(1);
        if (cycles >= until)
            loop.quit();
    });
    const auto pollUntil = [&](long count) {
        until = count;
        if (cycles < until && page.CyclicPollActive())
            loop.exec();
    };

    // Past the trend's 4096 buckets a series, where its merging begins.
    const long warmUp = std::min(total / 2, 6000L);
    const long start = residentKb();
    const long heapStart = heapKb();
    QElapsedTimer clock;
    clock.start();
    page.ui().LineStartButton->click();
    pollUntil(warmUp);
    const long warm = residentKb();
    const long heapWarm = heapKb();
    const double perCycleMs = double(clock.elapsed()) / double(warmUp);
    pollUntil(total);
    const long end = residentKb();
    const long heapEnd = heapKb();
    page.ui().LineStopButton->click();
    size_t buckets = 0;
    for (const kve::DeviceTrend& t : page.trend().trends())
        buckets += t.value.buckets().size() + t.percent.buckets().size();
    int failed = 0;
    for (const kve::LineRow& row : page.poll().rows())
        failed += int(row.errors);

    std::printf("the line poll page polling %d kvesim devices at 115200 baud, trend shown, log written: %ld cycles "
                "(%.1f hours of the window's clock), %.2f ms a cycle, %d failed reads\n",
                deviceCount, cycles, double(cycles) / 3600, perCycleMs, failed);
    std::printf("resident: start %ld kB, after %ld cycles (warm-up) %ld kB, at the end %ld kB\n", start, warmUp, warm,
                end);
    std::printf("growth after the warm-up: %+ld kB over %ld cycles, %+.2f kB per 1000 (goal: at most 1024 kB): %s\n",
                end - warm, cycles - warmUp, 1000.0 * double(end - warm) / double(std::max(1L, cycles - warmUp)),
                end - warm <= 1024 ? "met" : "MISSED");
    std::printf("heap in use: start %ld kB, warm-up %ld kB, end %ld kB; the trend holds %zu buckets\n", heapStart,
                heapWarm, heapEnd, buckets);
    form.ShutDown();
    return 0;
}
