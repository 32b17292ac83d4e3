// SPDX-License-Identifier: MIT
// What the line poll costs. One cycle over eight devices on kvesim paced at
// the baud rate, with no reply delay, against the sum of its reads' wire
// floors (request and answer bytes at the rate; goal: at most 1.15 times),
// at 19200 and at 115200. Then the trend: one cycle added and eight series
// of ten minutes repainted (goal: under 5 ms), beside the measured value
// page's one-series trend of ten minutes in the same run. Last, a day of
// cycles at one a second fed straight to the trend and the log, and the
// memory that costs.
#include "support/kvesim_process.h"
#include "support/process_figures.h"
#include "support/scripted_dialogs.h"
#include "support/working_folder.h"

#include "link/exchange_log.h"
#include "link/link_codes.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/posix_serial_port.h"
#include "pages/line_trend_chart.h"
#include "pages/trend_chart.h"
#include "view/line_log.h"
#include "view/line_poll.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

class InstantWaiter final : public kve::Waiter
{
public:
    void PumpWait(kve::WaitChannel, uint16_t) override {}
};

class SamePort final : public kve::LinkControl
{
public:
    bool ReopenPort(bool) override { return true; }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using kve::bench::residentKb;

// Median milliseconds of one cycle over eight devices at the rate.
void cycleAgainstWire(uint16_t baudIndex)
{
    const std::string rate = kve::BaudRateText(baudIndex);
    std::vector<std::string> devices;
    for (int a = 1; a <= 8; ++a)
        devices.push_back("address=" + std::to_string(a) + ",baud=" + rate + ",parity=none");
    kve::test::KvesimProcess sim(KVESIM_PATH, kve::test::pacedDevices(devices));
    if (!sim.ready()) {
        std::printf("kvesim did not start\n");
        return;
    }
    kve::LinkSettings settings;
    settings.baudIndex = baudIndex;
    kve::PosixSerialPort port;
    if (!kve::openPortPath(port, sim.pty(), settings.baudIndex, settings.dataBits, settings.parity, settings.timeOut,
                           nullptr)) {
        std::printf("port did not open\n");
        return;
    }
    InstantWaiter waiter;
    kve::ExchangeLog log;
    kve::ModbusMaster master(port, settings, waiter, log);
    SamePort samePort;
    kve::LinePoll poll(master, waiter, settings, samePort);
    std::vector<kve::LineDevice> line;
    for (uint16_t a = 1; a <= 8; ++a)
        line.push_back({a, 0, 0});
    poll.setDevices(line);
    poll.RunCycle(); // serial numbers and texts, once

    std::vector<double> ms;
    int failed = 0;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer clock;
        clock.start();
        for (const kve::LineReading& r : poll.RunCycle())
            failed += r.good ? 0 : 1;
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // Request 8 bytes, answer 5 + 2 x 11: ten bits each without parity. On
    // the pty only kvesim's answers are paced; the requests cross at once, so
    // the floor this rig can show is the answers' bytes.
    const double charMs = 10 * 1000.0 / double(kve::baudRateOfIndex(baudIndex));
    const double answersMs = 8 * 27 * charMs;
    const double wireMs = 8 * (8 + 27) * charMs;
    std::printf("  %6s baud: cycle median %7.2f ms; answers' bytes %7.2f ms, ratio %.3f (goal <= 1.15); "
                "with the requests' bytes %7.2f ms, ratio %.3f; failed reads %d\n",
                rate.c_str(), median(ms), answersMs, median(ms) / answersMs, wireMs, median(ms) / wireMs, failed);
}

std::vector<kve::LineReading> cycleAt(qint64 time, int n)
{
    std::vector<kve::LineReading> readings(8);
    for (size_t d = 0; d < readings.size(); ++d) {
        kve::LineReading& r = readings[d];
        r.time = time;
        r.good = true;
        r.record.PIZMF.value = float(100.0 * double(d + 1) + 5.0 * std::sin(double(n) / 40.0 + double(d)));
        r.record.relativeValue = uint16_t(20000 + 1000 * d + (n % 300));
        r.record.STATP = 0x0200;
        r.record.TIZMF.value = 21.5f;
    }
    return readings;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    std::printf("line poll, one cycle over 8 devices (kvesim paced at the rate, no reply delay):\n");
    cycleAgainstWire(kve::kBaudIndex19200);
    cycleAgainstWire(kve::kBaudIndex115200);

    kve::test::ScriptedDialogs dialogs;
    std::vector<kve::LineDevice> devices;
    for (uint16_t a = 1; a <= 8; ++a)
        devices.push_back({a, 0, 0});
    const qint64 start = 1'700'000'000'000;

    // The reference: the measured value page's trend, ten minutes of one
    // reading a second, one reading added and repainted.
    kve::TrendChart reference(dialogs, nullptr);
    reference.resize(1260, 300);
    reference.show();
    QChartView* referenceView = reference.findChild<QChartView*>(QStringLiteral("TrendView"));
    std::vector<double> referenceMs;
    for (int i = 0; i < 800; ++i) {
        QElapsedTimer clock;
        clock.start();
        reference.addReading({start + i * 1000, 100.0f + float(i % 7), false, QStringLiteral("кПа"), {}},
                             kve::TrendLimits{0.0, 250.0});
        referenceView->grab();
        if (i >= 600)
            referenceMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    kve::LineTrendChart chart(dialogs, nullptr);
    chart.resize(1260, 300);
    chart.show();
    chart.setDevices(devices);
    QApplication::processEvents();
    QChartView* view = chart.findChild<QChartView*>(QStringLiteral("LineTrendView"));
    std::vector<double> lineMs;
    std::vector<double> redrawMs;
    for (int i = 0; i < 800; ++i) {
        QElapsedTimer clock;
        clock.start();
        chart.addCycle(cycleAt(start + i * 1000, i));
        chart.redraw();
        const double drawnMs = double(clock.nsecsElapsed()) / 1e6;
        view->grab();
        if (i >= 600) {
            lineMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            redrawMs.push_back(drawnMs);
        }
    }
    std::printf("trend, one cycle added and repainted, ten minutes shown (1260x300, offscreen):\n");
    std::printf("  8 series: median %6.2f ms, worst %6.2f ms (goal: under 5 ms)\n", median(lineMs),
                *std::max_element(lineMs.begin(), lineMs.end()));
    std::printf("  of which the series and axes given their points: median %6.2f ms\n", median(redrawMs));
    std::printf("  reference, the measured value page's 1 series: median %6.2f ms\n", median(referenceMs));

    // A day at one cycle a second, straight into the trend and the log.
    kve::test::WorkingFolder folder;
    kve::LineLog log(folder.path());
    const long before = residentKb();
    QElapsedTimer clock;
    clock.start();
    const int day = 24 * 60 * 60;
    for (int i = 800; i < 800 + day; ++i) {
        const std::vector<kve::LineReading> readings = cycleAt(start + qint64(i) * 1000, i);
        chart.addCycle(readings);
        log.write(devices, start + qint64(i) * 1000, readings);
    }
    chart.redraw();
    const double fedSeconds = double(clock.nsecsElapsed()) / 1e9;
    size_t buckets = 0;
    for (const kve::DeviceTrend& t : chart.trends())
        buckets += t.value.buckets().size() + t.percent.buckets().size();
    std::printf("a day of cycles (%d x 8 readings) fed in %.1f s:\n", day, fedSeconds);
    std::printf("  trend holds %zu buckets (%zu KiB), at most %zu per series; resident memory %ld KiB -> %ld KiB\n",
                buckets, buckets * sizeof(kve::TrendBucket) / 1024, kve::DecimatingSeries::kMostBuckets, before,
                residentKb());
    std::printf("  log files: last %s, %lld KiB\n", qPrintable(QFileInfo(log.fileName()).fileName()),
                QFileInfo(log.fileName()).size() / 1024);
    return 0;
}
