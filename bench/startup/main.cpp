// How long the window takes to its first frame, against a Qt hello-world (one
// label in a window) built with the same Qt, measured side by side: each is
// started as a fresh process, alternately, and timed from the start of the
// process until its window has painted once. Goal: the window within 2x the
// hello-world (median of the runs).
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

int child(int argc, char** argv, bool window)
{
    QApplication app(argc, argv);
    FirstFrame frame;
    if (window) {
        QTemporaryDir work;
        QDir::setCurrent(work.path());
        kve::TForm1 form(nullptr, nullptr, {}, kve::TForm1::StartMode::AfterFirstFrame);
        form.installEventFilter(&frame);
        form.show();
        // The pages are built behind the splash once the first frame is out;
        // the time until then is printed as well, for the record.
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, [&] {
            if (!form.pages().list.empty()) {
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
    if (argc == 2 && std::strcmp(argv[1], "--window") == 0)
        return child(argc, argv, true);
    if (argc == 2 && std::strcmp(argv[1], "--hello") == 0)
        return child(argc, argv, false);

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const int runs = 15;
    std::vector<double> hello, window, ready;
    for (int i = 0; i < runs; ++i) {
        for (const bool isWindow : {false, true}) {
            QProcess process;
            process.setProcessEnvironment(env);
            QElapsedTimer clock;
            clock.start();
            process.start(self, {isWindow ? QStringLiteral("--window") : QStringLiteral("--hello")});
            if (!process.waitForReadyRead(60000) || !process.readAllStandardOutput().startsWith("frame")) {
                std::fprintf(stderr, "bench_startup: the %s did not reach its first frame\n",
                             isWindow ? "window" : "hello-world");
                return 1;
            }
            (isWindow ? window : hello).push_back(double(clock.nsecsElapsed()) / 1e6);
            if (isWindow) {
                while (!process.canReadLine() && process.waitForReadyRead(60000)) {
                }
                ready.push_back(double(clock.nsecsElapsed()) / 1e6);
            }
            process.waitForFinished(60000);
        }
    }
    const double h = median(hello);
    const double w = median(window);
    std::printf("first frame, median of %d runs each, process start to first paint:\n", runs);
    std::printf("  Qt hello-world %8.1f ms\n", h);
    std::printf("  kveconf window %8.1f ms\n", w);
    std::printf("  ratio          %8.2f  (goal: at most 2.00)\n", w / h);
    std::printf("  every page built and shown behind the splash: %.1f ms (%.2f x the hello-world)\n", median(ready),
                median(ready) / h);
    return 0;
}
