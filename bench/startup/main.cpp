// SPDX-License-Identifier: MIT
// How long the window takes to start, against a Qt hello-world (one label in a
// window) built with the same Qt, measured side by side: each is started as a
// fresh process, alternately, and timed from the start of the process until
// its window has painted once. The window is timed on to the true end of its
// start-up: the settings files read, the hints and lists filled, the port
// opened and the splash's timer started. Goals (medians of the runs): the
// first frame within 2x the hello-world's, the end of start-up within 2.5x.
#include "app/form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Tells the parent once the watched window has painted, then ends the
// process at once: tearing the window down is not part of its start.
class FirstFrame final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QMetaObject::invokeMethod(
                qApp,
                [this] {
                    std::fputs("frame\n", stdout);
                    std::fflush(stdout);
                    if (onFrame)
                        onFrame();
                    else
                        std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

    std::function<void()> onFrame;

private:
    bool m_seen = false;
};

// folder: where the window starts, its files there from an earlier start; an
// empty folder of its own when none is given.
int child(int argc, char** argv, bool window, const char* folder)
{
    QApplication app(argc, argv);
    FirstFrame frame;
    if (window) {
        QTemporaryDir work;
        QDir::setCurrent(folder ? QString::fromLocal8Bit(folder) : work.path());
        kve::TForm1 form(nullptr, nullptr, {}, kve::TForm1::StartMode::AfterFirstFrame);
        form.installEventFilter(&frame);
        form.show();
        // The rest of the start-up runs behind the splash once the first frame
        // is out; it has ended when the splash's timer runs (the start-up
        // pumps events on its way, so a page list alone says nothing).
        auto* splashTimer = form.findChild<QTimer*>(QStringLiteral("Timer10"));
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, [&] {
            if (splashTimer->isActive()) {
                std::fputs("ready\n", stdout);
                std::fflush(stdout);
                work.remove(); // _Exit runs no destructor
                std::_Exit(0);
            }
        });
        frame.onFrame = [&] { ready.start(1); };
        return QApplication::exec();
    }
    QLabel hello(QStringLiteral("Привет"));
    hello.installEventFilter(&frame);
    frame.onFrame = nullptr;
    hello.show();
    return QApplication::exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--window") == 0)
        return child(argc, argv, true, argc == 3 ? argv[2] : nullptr);
    if (argc == 2 && std::strcmp(argv[1], "--hello") == 0)
        return child(argc, argv, false, nullptr);

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The usual start finds the files an earlier one made; the first start in
    // an empty folder makes every one of them, key by key.
    QTemporaryDir usual;
    {
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(self, {QStringLiteral("--window"), usual.path()});
        first.waitForFinished(60000);
    }
    const int runs = 15;
    std::vector<double> hello, window, ready, usualWindow, usualReady;
    enum class Run
    {
        Hello,
        FirstStart,
        UsualStart
    };
    for (int i = 0; i < runs; ++i) {
        for (const Run run : {Run::Hello, Run::FirstStart, Run::UsualStart}) {
            const bool isWindow = run != Run::Hello;
            QStringList arguments{isWindow ? QStringLiteral("--window") : QStringLiteral("--hello")};
            if (run == Run::UsualStart)
                arguments << usual.path();
            QProcess process;
            process.setProcessEnvironment(env);
            QElapsedTimer clock;
            clock.start();
            process.start(self, arguments);
            if (!process.waitForReadyRead(60000) || !process.readAllStandardOutput().startsWith("frame")) {
                std::fprintf(stderr, "bench_startup: the %s did not reach its first frame\n",
                             isWindow ? "window" : "hello-world");
                return 1;
            }
            (run == Run::Hello        ? hello
             : run == Run::FirstStart ? window
                                      : usualWindow)
                .push_back(double(clock.nsecsElapsed()) / 1e6);
            if (isWindow) {
                while (!process.canReadLine() && process.waitForReadyRead(60000)) {
                }
                (run == Run::FirstStart ? ready : usualReady).push_back(double(clock.nsecsElapsed()) / 1e6);
            }
            process.waitForFinished(60000);
        }
    }
    const double h = median(hello);
    const double w = median(window);
    const double r = median(ready);
    const double uw = median(usualWindow);
    const double ur = median(usualReady);
    std::printf("start-up, median of %d runs each, from the start of the process:\n", runs);
    std::printf("  Qt hello-world, first frame                %8.1f ms\n", h);
    std::printf("  kveconf, files present: first frame        %8.1f ms  ratio %5.2f  (goal: at most 2.00)\n", uw,
                uw / h);
    std::printf("  kveconf, files present: start-up end       %8.1f ms  ratio %5.2f  (goal: at most 2.50)\n", ur,
                ur / h);
    std::printf("  kveconf, empty folder: first frame         %8.1f ms  ratio %5.2f\n", w, w / h);
    std::printf("  kveconf, empty folder (every file made):   %8.1f ms  ratio %5.2f\n", r, r / h);
    return 0;
}
