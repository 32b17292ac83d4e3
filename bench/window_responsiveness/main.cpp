// How responsive the window stays while a transaction waits for a device that
// never answers: a 5 ms precise timer runs during a read with the default
// time-outs (two attempts and the pause between them), and the longest gap
// between its ticks is printed. Goal: under 16 ms.
#include "app/form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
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

    uint16_t values[11] = {};
    uint16_t exception = 0;
    QElapsedTimer readTime;
    readTime.start();
    const kve::ExchangeStatus status = form.transport().ReadRegisters(256, 11, values, exception);
    const double readMs = double(readTime.nsecsElapsed()) / 1e6;
    tick.stop();
    form.ShutDown();

    std::printf("silent read of 11 registers at 19200 baud, default time-outs\n");
    std::printf("  status            0x%04X\n", unsigned(status));
    std::printf("  read took         %.1f ms\n", readMs);
    std::printf("  timer ticks       %lld (every 5 ms)\n", static_cast<long long>(ticks));
    std::printf("  longest tick gap  %.2f ms (goal: under 16 ms)\n", double(longest) / 1e6);
    ::close(master);
    return 0;
}
