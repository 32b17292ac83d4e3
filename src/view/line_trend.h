// SPDX-License-Identifier: MIT
#pragma once

// The readings of the line poll's trend, up to a day of them in bounded
// memory: each series keeps its recent readings one by one and merges older
// neighbours in pairs as it grows, each merged bucket keeping the minimum and
// the maximum with their times, so a spike survives any decimation; the sums
// it keeps make the statistics between two markers exact for every bucket
// wholly between them.

#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace kve {

struct TrendBucket
{
    qint64 from = 0; // time of the first reading in it, ms since the epoch
    qint64 to = 0;   // of the last
    double min = 0;
    qint64 minAt = 0;
    double max = 0;
    qint64 maxAt = 0;
    double sum = 0;        // of value - the series' reference
    double sumSquares = 0; // of the same
    uint32_t count = 0;
};

struct TrendStatistics
{
    uint64_t count = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double deviation = 0; // sample standard deviation; 0 for one reading
};

class DecimatingSeries
{
public:
    static constexpr qint64 kKeptMs = 24LL * 60 * 60 * 1000;
    // Past this many buckets the older half is merged in pairs.
    static constexpr size_t kMostBuckets = 4096;

    // Readings come in time order; those older than a day before the newest
    // are let go.
    void add(qint64 time, double value);
    void clear();
    const std::deque<TrendBucket>& buckets() const { return m_buckets; }
    double reference() const { return m_reference; }

    // What to draw between from and to: at most maxPoints points in time
    // order, the minimum and the maximum of each group of buckets at their
    // own times.
    std::vector<std::pair<qint64, double>> drawn(qint64 from, qint64 to, size_t maxPoints) const;
    // Over the buckets whose middle lies between from and to; nothing when none.
    std::optional<TrendStatistics> statistics(qint64 from, qint64 to) const;

private:
    void compact();

    std::deque<TrendBucket> m_buckets;
    double m_reference = 0; // the first reading: sums are kept around it, so the squares do not swamp the spread
    bool m_hasReference = false;
};

// Merges b into a (b later than a).
void MergeBuckets(TrendBucket& a, const TrendBucket& b);

// One device's two series: its value in its own unit and its percent of range.
struct DeviceTrend
{
    uint16_t address = 0;
    QString unit; // of the value series; a new unit starts it afresh
    DecimatingSeries value;
    DecimatingSeries percent;
    bool shown = true;
};

// The span between two times as CSV: "time,address,unit,min,max,mean,count",
// one row per bucket in time order and device after device, the time of the
// bucket's first reading as "yyyy-MM-ddTHH:mm:ss.zzz"; a reading held alone
// has min = max = mean and count 1. Numbers with "." whatever the locale.
QString TrendSpanCsv(const std::vector<DeviceTrend>& devices, qint64 from, qint64 to, bool inPercent);

// Local time as ISO 8601 with milliseconds: "2024-06-15T12:00:00.123".
QString IsoMilliseconds(qint64 time);

} // namespace kve
