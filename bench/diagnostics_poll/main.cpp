// SPDX-License-Identifier: MIT
// How responsive the window stays while the diagnostics pages poll kvesim: a
// 5 ms precise timer runs through the whole window's event loop, first with
// no poll (the reference), then for a stretch with the ADC codes polled once a
// period, then with the processing values. Prints the longest gap between the
// timer's ticks in each stretch, its ratio to the reference, and how far the
// polled values moved. Goal: no gap above 16 ms (one frame at 60 Hz).
#include "app/form1.h"
#include "pages/adc_debug_page.h"
#include "pages/processing_debug_page.h"
#include "support/kvesim_process.h"
#include "support/scripted_dialogs.h"
#include "ui_adc_debug_page.h"
#include "ui_form1.h"
#include "ui_processing_debug_page.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

QElapsedTimer g_clock;

// When a poll's tick runs: from the timer event reaching its timer until the
// page's handler returns (the probe's slot is connected after the page's).
class TickProbe final : public QObject
{
public:
    explicit TickProbe(QTimer* timer)
    {
        if (!timer)
            return;
        timer->installEventFilter(this);
        QObject::connect(timer, &QTimer::timeout, this, [this] {
            if (!spans.empty())
                spans.back().second = g_clock.nsecsElapsed();
        });
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            spans.push_back({g_clock.nsecsElapsed(), -1});
        return false;
    }
    bool overlaps(qint64 from, qint64 to) const
    {
        for (const auto& [start, end] : spans)
            if (start < to && (end < 0 || end > from))
                return true;
        return false;
    }
    std::vector<std::pair<qint64, qint64>> spans;
};

struct Stretch
{
    double longestMs = 0.0;
    double longestInTickMs = 0.0; // of the gaps that overlap a poll tick
    double longestTickMs = 0.0;   // the longest poll tick itself, read and waits included
    double p99Ms = 0.0;
    long ticks = 0;
    int distinct = 0; // distinct texts of the watched panel
};

// Runs the event loop for seconds with a 5 ms timer, sampling watched at
// every tick.
Stretch run(double seconds, const std::function<QString()>& watched, QTimer* pollTimer)
{
    TickProbe probe(pollTimer);
    std::vector<std::pair<qint64, qint64>> gaps; // from, to
    qint64 last = -1;
    QSet<QString> seen;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = g_clock.nsecsElapsed();
        if (last >= 0)
            gaps.push_back({last, now});
        last = now;
        if (watched)
            seen << watched();
    });
    tick.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    tick.stop();

    Stretch s;
    s.ticks = long(gaps.size());
    std::vector<qint64> lengths;
    for (const auto& [from, to] : gaps) {
        lengths.push_back(to - from);
        if (probe.overlaps(from, to))
            s.longestInTickMs = std::max(s.longestInTickMs, double(to - from) / 1e6);
    }
    for (const auto& [start, end] : probe.spans)
        if (end >= 0)
            s.longestTickMs = std::max(s.longestTickMs, double(end - start) / 1e6);
    if (std::getenv("KVE_BENCH_DETAIL")) {
        for (const auto& [from, to] : gaps)
            if (to - from > 20000000) {
                qint64 offset = -1;
                for (const auto& [start, end] : probe.spans)
                    if (start < to && (end < 0 || end > from))
                        offset = from - start;
                std::printf("    gap %.1f ms at %.3f s, %.1f ms into a tick\n", double(to - from) / 1e6,
                            double(from) / 1e9, double(offset) / 1e6);
            }
    }
    if (!lengths.empty()) {
        std::sort(lengths.begin(), lengths.end());
        s.longestMs = double(lengths.back()) / 1e6;
        s.p99Ms = double(lengths[lengths.size() * 99 / 100]) / 1e6;
    }
    s.distinct = int(seen.size());
    return s;
}

void print(const char* what, const Stretch& s, const Stretch& reference, int reads)
{
    std::printf("%-26s ticks %5ld  longest gap %6.2f ms (ratio to idle %4.2f), during a poll tick %6.2f ms, "
                "p99 %5.2f ms; reads %2d, longest tick %6.1f ms, distinct values %2d\n",
                what, s.ticks, s.longestMs, reference.longestMs > 0 ? s.longestMs / reference.longestMs : 0.0,
                s.longestInTickMs, s.p99Ms, reads, s.longestTickMs, s.distinct);
}

int readsSoFar(kve::test::KvesimProcess& sim)
{
    const std::string stats = sim.control("stats");
    const size_t at = stats.find("read=");
    return at == std::string::npos ? -1 : std::atoi(stats.c_str() + at + 5);
}

int logLines(const char* name)
{
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("\r\n")) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    g_clock.start();
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    QTemporaryDir work;
    QDir::setCurrent(work.path());

    kve::test::KvesimProcess sim(KVESIM_PATH);
    if (!sim.ready()) {
        std::fprintf(stderr, "kvesim did not start\n");
        return 1;
    }
    QFile map(QStringLiteral("ports.dat"));
    if (!map.open(QIODevice::WriteOnly))
        return 1;
    map.write("[PORTS]\r\nCOM1=" + QByteArray::fromStdString(sim.pty()) + "\r\n");
    map.close();
    sim.control("pressure sine 150 80 3");

    kve::test::ScriptedDialogs dialogs;
    kve::TForm1 form(&dialogs);
    form.resize(1280, 800);
    form.show();
    form.Timer10Timer();
    QTabWidget& pages = *form.ui().PageControl1;
    Ui::AdcDebugPage& adc = form.pages().find<kve::AdcDebugPage>()->ui();
    Ui::ProcessingDebugPage& processing = form.pages().find<kve::ProcessingDebugPage>()->ui();

    std::printf("the window against kvesim at 19200 baud, polls once a second, %.0f s a stretch\n", seconds);
    pages.setCurrentIndex(kve::kPageAdcDebug);
    const Stretch idle = run(seconds, {}, nullptr);
    print("idle (reference)", idle, idle, 0);

    int before = readsSoFar(sim);
    adc.Button36->click();
    const Stretch adcPoll = run(
        seconds, [&] { return adc.Panel13->text(); },
        form.pages().find<kve::AdcDebugPage>()->findChild<QTimer*>(QStringLiteral("Timer5")));
    adc.Button37->click();
    print("ADC codes polled", adcPoll, idle, readsSoFar(sim) - before);
    std::printf("  A1 minimum %s, maximum %s, spread %s; log lines %d\n", qPrintable(adc.Panel15->text()),
                qPrintable(adc.Panel16->text()), qPrintable(adc.Panel17->text()), logLines("adc.txt"));

    pages.setCurrentIndex(kve::kPageProcessingDebug);
    before = readsSoFar(sim);
    processing.Button39->click();
    const Stretch processingPoll = run(
        seconds, [&] { return processing.Panel28->text(); },
        form.pages().find<kve::ProcessingDebugPage>()->findChild<QTimer*>(QStringLiteral("Timer6")));
    processing.Button40->click();
    print("processing values polled", processingPoll, idle, readsSoFar(sim) - before);
    std::printf("  log lines %d\n", logLines("all_izm.txt"));

    form.ShutDown();
    std::printf("boxes shown: %d\n", int(dialogs.shown.size()));
    return 0;
}
