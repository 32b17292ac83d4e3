// SPDX-License-Identifier: MIT
#include "view/line_log.h"
#include "view/line_trend.h"

#include "support/working_folder.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace kve;

namespace {

constexpr qint64 kStart = 1'700'000'000'000; // any fixed instant

} // namespace

TEST(DecimatingSeries, KeepsEverySpikeThroughADayOfFastReadingsInBoundedBuckets)
{
    DecimatingSeries series;
    // A day at 20 readings a second around 100, with one spike up and one
    // down hidden among them.
    const qint64 step = 50;
    // One reading every 50 ms across the whole kept span.
    const qint64 count = DecimatingSeries::kKeptMs / step;
    // Both spike times are whole multiples of step after kStart, so the equality test in the loop
    // hits each exactly once.
    const qint64 upAt = kStart + 3 * 3600 * 1000 + 7 * step;
    const qint64 downAt = kStart + 20 * 3600 * 1000 + 3 * step;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 t = kStart + i * step;
        // The baseline wobbles by i % 7 × 0.01, between 100.00 and 100.06, so buckets hold
        // differing values rather than one constant.
        series.add(t, t == upAt ? 180.0 : t == downAt ? 20.0 : 100.0 + double(i % 7) * 0.01);
    }
    // The bucket count stays bounded, and the summed counts must equal the readings fed in, so
    // merging adds counts together.
    EXPECT_LE(series.buckets().size(), DecimatingSeries::kMostBuckets);
    uint64_t held = 0;
    for (const TrendBucket& b : series.buckets())
        held += b.count;
    EXPECT_EQ(held, uint64_t(count)) << "merging must lose no reading";

    // drawn thins the span to at most 1200 points, yet each spike must come back with its exact
    // value and time.
    const auto drawn = series.drawn(kStart, kStart + DecimatingSeries::kKeptMs, 1200);
    EXPECT_LE(drawn.size(), 1200u);
    const auto highest = std::max_element(drawn.begin(), drawn.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto lowest = std::min_element(drawn.begin(), drawn.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(highest->second, 180.0);
    EXPECT_EQ(highest->first, upAt);
    EXPECT_EQ(lowest->second, 20.0);
    EXPECT_EQ(lowest->first, downAt);
    // ASSERT ends the loop at the first pair out of order instead of reporting every one.
    for (size_t i = 1; i < drawn.size(); ++i)
        ASSERT_LE(drawn[i - 1].first, drawn[i].first) << "drawn points out of time order at " << i;

    // A day later the old readings are gone.
    series.add(kStart + 2 * DecimatingSeries::kKeptMs, 1.0);
    // The newest reading lies two spans after kStart, so every bucket left must begin at least one
    // span after kStart.
    EXPECT_GE(series.buckets().front().from, kStart + DecimatingSeries::kKeptMs);
}

TEST(DecimatingSeries, StatisticsBetweenMarkers)
{
    DecimatingSeries series;
    // 1000 readings of 1000.0 + alternating ±1, then 1000 of 2000: the
    // offset of the values must not cost the deviation its digits.
    for (int i = 0; i < 1000; ++i)
        series.add(kStart + i, 1000.0 + (i % 2 ? 1.0 : -1.0));
    // The first run alternates 999 for even i and 1001 for odd i, with mean 1000. The second run
    // is a flat 2000.
    for (int i = 1000; i < 2000; ++i)
        series.add(kStart + i, 2000.0);

    struct Row
    {
        const char* what;
        qint64 from, to;
        uint64_t count;
        double min, max, mean, deviation;
    };
    // The sample deviation divides by n − 1: 1000 squared deviations of 1 give sqrt(1000 / 999).
    const double alternating = std::sqrt(1000.0 / 999.0);
    // For both runs the mean is 1500, and the squared deviations sum to 500 × 251001 + 500 ×
    // 249001 + 1000 × 250000 = 500001000, divided by 1999. A single reading expects a deviation of
    // 0.
    const Row rows[] = {
        {"first run", kStart, kStart + 999, 1000, 999.0, 1001.0, 1000.0, alternating},
        {"markers the other way round", kStart + 999, kStart, 1000, 999.0, 1001.0, 1000.0, alternating},
        {"flat run", kStart + 1000, kStart + 1999, 1000, 2000.0, 2000.0, 2000.0, 0.0},
        {"one reading", kStart + 1500, kStart + 1500, 1, 2000.0, 2000.0, 2000.0, 0.0},
        {"both runs", kStart, kStart + 1999, 2000, 999.0, 2000.0, 1500.0, std::sqrt(500001000.0 / 1999.0)},
    };
    for (const Row& row : rows) {
        const auto s = series.statistics(row.from, row.to);
        ASSERT_TRUE(s) << row.what;
        EXPECT_EQ(s->count, row.count) << row.what;
        EXPECT_EQ(s->min, row.min) << row.what;
        EXPECT_EQ(s->max, row.max) << row.what;
        EXPECT_NEAR(s->mean, row.mean, 1e-9) << row.what;
        EXPECT_NEAR(s->deviation, row.deviation, 1e-9) << row.what;
    }
    // A span with no reading gives an empty result rather than zeros.
    EXPECT_FALSE(series.statistics(kStart - 100, kStart - 1)) << "no reading between the markers";
}

TEST(LineLog, OneHeaderPerFileNewFileAtMidnightAndOnNewDevicesDotsWhateverTheLocale)
{
    test::WorkingFolder folder;
    ASSERT_TRUE(folder.isValid());
    // The result is not checked, so the test runs in whatever numeric locale the machine provides.
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"); // a comma locale, where the machine has it

    // Device 1 is on the bar's line and device 3 at rate 7, parity 2. The header names each column
    // by device address.
    const std::vector<LineDevice> two{{1, 0, 0}, {3, 7, 2}};
    LineReading good;
    good.good = true;
    good.record.PIZMF = {12.5f, false};
    good.record.relativeValue = 32768; // 50 %
    good.record.TIZMF = {21.25f, false};
    good.record.STATP = 0x0200; // unit code 2, kPa, byte order 0 1 2 3
    // A reading left not good, with only a status, writes empty value, unit, percent, temperature
    // and IZMERR fields but keeps its status.
    LineReading silent;
    silent.status = 0x0040;

    // Half a second before midnight. +200 ms stays in the first file, +600 ms falls after midnight
    // and opens a second, and +800 ms with one device fewer opens a third.
    const QDateTime evening(QDate(2024, 6, 15), QTime(23, 59, 59, 500));
    const qint64 t0 = evening.toMSecsSinceEpoch();
    LineLog log(folder.path());
    ASSERT_EQ(log.write(two, t0, {good, silent}), AppendOutcome::Written);
    ASSERT_EQ(log.write(two, t0 + 200, {good, good}), AppendOutcome::Written);
    const QString first = log.fileName();
    ASSERT_EQ(log.write(two, t0 + 600, {good, good}), AppendOutcome::Written); // after midnight
    const QString second = log.fileName();
    ASSERT_EQ(log.write({{1, 0, 0}}, t0 + 800, {good}), AppendOutcome::Written);
    const QString third = log.fileName();
    std::setlocale(LC_NUMERIC, "C");

    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    const auto lines = [](const QString& name) {
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // Rows are split on CRLF with empty pieces dropped, so the final line end adds no row.
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    const QStringList a = lines(first);
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0], QStringLiteral("time,1_value,1_unit,1_percent,1_temperature,1_IZMERR,1_status,"
                                   "3_value,3_unit,3_percent,3_temperature,3_IZMERR,3_status"));
    // The value has four decimals; percent and temperature have two; words are 0x plus four hex
    // digits. All use points, whatever the numeric locale.
    EXPECT_EQ(a[1], QStringLiteral("2024-06-15T23:59:59.500,12.5000,кПа,50.00,21.25,0x0000,0x0000,,,,,,0x0040"));
    EXPECT_EQ(a[2].section(u',', 0, 0), QStringLiteral("2024-06-15T23:59:59.700"));
    const QStringList b = lines(second);
    ASSERT_EQ(b.size(), 2);
    EXPECT_TRUE(b[1].startsWith(QStringLiteral("2024-06-16T00:00:00.100,12.5000,"))) << b[1].toStdString();
    const QStringList c = lines(third);
    ASSERT_EQ(c.size(), 2);
    // The new file's header lists only device 1, the set written to it.
    EXPECT_EQ(c[0], QStringLiteral("time,1_value,1_unit,1_percent,1_temperature,1_IZMERR,1_status"));
}

