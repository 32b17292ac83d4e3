// SPDX-License-Identifier: MIT
#pragma once

#include "view/trend.h"

#include <QElapsedTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QChart;
class QChartView;
class QTimer;
class QDateTimeAxis;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QValueAxis;

namespace kve {

class Dialogs;

// The trend of the readings on the measured value page, cyclic and single:
// the last ten minutes with their unit, the range limits as lines, readings
// with a measurement error marked; pause, clear, "Весь диапазон" and
// "Сохранить CSV…". The value axis spans the readings drawn, or with
// "Весь диапазон" pressed the range limits too, its ticks on round numbers.
// A read that brought no reading breaks the line, and a reading in another
// unit starts the drawing afresh (the CSV keeps every reading with its own
// unit). A reading is drawn with the next drawing of the plot, at most
// twice a second, so a fast poll does not lay the line out at every reading.
class TrendChart final : public QWidget
{
    Q_OBJECT
public:
    TrendChart(Dialogs& dialogs, QWidget* parent);

    // A reading of the poll, in its own unit; limits in the same unit when
    // the range is known.
    void addReading(const TrendPoint& point, std::optional<TrendLimits> limits);
    // A poll that brought no reading, and why.
    void addGap(qint64 time, const QString& failure);

    void clear();
    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    // The value axis over the range limits as well as the readings.
    void setFullRange(bool full);
    bool fullRange() const { return m_fullRange; }
    // The readings as CSV through the save dialog; a failed write is reported.
    void saveCsv();

    const TrendHistory& history() const { return m_history; }
    // The unbroken runs of readings drawn, oldest first, and the value axis,
    // both caught up with the readings taken.
    const std::vector<QLineSeries*>& runs()
    {
        flush();
        return m_runs;
    }
    const QValueAxis& valueAxis()
    {
        flush();
        return *m_axis;
    }
    QString unit() const { return m_unit; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintInPalette();
    void add(const TrendPoint& point);
    QLineSeries* newRun();
    void flush();
    void scheduleDraw();
    void dropRuns();
    void forgetBefore(qint64 from);
    void showLimits(std::optional<TrendLimits> limits, qint64 from, qint64 to);
    void fitAxes();
    void sceneChanged();

    Dialogs& m_dialogs;
    TrendHistory m_history;
    bool m_paused = false;
    bool m_fullRange = false;
    // The unit drawn and when its drawing began; the history may still hold
    // readings in another unit from before.
    QString m_unit;
    qint64 m_unitSince = 0;
    // The next reading begins a new run: after a gap, or with a new unit.
    bool m_broken = true;
    QChart* m_chart;
    QChartView* m_view;
    QLineSeries* m_legend;
    std::vector<QLineSeries*> m_runs;
    // Each run's points as the readings left them; its series takes them
    // when the plot is next drawn (see flush()).
    struct RunPoints
    {
        QList<QPointF> points;
        bool changed = false;
    };
    std::vector<RunPoints> m_runPoints;
    // The limit lines and the axes wait for the drawing too.
    qint64 m_limitsFrom = 0;
    qint64 m_limitsTo = 0;
    bool m_limitsStale = false;
    bool m_axesStale = false;
    QScatterSeries* m_errors;
    QLineSeries* m_lower;
    QLineSeries* m_upper;
    QDateTimeAxis* m_time;
    QValueAxis* m_axis;
    std::optional<TrendLimits> m_limits;
    // Redraws of the plot: see sceneChanged().
    QTimer* m_redraw;
    QElapsedTimer m_lastDrawn;
    bool m_drawPending = false; // asked of the view, not yet painted
};

} // namespace kve
