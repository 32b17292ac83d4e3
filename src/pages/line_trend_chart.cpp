// SPDX-License-Identifier: MIT
#include "pages/line_trend_chart.h"

#include "files/whole_file.h"
#include "pages/chart_colours.h"
#include "view/dialogs.h"
#include "view/trend.h"
#include "view/units.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace kve {

namespace {

// Told apart on a laptop screen and on a grey printout alike; on a dark
// theme each is lightened as far as it takes to stand out from the background.
const QColor kDeviceColours[] = {{0, 0, 160},   {200, 0, 0},   {0, 130, 0},     {160, 0, 160},
                                 {200, 120, 0}, {0, 140, 160}, {100, 100, 100}, {120, 60, 0}};

// Colours repeat every eight devices: device 9 takes colour 1 (9 % 8), the same as device 1.
// lineColourOn then adapts the colour to the palette.
QColor deviceColour(size_t i, const QPalette& palette)
{
    return lineColourOn(kDeviceColours[i % std::size(kDeviceColours)], palette);
}

// One entry of the span list: its label and its length in milliseconds.
struct SpanChoice
{
    const char* text;
    qint64 ms;
};
// The order here is the combo box's item order, so a combo index picks its length. For example,
// index 2 gives 3 600 000 ms.
constexpr SpanChoice kSpans[] = {
    {QT_TRANSLATE_NOOP("kve::LineTrendChart", "10 мин"), 10LL * 60 * 1000},
    {QT_TRANSLATE_NOOP("kve::LineTrendChart", "30 мин"), 30LL * 60 * 1000},
    {QT_TRANSLATE_NOOP("kve::LineTrendChart", "1 ч"), 60LL * 60 * 1000},
    {QT_TRANSLATE_NOOP("kve::LineTrendChart", "6 ч"), 6LL * 60 * 60 * 1000},
    {QT_TRANSLATE_NOOP("kve::LineTrendChart", "24 ч"), 24LL * 60 * 60 * 1000},
};

// Always four decimals: 12.5 becomes "12.5000".
QString number(double value)
{
    return QString::number(value, 'f', 4);
}

} // namespace

LineTrendChart::LineTrendChart(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_chart(new QChart), m_time(new QDateTimeAxis(this)),
      m_axis(new QValueAxis(this))
{
    setObjectName(QStringLiteral("LineTrendChart"));
    m_chart->legend()->setAlignment(Qt::AlignRight);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_time->setFormat(QStringLiteral("HH:mm:ss"));
    m_chart->addAxis(m_time, Qt::AlignBottom);
    m_axis->setTickType(QValueAxis::TicksDynamic);
    m_chart->addAxis(m_axis, Qt::AlignLeft);
    // Two marker lines: index 0 is dashed and set by a left click, index 1 is dash-dot and set by
    // a right click. Their legend entries are hidden, so only devices appear in the legend.
    for (size_t i = 0; i < m_markerLines.size(); ++i) {
        auto* line = new QLineSeries(this);
        line->setPen(QPen(palette().color(QPalette::Text), 1, i == 0 ? Qt::DashLine : Qt::DashDotLine));
        m_chart->addSeries(line);
        line->attachAxis(m_time);
        line->attachAxis(m_axis);
        m_chart->legend()->markers(line).front()->setVisible(false);
        m_markerLines[i] = line;
    }
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("LineTrendView"));
    // Eight lines of a thousand points each: drawn without antialiasing they
    // repaint within a poll's few milliseconds, with it they take several times that.
    m_view->setRenderHint(QPainter::Antialiasing, false);
    m_view->setMinimumHeight(200);
    // Mouse presses on the viewport go to eventFilter, which places the markers.
    m_view->viewport()->installEventFilter(this);

    auto* pause = new QPushButton(tr("Пауза"), this);
    pause->setObjectName(QStringLiteral("LineTrendPause"));
    pause->setCheckable(true);
    auto* clearButton = new QPushButton(tr("Очистить"), this);
    clearButton->setObjectName(QStringLiteral("LineTrendClear"));
    auto* percent = new QCheckBox(tr("В % диапазона"), this);
    percent->setObjectName(QStringLiteral("LineTrendPercent"));
    m_span = new QComboBox(this);
    m_span->setObjectName(QStringLiteral("LineTrendSpan"));
    // The list's label is its name for a screen reader.
    auto* spanLabel = new QLabel(tr("Интервал"), this);
    spanLabel->setObjectName(QStringLiteral("LineTrendSpanLabel"));
    spanLabel->setBuddy(m_span);
    // Items are added in kSpans order, which the index-to-length lookup below relies on.
    for (const SpanChoice& span : kSpans)
        m_span->addItem(tr(span.text));
    auto* csv = new QPushButton(tr("Сохранить CSV…"), this);
    csv->setObjectName(QStringLiteral("LineTrendSaveCsv"));
    auto* png = new QPushButton(tr("Сохранить PNG…"), this);
    png->setObjectName(QStringLiteral("LineTrendSavePng"));
    connect(pause, &QPushButton::toggled, this, &LineTrendChart::setPaused);
    connect(clearButton, &QPushButton::clicked, this, &LineTrendChart::clear);
    connect(percent, &QCheckBox::toggled, this, &LineTrendChart::setInPercent);
    // The clamp maps an out-of-range index, such as -1 from an emptied combo, onto a valid entry.
    connect(m_span, &QComboBox::currentIndexChanged, this,
            [this](int index) { setSpanMs(kSpans[size_t(std::clamp(index, 0, int(std::size(kSpans)) - 1))].ms); });
    connect(csv, &QPushButton::clicked, this, &LineTrendChart::saveCsv);
    connect(png, &QPushButton::clicked, this, &LineTrendChart::savePng);

    // Six columns, in the order of the texts that showStatistics writes per row.
    m_stats = new QTableWidget(0, 6, this);
    m_stats->setObjectName(QStringLiteral("LineTrendStatistics"));
    m_stats->setHorizontalHeaderLabels({tr("Адрес"), tr("Мин."), tr("Макс."), tr("Среднее"), tr("СКО"), tr("Точек")});
    m_stats->verticalHeader()->hide();
    m_stats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stats->setMaximumWidth(420);
    m_stats->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* buttons = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{pause, clearButton, percent, spanLabel, m_span, csv, png})
        buttons->addWidget(w);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_stats);
    layout->addLayout(buttons);
    // Colours are applied once here and again in changeEvent whenever the palette changes.
    paintChartInPalette(*m_chart, palette());
    // With no readings yet, the time axis ends at the current clock time.
    redraw();
}

void LineTrendChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // On a palette change, device lines get their colours recomputed by index. Marker lines keep
    // their dash style but take the new text colour.
    if (event->type() != QEvent::PaletteChange)
        return;
    paintChartInPalette(*m_chart, palette());
    for (size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setPen(QPen(deviceColour(i, palette()), 1.5));
    for (QLineSeries* line : m_markerLines) {
        QPen pen = line->pen();
        pen.setColor(palette().color(QPalette::Text));
        line->setPen(pen);
    }
}

// Trends are matched by whole-device equality. A kept device carries its points, unit and shown
// flag to its new position, and a new one starts empty and shown. All series are rebuilt so each
// colour follows its new index.
void LineTrendChart::setDevices(const std::vector<LineDevice>& devices)
{
    std::vector<DeviceTrend> trends;
    for (const LineDevice& device : devices) {
        // If two equal devices are listed, both take the trend of the first match.
        const auto kept = std::find(m_devices.begin(), m_devices.end(), device);
        trends.push_back(kept != m_devices.end() ? m_trends[size_t(kept - m_devices.begin())]
                                                 : DeviceTrend{device.address, {}, {}, {}, true});
    }
    m_trends = std::move(trends);
    m_devices = devices;
    for (QLineSeries* line : m_lines) {
        // The series is removed from the chart and then deleted.
        m_chart->removeSeries(line);
        delete line;
    }
    m_lines.clear();
    for (size_t i = 0; i < m_devices.size(); ++i) {
        auto* line = new QLineSeries(this);
        line->setName(tr("Адрес %1").arg(m_devices[i].address));
        line->setPen(QPen(deviceColour(i, palette()), 1.5));
        m_chart->addSeries(line);
        line->attachAxis(m_time);
        line->attachAxis(m_axis);
        line->setVisible(m_trends[i].shown);
        m_lines.push_back(line);
    }
    redraw();
}

