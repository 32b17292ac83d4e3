// SPDX-License-Identifier: MIT
// CPU a cyclic reading costs: the window's measured value page polling with
// its trend and the traffic monitor shown, against `kvectl measure --watch`
// reading the same kvesim device (paced at 115200 baud) at the same period,
// in one run.
//
// kvectl: the CPU of its child process (wait4) for N + 1 readings less that
// of one reading, over N, so start-up is not counted. The window: the
// process's own CPU (getrusage) over N readings, the first time after a
// warm-up of N / 2 (the trend's value axis settles on the readings' range),
// less that of the same stretch with the poll stopped (the idle window, its
// monitor and trend shown), over N. Three rounds of each, in turn, and the
// medians compared: on a shared machine one kvectl start-up alone varies by
// more than N readings cost. The window is 1280 x 1024, so that the trend is
// on screen under the panels and the monitor below them. Goal: the window at
// most 3 times kvectl.
//   bench_poll_cpu [READINGS [PERIOD_MS]]   (default 60 readings, 250 ms)
#include "app/form1.h"
#include "app/traffic_monitor.h"
#include "pages/measurement_page.h"
#include "pages/page_services.h"
#include "pages/trend_chart.h"
#include "support/kvesim_process.h"
#include "support/process_figures.h"
#include "support/scripted_dialogs.h"
#include "support/window_folder.h"
#include "ui_form1.h"
#include "ui_measurement_page.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// User + system CPU of one kvectl run; negative when it failed.
double kvectlCpuMs(const std::vector<std::string>& args, const std::string& folder)
{
    const kve::bench::ChildRun run = kve::bench::runChild(KVECTL_PATH, args, folder);
    return run.exitCode == 0 ? run.cpuMs : -1;
}