TEST(TrendSpanCsv, BucketsBetweenTheMarkersDeviceAfterDevice)
{
    DeviceTrend a{1, QStringLiteral("кПа"), {}, {}, true};
    DeviceTrend b{2, QStringLiteral("бар"), {}, {}, true};
    const qint64 t = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6)).toMSecsSinceEpoch();
    for (int i = 0; i < 4; ++i) {
        a.value.add(t + i * 1000, 1.5 + i);
        b.value.add(t + i * 1000, 0.25);
    }
    // The markers are passed latest first and are inclusive, so the readings at +1000, +2000 and
    // +3000 ms are kept. Readings one second apart each get a row with count 1. Lines end in a
    // bare LF, unlike the log's CRLF.
    const QString csv = TrendSpanCsv({a, b}, t + 3000, t + 1000, false);
    EXPECT_EQ(csv, QStringLiteral("time,address,unit,min,max,mean,count\n"
                                  "2024-01-02T03:04:06.006,1,кПа,2.5,2.5,2.5,1\n"
                                  "2024-01-02T03:04:07.006,1,кПа,3.5,3.5,3.5,1\n"
                                  "2024-01-02T03:04:08.006,1,кПа,4.5,4.5,4.5,1\n"
                                  "2024-01-02T03:04:06.006,2,бар,0.25,0.25,0.25,1\n"
                                  "2024-01-02T03:04:07.006,2,бар,0.25,0.25,0.25,1\n"
                                  "2024-01-02T03:04:08.006,2,бар,0.25,0.25,0.25,1\n"));
}