// Readings pair with trends by index; any surplus on either side is ignored. A paused chart drops
// whole cycles rather than buffering them, and readings that are not good are skipped.
void LineTrendChart::addCycle(const std::vector<LineReading>& readings)
{
    if (m_paused)
        return;
    for (size_t i = 0; i < readings.size() && i < m_trends.size(); ++i) {
        const LineReading& r = readings[i];
        if (!r.good)
            continue;
        DeviceTrend& trend = m_trends[i];
        const QString unit = QString::fromUtf8(MeasurementUnitText(UnitCodeOfStatp(r.record.STATP)));
        // Another unit is another scale: the value's line starts afresh.
        if (unit != trend.unit) {
            trend.value.clear();
            trend.unit = unit;
        }
        trend.value.add(r.time, double(r.record.PIZMF.value));
        trend.percent.add(r.time, double(r.percent()));
        // m_newest follows the latest good reading and anchors the right end of the time axis.
        m_newest = std::max(m_newest, r.time);
    }
}

void LineTrendChart::setShown(size_t device, bool shown)
{
    // An index past the last trend is ignored.
    if (device >= m_trends.size())
        return;
    m_trends[device].shown = shown;
    m_lines[device]->setVisible(shown);
    redraw();
}

void LineTrendChart::clear()
{
    // Points and markers are cleared, while units and shown flags stay. With m_newest back at 0,
    // the axis follows the clock again.
    for (DeviceTrend& trend : m_trends) {
        trend.value.clear();
        trend.percent.clear();
    }
    m_markers = {};
    m_newest = 0;
    redraw();
}

void LineTrendChart::setPaused(bool paused)
{
    // Pausing does not redraw; it only makes addCycle drop readings from now on.
    m_paused = paused;
}

void LineTrendChart::setInPercent(bool inPercent)
{
    m_inPercent = inPercent;
    redraw();
}

void LineTrendChart::setSpanMs(qint64 span)
{
    m_spanMs = span;
    redraw();
}

void LineTrendChart::setMarker(int which, qint64 time)
{
    // which is 0 or 1, as eventFilter chooses from the mouse button.
    m_markers[size_t(which)] = time;
    redraw();
}

std::optional<TrendStatistics> LineTrendChart::statistics(size_t device) const
{
    // Statistics exist only once both markers are set. They are taken from the series of the
    // current mode.
    if (!m_markers[0] || !m_markers[1] || device >= m_trends.size())
        return std::nullopt;
    const DeviceTrend& t = m_trends[device];
    return (m_inPercent ? t.percent : t.value).statistics(*m_markers[0], *m_markers[1]);
}

qint64 LineTrendChart::newest() const
{
    // Before any reading, or after a clear, the window ends at the wall-clock time.
    return m_newest != 0 ? m_newest : QDateTime::currentMSecsSinceEpoch();
}

void LineTrendChart::redraw()
{
    const qint64 to = newest();
    // With newest 12:00:00 and a 10 min span, the window is 11:50:00 to 12:00:00.
    const qint64 from = to - m_spanMs;
    // About two points per pixel of the plot: what a line can show.
    const size_t most = size_t(std::max(200, 2 * int(m_chart->plotArea().width())));
    // The vertical range spans the drawn points of all shown lines. With none, it falls back to
    // 0..1.
    std::optional<std::pair<double, double>> range;
    QStringList units;
    for (size_t i = 0; i < m_trends.size(); ++i) {
        const DeviceTrend& trend = m_trends[i];
        QList<QPointF> points;
        if (trend.shown) {
            const DecimatingSeries& series = m_inPercent ? trend.percent : trend.value;
            for (const auto& [time, value] : series.drawn(from, to, most)) {
                points.append(QPointF(double(time), value));
                range = range ? std::pair{std::min(range->first, value), std::max(range->second, value)}
                              : std::pair{value, value};
            }
            // Units are gathered only from shown trends, each once.
            if (!trend.unit.isEmpty() && !units.contains(trend.unit))
                units << trend.unit;
        }
        // A hidden trend's line gets an empty point list.
        m_lines[i]->replace(points);
    }
    m_time->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    const TrendAxis axis = range ? TrendAxisFor(range->first, range->second) : TrendAxisFor(0.0, 1.0);
    // Each change of an axis lays out every line again: only what differs is
    // set. A growing step before the range, a shrinking one after it, so that
    // no moment in between asks the axis for thousands of ticks.
    if (axis.low != m_axis->min() || axis.high != m_axis->max() || axis.step != m_axis->tickInterval()) {
        // For example, going from step 1 on 0..1000 to step 10 on 0..10000: setting the step first
        // means the wider range is asked for 1000 ticks, not 10000.
        if (axis.step > m_axis->tickInterval())
            m_axis->setTickInterval(axis.step);
        m_axis->setRange(axis.low, axis.high);
        m_axis->setTickInterval(axis.step);
        m_axis->setTickAnchor(axis.firstTick);
    }
    // Two decimals give the format "%.2f".
    const QString format = QStringLiteral("%.") + QString::number(axis.decimals) + u'f';
    if (m_axis->labelFormat() != format)
        m_axis->setLabelFormat(format);
    // In percent mode the title is the percent label. With exactly one unit among shown lines, it
    // is that unit; with none or several, it is the generic text.
    const QString title = m_inPercent         ? tr("% диапазона")
                          : units.size() == 1 ? units.front()
                                              : tr("в единицах каждого прибора");
    if (m_axis->titleText() != title)
        m_axis->setTitleText(title);
    for (size_t i = 0; i < m_markerLines.size(); ++i) {
        // Each set marker is a vertical segment at its time, from the axis's low end to its high
        // end. An unset marker gets an empty line.
        const QList<QPointF> line = m_markers[i] ? QList<QPointF>{{double(*m_markers[i]), axis.low},
                                                                  {double(*m_markers[i]), axis.high}}
                                                 : QList<QPointF>{};
        if (m_markerLines[i]->points() != line)
            m_markerLines[i]->replace(line);
    }
    // Statistics are refreshed on every redraw, so they follow marker moves, mode changes and new
    // cycles.
    showStatistics();
}

