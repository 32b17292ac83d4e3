// SPDX-License-Identifier: MIT
// CPU a cyclic reading costs: the window's measured value page polling with
// its trend and the traffic monitor shown, against `kvectl measure --watch`
// reading the same kvesim device (paced at 115200 baud) at the same period,
// in one run.
//
// kvectl: the CPU of its child process (wait4) for N + 1 readings less that
// of one reading, over N, so start-up is not counted. The window: the
// process's own CPU (getrusage) over the poll, less that of the same stretch
// with the poll stopped (the idle window, its monitor and trend shown), over
// the readings made. Goal: the window at most 3 times kvectl.
//   bench_poll_cpu [READINGS [PERIOD_MS]]   (default 60 readings, 250 ms)
#include "app/form1.h"
#include "app/traffic_monitor.h"
#include "pages/measurement_page.h"
#include "pages/page_services.h"
#include "support/kvesim_process.h"
#include "support/scripted_dialogs.h"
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

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double milliseconds(const timeval& t)
{
    return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0;
}

double processCpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

// User + system CPU of one kvectl run; negative when it failed.
double kvectlCpuMs(const std::vector<std::string>& args, const std::string& folder)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        std::vector<char*> argv{const_cast<char*>(KVECTL_PATH)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(KVECTL_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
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

    // kvectl first, alone on the machine's CPU.
    const std::string where = work.path().toStdString();
    const std::string period = std::to_string(periodMs / 1000.0);
    const auto watch = [&](int n) {
        return kvectlCpuMs({"--port", sim.pty(), "--baud", "115200", "--address", "1", "measure", "--watch", period,
                            "-n", std::to_string(n)},
                           where);
    };
    watch(1); // its dev.dat and the page cache
    const double kvectlOne = watch(1);
    const double kvectlMany = watch(readings + 1);
    if (kvectlOne < 0 || kvectlMany < 0) {
        std::fprintf(stderr, "kvectl measure failed\n");
        return 1;
    }
    const double kvectlPerReading = (kvectlMany - kvectlOne) / readings;

    QFile map(QStringLiteral("ports.dat"));
    if (!map.open(QIODevice::WriteOnly))
        return 1;
    map.write("[PORTS]\r\nCOM1=" + QByteArray::fromStdString(sim.pty()) + "\r\n");
    map.close();
    QFile dev(QStringLiteral("dev.dat"));
    if (!dev.open(QIODevice::WriteOnly))
        return 1;
    dev.write("[COM_SETTINGS]\r\nNumber=1\r\nSettings=115200,N,8,1\r\n");
    dev.close();

    kve::test::ScriptedDialogs dialogs;
    kve::TForm1 form(&dialogs);
    form.resize(1280, 800);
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

    // The idle window over the same stretch the poll will take.
    const int stretchMs = readings * periodMs;
    QElapsedTimer clock;
    clock.start();
    double cpu = processCpuMs();
    idleFor(stretchMs);
    const double idleCpu = processCpuMs() - cpu;
    const double idleWall = double(clock.elapsed());

    int made = 0;
    QEventLoop loop;
    // Connected after the page's own slot: runs once the tick's reading is over.
    QObject::connect(timer3, &QTimer::timeout, &loop, [&] {
        if (page.CyclicPollActive() && ++made >= readings)
            loop.quit();
    });
    clock.restart();
    cpu = processCpuMs();
    page.ui().Button4->click();
    loop.exec();
    const double pollCpu = processCpuMs() - cpu;
    const double pollWall = double(clock.elapsed());
    page.ui().Button5->click();

    const double windowPerReading = (pollCpu - idleCpu * pollWall / idleWall) / made;
    const double ratio = windowPerReading / kvectlPerReading;
    std::printf("one cyclic reading of 11 registers from kvesim (paced, 115200 baud), every %d ms, %d readings\n",
                periodMs, readings);
    std::printf("  kvectl measure --watch: %.3f ms CPU a reading (%d readings %.1f ms, one reading %.1f ms)\n",
                kvectlPerReading, readings + 1, kvectlMany, kvectlOne);
    std::printf("  window, trend and traffic monitor shown: %.3f ms CPU a reading (poll %.1f ms over %.1f s, idle %.1f "
                "ms over %.1f s)\n",
                windowPerReading, pollCpu, pollWall / 1000, idleCpu, idleWall / 1000);
    std::printf("  window/kvectl %.2f (goal: at most 3): %s\n", ratio, ratio <= 3 ? "met" : "MISSED");
    form.ShutDown();
    return ratio <= 3 ? 0 : 2;
}
