// SPDX-License-Identifier: MIT
#pragma once

#include "view/line_poll.h"
#include "view/line_trend.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateTimeAxis;
class QLineSeries;
class QPushButton;
class QTableWidget;
class QValueAxis;

namespace kve {

class Dialogs;

// The line poll's trend: one line per device, in its own unit or in percent
// of its range, over the last ten minutes to a day; two markers (left click
// and right click on the chart) with each device's minimum, maximum, mean
// and standard deviation between them; pause, clear, and the span between
// the markers (or the span shown) saved as CSV or the chart as PNG. Drawing
// asks the store for about two points per pixel, so a day of readings
// repaints as fast as ten minutes.
class LineTrendChart final : public QWidget
{
    Q_OBJECT
public:
    LineTrendChart(Dialogs& dialogs, QWidget* parent);

    // The devices in the table's order; a device kept keeps its readings.
    void setDevices(const std::vector<LineDevice>& devices);
    // One cycle's readings, in the devices' order; a read that brought
    // nothing adds nothing.
    void addCycle(const std::vector<LineReading>& readings);
    void setShown(size_t device, bool shown);

    void clear();
    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    void setInPercent(bool inPercent);
    // The span shown, ending at the newest reading.
    void setSpanMs(qint64 span);
    qint64 spanMs() const { return m_spanMs; }
    // Marker 0 or 1 at a time; the statistics follow.
    void setMarker(int which, qint64 time);
    std::optional<qint64> marker(int which) const { return m_markers[size_t(which)]; }
    // The statistics of a device between the markers; nothing while a marker is unset.
    std::optional<TrendStatistics> statistics(size_t device) const;

    void saveCsv();
    void savePng();
    // Draws everything again (the poll calls it once per cycle).
    void redraw();

    const std::vector<DeviceTrend>& trends() const { return m_trends; }
    const std::vector<QLineSeries*>& lines() const { return m_lines; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::pair<qint64, qint64> exportSpan() const;
    void showStatistics();
    qint64 newest() const;

    Dialogs& m_dialogs;
    std::vector<DeviceTrend> m_trends;
    std::vector<LineDevice> m_devices;
    std::vector<QLineSeries*> m_lines;
    std::array<std::optional<qint64>, 2> m_markers;
    std::array<QLineSeries*, 2> m_markerLines{};
    bool m_paused = false;
    bool m_inPercent = false;
    qint64 m_spanMs = 10 * 60 * 1000;
    qint64 m_newest = 0;
    QChart* m_chart;
    QChartView* m_view;
    QDateTimeAxis* m_time;
    QValueAxis* m_axis;
    QTableWidget* m_stats;
    QComboBox* m_span;
};

} // namespace kve
