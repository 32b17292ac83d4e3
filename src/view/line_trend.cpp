// SPDX-License-Identifier: MIT
#include "view/line_trend.h"

#include "view/csv_field.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace kve {

// b must follow a in time: a keeps its from and takes b's to. The strict comparisons keep a's time
// on a tie, so the earliest of equal extremes is kept.
void MergeBuckets(TrendBucket& a, const TrendBucket& b)
{
    if (b.min < a.min) {
        a.min = b.min;
        a.minAt = b.minAt;
    }
    if (b.max > a.max) {
        a.max = b.max;
        a.maxAt = b.maxAt;
    }
    a.to = b.to;
    a.sum += b.sum;
    a.sumSquares += b.sumSquares;
    a.count += b.count;
}

void DecimatingSeries::add(qint64 time, double value)
{
    // The first value becomes the reference, and sums are kept as offsets from it. This holds down
    // the cancellation in sumSquares minus n·mean² when the values are large but close together.
    if (!m_hasReference) {
        m_reference = value;
        m_hasReference = true;
    }
    const double d = value - m_reference;
    // A single reading is a bucket of width zero: from, to, minAt and maxAt are all its time, min
    // and max its value, and count 1. Buckets whose end is more than kKeptMs before this time are
    // dropped from the front.
    m_buckets.push_back({time, time, value, time, value, time, d, d * d, 1});
    while (!m_buckets.empty() && m_buckets.front().to < time - kKeptMs)
        m_buckets.pop_front();
    if (m_buckets.size() > kMostBuckets)
        compact();
}

void DecimatingSeries::clear()
{
    m_buckets.clear();
    m_hasReference = false;
}

// The older half in pairs: a bucket's width grows with its age, and the
// newest readings stay one by one.
void DecimatingSeries::compact()
{
    // Half the buckets, rounded down to an even count, are merged in pairs: 11 buckets give older
    // = 4, so buckets 0 to 3 become 2 and the 7 newer stay, leaving 9.
    const size_t older = m_buckets.size() / 2 & ~size_t(1);
    std::deque<TrendBucket> merged;
    for (size_t i = 0; i < older; i += 2) {
        TrendBucket b = m_buckets[i];
        MergeBuckets(b, m_buckets[i + 1]);
        merged.push_back(b);
    }
    merged.insert(merged.end(), m_buckets.begin() + ptrdiff_t(older), m_buckets.end());
    m_buckets = std::move(merged);
}

std::vector<std::pair<qint64, double>> DecimatingSeries::drawn(qint64 from, qint64 to, size_t maxPoints) const
{
    // Both searches rely on buckets being in time order. first is the first bucket ending at or
    // after from; last is the first bucket starting after to.
    const auto first = std::lower_bound(m_buckets.begin(), m_buckets.end(), from,
                                        [](const TrendBucket& b, qint64 t) { return b.to < t; });
    const auto last = std::upper_bound(first, m_buckets.end(), to,
                                       [](qint64 t, const TrendBucket& b) { return t < b.from; });
    const size_t n = size_t(last - first);
    std::vector<std::pair<qint64, double>> points;
    if (n == 0 || maxPoints < 2)
        return points;
    // Each group yields up to two points, so groups is maxPoints/2. With n = 10 and maxPoints = 4:
    // 2 groups of 5 buckets each, at most 4 points.
    const size_t groups = std::max<size_t>(1, maxPoints / 2);
    const size_t perGroup = (n + groups - 1) / groups;
    points.reserve(2 * ((n + perGroup - 1) / perGroup));
    for (auto it = first; it != last;) {
        TrendBucket group = *it++;
        for (size_t k = 1; k < perGroup && it != last; ++k)
            MergeBuckets(group, *it++);
        // Min and max go out in time order, so the drawn line passes through both extremes of the
        // group.
        if (group.count == 1 || group.minAt == group.maxAt) {
            points.emplace_back(group.minAt, group.min);
        } else if (group.minAt < group.maxAt) {
            points.emplace_back(group.minAt, group.min);
            points.emplace_back(group.maxAt, group.max);
        } else {
            points.emplace_back(group.maxAt, group.max);
            points.emplace_back(group.minAt, group.min);
        }
    }
    return points;
}

std::optional<TrendStatistics> DecimatingSeries::statistics(qint64 from, qint64 to) const
{
    if (from > to)
        std::swap(from, to);
    TrendBucket all;
    bool any = false;
    for (const TrendBucket& b : m_buckets) {
        // A bucket counts by its middle time, so one straddling an edge of the span is taken
        // wholly or not at all.
        const qint64 middle = b.from + (b.to - b.from) / 2;
        if (middle < from || middle > to)
            continue;
        if (!any) {
            all = b;
            any = true;
        } else {
            MergeBuckets(all, b);
        }
    }
    if (!any)
        return std::nullopt;
    TrendStatistics s;
    s.count = all.count;
    s.min = all.min;
    s.max = all.max;
    const double n = double(all.count);
    const double meanOffset = all.sum / n;
    s.mean = m_reference + meanOffset;
    if (all.count > 1) {
        // This is the sample deviation from the shifted sums: (sumSquares − n·offset²)/(n − 1).
        // The max with 0 keeps rounding from making it negative. With one reading, deviation is
        // left unset.
        const double squares = std::max(0.0, all.sumSquares - n * meanOffset * meanOffset);
        s.deviation = std::sqrt(squares / (n - 1));
    }
    return s;
}

QString IsoMilliseconds(qint64 time)
{
    return QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString TrendSpanCsv(const std::vector<DeviceTrend>& devices, qint64 from, qint64 to, bool inPercent)
{
    if (from > to)
        std::swap(from, to);
    // QString::number writes '.' whatever the locale, with up to 10 significant digits.
    const auto number = [](double v) { return QString::number(v, 'g', 10); };
    QString text = QStringLiteral("time,address,unit,min,max,mean,count\n");
    for (const DeviceTrend& device : devices) {
        const DecimatingSeries& series = inPercent ? device.percent : device.value;
        const QString unit = inPercent ? QStringLiteral("%") : device.unit;
        for (const TrendBucket& b : series.buckets()) {
            // Here any bucket overlapping the span is written, unlike statistics, which goes by
            // each bucket's middle.
            if (b.to < from || b.from > to)
                continue;
            // A bucket's mean is the reference plus its offset sum divided by its count.
            text += IsoMilliseconds(b.from) + u',' + QString::number(device.address) + u',' + CsvField(unit) + u','
                    + number(b.min) + u',' + number(b.max) + u',' + number(series.reference() + b.sum / b.count) + u','
                    + QString::number(b.count) + u'\n';
        }
    }
    return text;
}

} // namespace kve
