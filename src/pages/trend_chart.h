#pragma once

#include "view/trend.h"

#include <QWidget>

#include <optional>

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QValueAxis;

namespace kve {

class Dialogs;

// The trend of the cyclic readings on the measured value page: the last ten
// minutes with their unit, the range limits as lines, readings with a
// measurement error marked; pause, clear and "Сохранить CSV…". Adding a
// reading costs the poll only the drawing of the new point.
class TrendChart final : public QWidget
{
    Q_OBJECT
public:
    TrendChart(Dialogs& dialogs, QWidget* parent);

    // A reading of the poll, in the unit of unitText; limits in the same unit
    // when the range is known.
    void addReading(const TrendPoint& point, const QString& unitText, std::optional<TrendLimits> limits);

    void clear();
    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    // The readings as CSV through the save dialog; a failed write is reported.
    void saveCsv();

    const TrendHistory& history() const { return m_history; }

private:
    void showLimits(std::optional<TrendLimits> limits, qint64 from, qint64 to);
    void fitAxes();

    Dialogs& m_dialogs;
    TrendHistory m_history;
    bool m_paused = false;
    QString m_unit;
    QChart* m_chart;
    QChartView* m_view;
    QLineSeries* m_values;
    QScatterSeries* m_errors;
    QLineSeries* m_lower;
    QLineSeries* m_upper;
    QDateTimeAxis* m_time;
    QValueAxis* m_axis;
    std::optional<TrendLimits> m_limits;
};

} // namespace kve
