// SPDX-License-Identifier: MIT
#include "pages/trend_chart.h"

#include "files/whole_file.h"
#include "pages/chart_colours.h"
#include "pages/colours.h"
#include "view/dialogs.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <utility>

namespace kve {

namespace {

// A reading in error is marked red on any background.
const QColor kErrorColour(230, 0, 0);

} // namespace

TrendChart::TrendChart(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_chart(new QChart), m_legend(new QLineSeries(this)),
      m_errors(new QScatterSeries(this)), m_lower(new QLineSeries(this)), m_upper(new QLineSeries(this)),
      m_time(new QDateTimeAxis(this)), m_axis(new QValueAxis(this))
{
    setObjectName(QStringLiteral("TrendChart"));
    // The runs of readings have no legend entries of their own; this empty
    // series names them all.
    m_legend->setName(tr("Измеренное значение"));
    m_errors->setName(tr("Ошибка измерения"));
    m_errors->setMarkerSize(7);
    m_lower->setName(tr("Пределы диапазона"));

    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_time->setFormat(QStringLiteral("HH:mm:ss"));
    m_time->setTitleText(tr("Время"));
    m_chart->addAxis(m_time, Qt::AlignBottom);
    // Ticks at round values, not at fifths of whatever span the readings have.
    m_axis->setTickType(QValueAxis::TicksDynamic);
    m_chart->addAxis(m_axis, Qt::AlignLeft);
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{m_lower, m_upper, m_legend, m_errors}) {
        m_chart->addSeries(series);
        series->attachAxis(m_time);
        series->attachAxis(m_axis);
    }
    // One legend entry for both limit lines.
    m_chart->legend()->markers(m_upper).front()->setVisible(false);
    // Drawing with OpenGL is not wanted on a service laptop; a raster view
    // repaints a ten-minute trend in well under a frame.
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("TrendView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(180);
    // A new reading redraws the whole plot, grid and labels included, and a
    // line series lays out all its points again for each one added or
    // dropped; together they cost a polled window more than anything else
    // it does. So the runs take their new points, and the plot is drawn, at
    // once after a pause and no more than twice a second while readings
    // keep coming. Exposure and resizing still draw it at once.
    m_view->setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    m_redraw = new QTimer(this);
    m_redraw->setSingleShot(true);
    connect(m_redraw, &QTimer::timeout, this, [this] {
        flush();
        m_lastDrawn.start();
        m_drawPending = true;
        m_view->viewport()->update();
    });
    connect(m_chart->scene(), &QGraphicsScene::changed, this, &TrendChart::sceneChanged);
    m_view->viewport()->installEventFilter(this);

    auto* pause = new QPushButton(tr("Пауза"), this);
    pause->setObjectName(QStringLiteral("TrendPause"));
    pause->setCheckable(true);
    auto* clearButton = new QPushButton(tr("Очистить"), this);
    clearButton->setObjectName(QStringLiteral("TrendClear"));
    auto* fullRange = new QPushButton(tr("Весь диапазон"), this);
    fullRange->setObjectName(QStringLiteral("TrendFullRange"));
    fullRange->setCheckable(true);
    auto* save = new QPushButton(tr("Сохранить CSV…"), this);
    save->setObjectName(QStringLiteral("TrendSave"));
    connect(pause, &QPushButton::toggled, this, &TrendChart::setPaused);
    connect(clearButton, &QPushButton::clicked, this, &TrendChart::clear);
    connect(fullRange, &QPushButton::toggled, this, &TrendChart::setFullRange);
    connect(save, &QPushButton::clicked, this, &TrendChart::saveCsv);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {pause, clearButton, fullRange, save})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    paintInPalette();
    fitAxes();
}

// The value line in the desktop's link colour, the limits in a faded text
// colour, all on the fields' background, each made to stand out from it.
void TrendChart::paintInPalette()
{
    const QPalette scheme = palette();
    paintChartInPalette(*m_chart, scheme);
    const QPen value(lineColourOn(scheme.color(QPalette::Link), scheme), 1.5);
    m_legend->setPen(value);
    for (QLineSeries* run : m_runs)
        run->setPen(value);
    m_errors->setColor(lineColourOn(kErrorColour, scheme));
    m_errors->setBorderColor(m_errors->color());
    const QColor limit = lineColourOn(colours::mix(scheme.color(QPalette::Text), scheme.color(QPalette::Base), 0.45),
                                      scheme);
    for (QLineSeries* limitLine : {m_lower, m_upper})
        limitLine->setPen(QPen(limit, 1, Qt::DashLine));
}

// A change the drawing already asked for will show: the view paints the
// scene as it is then.
void TrendChart::sceneChanged()
{
    if (!m_drawPending)
        scheduleDraw();
}

bool TrendChart::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == m_view->viewport())
        m_drawPending = false;
    return QWidget::eventFilter(watched, event);
}

