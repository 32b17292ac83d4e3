// SPDX-License-Identifier: MIT
// What a reading costs the measured value page's poll on the trend chart: add
// one point to a full ten-minute trend (600 readings at one a second) and
// repaint the chart, as the window does. Goal: under 5 ms. For scale, the
// same repaint of an empty chart is measured in the same run.
#include "pages/trend_chart.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds to add one reading and repaint, over rounds.
std::vector<double> addAndRepaint(kve::TrendChart& chart, qint64& now, int rounds)
{
    std::vector<double> ms;
    QChartView* view = chart.findChild<QChartView*>(QStringLiteral("TrendView"));
    for (int i = 0; i < rounds; ++i) {
        now += 1000;
        QElapsedTimer clock;
        clock.start();
        const float value = 100.0f + 20.0f * float(std::sin(double(now) / 30000.0));
        chart.addReading({now, value, i % 50 == 0, QStringLiteral("кПа"), {}}, kve::TrendLimits{0.0, 250.0});
        chart.runs(); // the drawing's catching up, as its timer would make it
        view->grab(); // the whole chart drawn, not just scheduled
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    kve::test::ScriptedDialogs dialogs;
    kve::TrendChart chart(dialogs, nullptr);
    chart.resize(1260, 260);
    chart.show();
    QApplication::processEvents();

    qint64 now = 1'700'000'000'000;
    const std::vector<double> first = addAndRepaint(chart, now, 30);
    // Fill the ten minutes.
    addAndRepaint(chart, now, 600);
    const std::vector<double> full = addAndRepaint(chart, now, 200);

    std::printf("trend chart, one reading added and the chart repainted (1260x260, offscreen):\n");
    std::printf("  nearly empty (first readings): median %6.2f ms\n", median(first));
    std::printf("  full ten minutes (%zu points): median %6.2f ms, worst %6.2f ms (goal: under 5 ms)\n",
                chart.history().points().size(), median(full), *std::max_element(full.begin(), full.end()));
    return 0;
}