void LineTrendChart::showStatistics()
{
    // Rows follow m_trends; cells are created the first time they are needed.
    m_stats->setRowCount(int(m_trends.size()));
    for (size_t i = 0; i < m_trends.size(); ++i) {
        const std::optional<TrendStatistics> s = statistics(i);
        // Without statistics, only the address is filled and the other cells are left empty.
        const QStringList texts = {QString::number(m_trends[i].address), s ? number(s->min) : QString(),
                                   s ? number(s->max) : QString(),       s ? number(s->mean) : QString(),
                                   s ? number(s->deviation) : QString(), s ? QString::number(s->count) : QString()};
        for (int c = 0; c < texts.size(); ++c) {
            QTableWidgetItem* item = m_stats->item(int(i), c);
            if (!item) {
                item = new QTableWidgetItem;
                m_stats->setItem(int(i), c, item);
            }
            if (item->text() != texts[c])
                item->setText(texts[c]);
        }
    }
}

std::pair<qint64, qint64> LineTrendChart::exportSpan() const
{
    // Between two markers, the span runs from the earlier to the later, whichever button placed
    // which. Otherwise it is the visible window.
    if (m_markers[0] && m_markers[1])
        return std::minmax(*m_markers[0], *m_markers[1]);
    const qint64 to = newest();
    return {to - m_spanMs, to};
}

void LineTrendChart::saveCsv()
{
    QString path = m_dialogs.saveFileName(tr("Сохранить тренд линии"), tr("CSV (*.csv);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    // ".csv" is appended only when the name has no suffix and no file of that exact name exists.
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo::exists(path))
        path += QStringLiteral(".csv");
    const auto [from, to] = exportSpan();
    // Only shown lines are exported, in the values of the current mode.
    std::vector<DeviceTrend> shown;
    for (const DeviceTrend& t : m_trends)
        if (t.shown)
            shown.push_back(t);
    if (const FileResult saved = SaveWholeFile(path, TrendSpanCsv(shown, from, to, m_inPercent).toUtf8()); !saved)
        m_dialogs.error(saved.message);
}

void LineTrendChart::savePng()
{
    QString path = m_dialogs.saveFileName(tr("Сохранить картинку тренда"), tr("PNG (*.png);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo::exists(path))
        path += QStringLiteral(".png");
    // The view's image is encoded to PNG in memory, then written through SaveWholeFile as the CSV
    // is.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_view->grab().save(&buffer, "PNG");
    if (const FileResult saved = SaveWholeFile(path, bytes); !saved)
        m_dialogs.error(saved.message);
}

bool LineTrendChart::eventFilter(QObject* watched, QEvent* event)
{
    // A press is mapped from viewport to scene to chart coordinates. Inside the plot area, the
    // right button sets marker 1 and any other sets marker 0, and the press is consumed. Outside
    // it, the press passes on.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF at = m_chart->mapFromScene(m_view->mapToScene(mouse->position().toPoint()));
        if (m_chart->plotArea().contains(at)) {
            const int which = mouse->button() == Qt::RightButton ? 1 : 0;
            // The x value is milliseconds since the epoch on the time axis, truncated to qint64.
            setMarker(which, qint64(m_chart->mapToValue(at).x()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kve