void TrendChart::scheduleDraw()
{
    if (m_redraw->isActive())
        return;
    constexpr qint64 kRedrawMs = 500;
    const qint64 since = m_lastDrawn.isValid() ? m_lastDrawn.elapsed() : kRedrawMs;
    m_redraw->start(int(std::max<qint64>(0, kRedrawMs - since)));
}

void TrendChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintInPalette();
}

void TrendChart::addReading(const TrendPoint& point, std::optional<TrendLimits> limits)
{
    if (m_paused)
        return;
    // Readings of another unit are another quantity on another scale: the
    // drawing starts again rather than relabel the old points.
    if (point.unit != m_unit) {
        dropRuns();
        m_errors->clear();
        m_unit = point.unit;
        m_unitSince = point.time;
        m_axis->setTitleText(point.unit);
    }
    add(point);
    if (m_broken) {
        m_runs.push_back(newRun());
        m_runPoints.emplace_back();
        m_broken = false;
    }
    RunPoints& run = m_runPoints.back();
    run.points.append(QPointF(double(point.time), double(point.value)));
    run.changed = true;
    scheduleDraw();
    if (point.measurementError)
        m_errors->append(double(point.time), double(point.value));
    m_limits = limits;
    m_limitsFrom = std::max(m_history.points().front().time, m_unitSince);
    m_limitsTo = point.time;
    m_limitsStale = true;
    m_axesStale = true;
}

void TrendChart::addGap(qint64 time, const QString& failure)
{
    if (m_paused)
        return;
    TrendPoint gap;
    gap.time = time;
    gap.failure = failure;
    add(gap);
    m_broken = true;
    m_axesStale = true;
    scheduleDraw();
}

void TrendChart::add(const TrendPoint& point)
{
    m_history.add(point);
    forgetBefore(m_history.points().front().time);
}

QLineSeries* TrendChart::newRun()
{
    auto* run = new QLineSeries(this);
    run->setPen(m_legend->pen());
    m_chart->addSeries(run);
    run->attachAxis(m_time);
    run->attachAxis(m_axis);
    m_chart->legend()->markers(run).front()->setVisible(false);
    return run;
}

// The plot catches up with the readings taken since it was last drawn. Each
// changed run's series takes its points in one go, which lays the line out
// once; the limit lines and the axes follow. A reading between two failed
// polls has no line to be drawn on; it shows as a dot.
void TrendChart::flush()
{
    for (size_t i = 0; i < m_runPoints.size(); ++i) {
        RunPoints& run = m_runPoints[i];
        if (!run.changed)
            continue;
        run.changed = false;
        QLineSeries& series = *m_runs[i];
        series.replace(run.points);
        const bool lone = run.points.size() == 1;
        if (series.pointsVisible() != lone)
            series.setPointsVisible(lone);
    }
    if (m_limitsStale) {
        m_limitsStale = false;
        showLimits(m_limits, m_limitsFrom, m_limitsTo);
    }
    if (m_axesStale) {
        m_axesStale = false;
        fitAxes();
    }
}

void TrendChart::dropRuns()
{
    for (QLineSeries* run : m_runs) {
        m_chart->removeSeries(run);
        delete run;
    }
    m_runs.clear();
    m_runPoints.clear();
    m_broken = true;
}

// Points that left the window leave the drawing too.
void TrendChart::forgetBefore(qint64 from)
{
    while (!m_runs.empty()) {
        QList<QPointF>& points = m_runPoints.front().points;
        const auto kept = std::find_if(points.cbegin(), points.cend(),
                                       [from](const QPointF& p) { return p.x() >= double(from); });
        if (kept != points.cend()) {
            if (kept != points.cbegin()) {
                points.erase(points.cbegin(), kept);
                m_runPoints.front().changed = true;
            }
            break;
        }
        QLineSeries* run = m_runs.front();
        m_chart->removeSeries(run);
        delete run;
        m_runs.erase(m_runs.begin());
        m_runPoints.erase(m_runPoints.begin());
    }
    if (m_runs.empty())
        m_broken = true;
    while (m_errors->count() > 0 && m_errors->at(0).x() < double(from))
        m_errors->remove(0);
}

