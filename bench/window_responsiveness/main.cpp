// SPDX-License-Identifier: MIT
// How responsive the window stays while a transaction waits for a device that
// never answers: a 5 ms precise timer runs during a read with the default
// time-outs (two attempts and the pause between them), and the longest gap
// between its ticks is printed; then the same for a write, and for an idle
// event loop as the reference. Goal: under 16 ms.
#include "app/form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir work;
    QDir::setCurrent(work.path());

    // A pty whose other end nobody reads: the silent device.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("pty");
        return 1;
    }
    QFile map(QStringLiteral("ports.dat"));
    if (!map.open(QIODevice::WriteOnly))
        return 1;
    map.write(QByteArray("[PORTS]\r\nCOM1=") + ptsname(master) + "\r\n");
    map.close();

    kve::TForm1 form;
    form.show();

    // The longest gap between the ticks of a 5 ms precise timer while `work`
    // runs inside the event loop's turn.
    struct Stall
    {
        double workMs;
        long long ticks;
        double longestGapMs;
    };
    const auto measure = [](const std::function<void()>& work) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0, ticks = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (ticks++ > 0)
                longest = qMax(longest, now - last);
            last = now;
        });
        tick.start();
        QElapsedTimer workTime;
        workTime.start();
        work();
        const double workMs = double(workTime.nsecsElapsed()) / 1e6;
        tick.stop();
        return Stall{workMs, static_cast<long long>(ticks), double(longest) / 1e6};
    };

    uint16_t values[11] = {};
    uint16_t exception = 0;
    kve::ExchangeStatus readStatus = 0;
    const Stall read = measure([&] { readStatus = form.transport().ReadRegisters(256, 11, values, exception); });
    kve::ExchangeStatus writeStatus = 0;
    const uint16_t written[3] = {3, 16, 32};
    const Stall write = measure(
        [&] { writeStatus = form.transport().WriteRegisters(1280, 3, written, exception, u"Запись"); });
    // The reference: the same timer in an idle event loop for as long.
    const Stall idle = measure([&] {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < qint64(write.workMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    form.ShutDown();

    std::printf("silent device at 19200 baud, default time-outs; a 5 ms precise timer runs meanwhile\n");
    std::printf("  %-22s %8s %10s %8s %18s\n", "", "status", "took ms", "ticks", "longest gap ms");
    std::printf("  %-22s 0x%04X %10.1f %8lld %18.2f\n", "read of 11 registers", unsigned(readStatus), read.workMs,
                read.ticks, read.longestGapMs);
    std::printf("  %-22s 0x%04X %10.1f %8lld %18.2f\n", "write of 3 registers", unsigned(writeStatus), write.workMs,
                write.ticks, write.longestGapMs);
    std::printf("  %-22s %6s %10.1f %8lld %18.2f\n", "idle event loop", "-", idle.workMs, idle.ticks,
                idle.longestGapMs);
    std::printf("  longest gap against the idle loop: read %.2fx, write %.2fx (goal: under 16 ms)\n",
                read.longestGapMs / idle.longestGapMs, write.longestGapMs / idle.longestGapMs);
    ::close(master);
    return 0;
}