// Runs the event loop for a while.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int readings = std::max(2, argc > 1 ? std::atoi(argv[1]) : 60);
    const int periodMs = std::max(100, argc > 2 ? std::atoi(argv[2]) : 250);
    QTemporaryDir work;
    QDir::setCurrent(work.path());

    kve::test::KvesimProcess sim(KVESIM_PATH, kve::test::pacedDevices({"address=1,baud=115200,parity=none"}));
    if (!sim.ready()) {
        std::fprintf(stderr, "kvesim did not start\n");
        return 1;
    }
    sim.control("pressure sine 150 80 3");
    // The same device again for kvectl: the window holds its port open
    // between rounds.
    kve::test::KvesimProcess kvectlSim(KVESIM_PATH, kve::test::pacedDevices({"address=1,baud=115200,parity=none"}));
    if (!kvectlSim.ready()) {
        std::fprintf(stderr, "kvesim did not start\n");
        return 1;
    }
    kvectlSim.control("pressure sine 150 80 3");

    const std::string where = work.path().toStdString();
    const std::string period = std::to_string(periodMs / 1000.0);
    const auto watch = [&](int n) {
        return kvectlCpuMs({"--port", kvectlSim.pty(), "--baud", "115200", "--address", "1", "measure", "--watch",
                            period, "-n", std::to_string(n)},
                           where);
    };
    watch(1); // its dev.dat and the page cache
    // kvectl's CPU a reading, with its start-up taken out; none when it
    // failed. Few readings may come out below zero: a start-up varies more.
    const auto kvectlRound = [&]() -> std::optional<double> {
        const double one = watch(1);
        const double many = watch(readings + 1);
        if (one < 0 || many < 0)
            return std::nullopt;
        return (many - one) / readings;
    };

    if (!kve::bench::mapCom1(sim.pty()))
        return 1;

    kve::test::ScriptedDialogs dialogs;
    kve::TForm1 form(&dialogs);
    form.resize(1280, 1024);
    form.show();
    form.Timer10Timer();
    form.ui().PageControl1->setCurrentIndex(kve::kPageMeasurement);
    auto* monitor = form.findChild<kve::TrafficMonitor*>();
    if (!monitor) {
        std::fprintf(stderr, "no traffic monitor\n");
        return 1;
    }
    monitor->toggleViewAction()->trigger();
    kve::MeasurementPage& page = *form.pages().find<kve::MeasurementPage>();
    page.ui().CheckBox5->setChecked(false);
    QTimer* timer3 = page.findChild<QTimer*>(QStringLiteral("Timer3"));
    timer3->setInterval(periodMs);
    idleFor(1000); // laid out and painted once

    // The idle window over the same stretch a round of the poll takes.
    const int stretchMs = readings * periodMs;
    QElapsedTimer clock;
    clock.start();
    double cpu = kve::bench::processCpuMs();
    idleFor(stretchMs);
    const double idleCpu = kve::bench::processCpuMs() - cpu;
    const double idleWall = double(clock.elapsed());
    const bool trendShown = !page.trend().visibleRegion().isEmpty();
    const bool monitorShown = monitor->isVisible() && !monitor->visibleRegion().isEmpty();

    // The window's CPU a reading over `readings` readings after `warmUp`,
    // less the idle window's over the same time.
    int made = 0;
    int warmUp = 0;
    double pollCpu = 0;
    QEventLoop loop;
    // Connected after the page's own slot: runs once the tick's reading is over.
    QObject::connect(timer3, &QTimer::timeout, &loop, [&] {
        if (!page.CyclicPollActive())
            return;
        if (++made == warmUp) {
            clock.restart();
            cpu = kve::bench::processCpuMs();
        } else if (made == warmUp + readings) {
            pollCpu = kve::bench::processCpuMs() - cpu;
            loop.quit();
        }
    });
    const auto windowRound = [&](int firstReadings) {
        made = 0;
        warmUp = firstReadings;
        page.ui().Button4->click();
        loop.exec();
        const double wall = double(clock.elapsed());
        page.ui().Button5->click();
        return (pollCpu - idleCpu * wall / idleWall) / readings;
    };

    // Three rounds of each, taken in turn, so that a slow spell of the
    // machine falls on both; the medians are compared.
    std::vector<double> kvectlRounds;
    std::vector<double> windowRounds;
    for (int round = 0; round < 3; ++round) {
        const std::optional<double> k = kvectlRound();
        if (!k) {
            std::fprintf(stderr, "kvectl measure failed\n");
            return 1;
        }
        kvectlRounds.push_back(*k);
        windowRounds.push_back(windowRound(round == 0 ? readings / 2 : 2));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double kvectlPerReading = median(kvectlRounds);
    const double windowPerReading = median(windowRounds);
    const double ratio = windowPerReading / kvectlPerReading;
    std::printf("one cyclic reading of 11 registers from kvesim (paced, 115200 baud), every %d ms, %d readings a "
                "round, three rounds of each in turn\n",
                periodMs, readings);
    std::printf("  kvectl measure --watch: %.3f ms CPU a reading (median of %.3f, %.3f, %.3f)\n", kvectlPerReading,
                kvectlRounds[0], kvectlRounds[1], kvectlRounds[2]);
    std::printf("  window, trend %s, traffic monitor %s: %.3f ms CPU a reading (median of %.3f, %.3f, %.3f; the "
                "first round after %d readings of warm-up; idle window %.1f ms over %.1f s taken out)\n",
                trendShown ? "on screen" : "NOT ON SCREEN", monitorShown ? "on screen" : "NOT ON SCREEN",
                windowPerReading, windowRounds[0], windowRounds[1], windowRounds[2], readings / 2, idleCpu,
                idleWall / 1000);
    const bool met = ratio <= 3 && trendShown && monitorShown;
    std::printf("  window/kvectl %.2f (goal: at most 3, both shown): %s\n", ratio, met ? "met" : "MISSED");
    form.ShutDown();
    return met ? 0 : 2;
}