void TrendChart::showLimits(std::optional<TrendLimits> limits, qint64 from, qint64 to)
{
    for (auto [line, y] : {std::pair{m_lower, limits ? limits->lower : 0.0}, {m_upper, limits ? limits->upper : 0.0}}) {
        if (!limits) {
            if (line->count() > 0)
                line->clear();
            continue;
        }
        // Most readings only carry the lines' end on to the newest one.
        const QPointF start(double(from), y);
        const QPointF end(double(to), y);
        if (line->count() != 2 || line->at(0) != start)
            line->replace(QList<QPointF>{start, end});
        else if (line->at(1) != end)
            line->replace(1, end);
    }
}

// The time axis spans the reads held since the unit drawn began (at least a
// minute); the value axis the readings drawn, and with "Весь диапазон" the
// range limits too.
void TrendChart::fitAxes()
{
    const auto& points = m_history.points();
    const qint64 now = points.empty() ? QDateTime::currentMSecsSinceEpoch() : points.back().time;
    const qint64 first = points.empty() ? now : std::max(points.front().time, m_unitSince);
    // Each change of an axis lays the chart out again and remakes its labels,
    // which cost more than all else a reading does. So the time axis moves in
    // steps of a fifteenth of what it spans (a whole second at least): its
    // end runs up to a step ahead of the newest reading and its start up to a
    // step before the oldest, and a reading a quarter of a second changes it
    // once in sixteen readings or fewer, not every time.
    const qint64 step = std::max<qint64>(1000, (std::max<qint64>(now - first, 60000) / 15) / 1000 * 1000);
    const qint64 end = (now / step + 1) * step;
    const qint64 start = std::min(first / step * step, end - 60000);
    if (m_time->min().toMSecsSinceEpoch() != start || m_time->max().toMSecsSinceEpoch() != end)
        m_time->setRange(QDateTime::fromMSecsSinceEpoch(start), QDateTime::fromMSecsSinceEpoch(end));
    std::optional<std::pair<double, double>> shown;
    const auto take = [&shown](double v) {
        shown = shown ? std::pair{std::min(shown->first, v), std::max(shown->second, v)} : std::pair{v, v};
    };
    for (const RunPoints& run : m_runPoints)
        for (const QPointF& p : run.points)
            take(p.y());
    if (m_fullRange && m_limits) {
        take(m_limits->lower);
        take(m_limits->upper);
    }
    const TrendAxis axis = shown ? TrendAxisFor(shown->first, shown->second) : TrendAxisFor(0.0, 1.0);
    // The chart lays the axis out again after each call, making every tick
    // the range and the step ask for: a growing step goes before the range
    // and a shrinking one after it, so that no moment in between asks for
    // thousands of ticks (a range of 275 at a step of 0.02 is 13 750 of them,
    // and the window stops answering while they are made).
    if (axis.step > m_axis->tickInterval())
        m_axis->setTickInterval(axis.step);
    if (m_axis->min() != axis.low || m_axis->max() != axis.high)
        m_axis->setRange(axis.low, axis.high);
    if (m_axis->tickInterval() != axis.step)
        m_axis->setTickInterval(axis.step);
    if (m_axis->tickAnchor() != axis.firstTick)
        m_axis->setTickAnchor(axis.firstTick);
    const QString format = QStringLiteral("%.") + QString::number(axis.decimals) + u'f';
    if (m_axis->labelFormat() != format)
        m_axis->setLabelFormat(format);
}

void TrendChart::clear()
{
    m_history.clear();
    dropRuns();
    m_errors->clear();
    m_lower->clear();
    m_upper->clear();
    m_limitsStale = false;
    m_axesStale = false;
    fitAxes();
}

void TrendChart::setPaused(bool paused)
{
    m_paused = paused;
}

void TrendChart::setFullRange(bool full)
{
    m_fullRange = full;
    fitAxes();
}

void TrendChart::saveCsv()
{
    QString path = m_dialogs.saveFileName(tr("Сохранить тренд"), tr("CSV (*.csv);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo::exists(path))
        path += QStringLiteral(".csv");
    const QByteArray bytes = m_history.csv().toUtf8();
    if (const FileResult saved = SaveWholeFile(path, bytes); !saved)
        m_dialogs.error(saved.message);
}

} // namespace kve
