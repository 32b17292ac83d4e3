// SPDX-License-Identifier: MIT
// The trend's history and its CSV: every reading with its own unit, a poll
// that brought nothing as a row of its own, the span it keeps.
#include "view/trend.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace kve;

namespace {

// Builds milliseconds since the epoch from a local date and time, as QDateTime uses the local zone
// by default.
qint64 at(int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
}

// A reading with its value, error flag and own unit, and no failure text.
TrendPoint reading(qint64 time, float value, const char* unit, bool error = false)
{
    return {time, value, error, QString::fromUtf8(unit), {}};
}

// A gap has only a time and the failure text; the value fields keep their defaults.
TrendPoint gap(qint64 time, const QString& failure)
{
    TrendPoint p;
    p.time = time;
    p.failure = failure;
    return p;
}

// Each point is one CSV row with millisecond times. Gap rows leave value, unit and error empty and
// put the failure text last. A failure containing a comma or quote is wrapped in quotes, with its
// inner quotes doubled.
TEST(TrendHistory, CsvKeepsEachUnitAndTheGaps)
{
    TrendHistory history;
    history.add(reading(at(10, 0, 0, 5), 100.0625f, "кПа"));
    history.add(reading(at(10, 0, 1), -2.5f, "кПа", true));
    history.add(gap(at(10, 0, 2), QStringLiteral("Ответа не было.")));
    history.add(gap(at(10, 0, 3), QStringLiteral("Порт \"COM3\" пропал, ответа нет")));
    history.add(reading(at(10, 0, 4), 0.125f, "МПа"));
    // The comma locale is active only while the CSV is built, to show numbers still use a point.
    // If the locale is missing, the call fails and the test runs under the current locale.
    setlocale(LC_ALL, "ru_RU.UTF-8");
    const QString csv = history.csv();
    setlocale(LC_ALL, "C");
    EXPECT_EQ(csv.toStdString(), "time,value,unit,error,exchange\n"
                                 "2024-03-05 10:00:00.005,100.0625,кПа,0,\n"
                                 "2024-03-05 10:00:01.000,-2.5,кПа,1,\n"
                                 "2024-03-05 10:00:02.000,,,,Ответа не было.\n"
                                 "2024-03-05 10:00:03.000,,,,\"Порт \"\"COM3\"\" пропал, ответа нет\"\n"
                                 "2024-03-05 10:00:04.000,0.125,МПа,0,\n");
}

// Points more than ten minutes older than the newest are dropped. At 10:10:00 the 10:00:00 point
// is exactly ten minutes back and kept; adding 10:10:00.001 drops it, leaving the gap first.
TEST(TrendHistory, KeepsTheLastTenMinutes)
{
    TrendHistory history;
    history.add(reading(at(10, 0, 0), 1.0f, "кПа"));
    history.add(gap(at(10, 5, 0), QStringLiteral("Ответа не было.")));
    history.add(reading(at(10, 10, 0), 2.0f, "кПа"));
    ASSERT_EQ(history.points().size(), 3u); // exactly ten minutes back still counts
    history.add(reading(at(10, 10, 0, 1), 3.0f, "кПа"));
    ASSERT_EQ(history.points().size(), 3u);
    EXPECT_TRUE(history.points().front().gap());
}

// The value axis over the readings shown: a margin of a twentieth of the
// span, ticks on round numbers, a floor under the span of a steady reading.
TEST(TrendAxis, ScalesToTheValuesShown)
{
    struct Row
    {
        const char* what;
        double lowest, highest;
        double low, high, firstTick, step;
        int decimals;
    };
    // Each side of the span gets a margin of a twentieth: 0..250 becomes -12.5..262.5, with ticks
    // every 50 from 0. A flat reading is first widened to a thousandth of its size, centred on it:
    // 187.5 gives 0.1875, and the margins add 0.009375 each side. A flat zero gets 0.001, giving
    // ±0.00055.
    const Row rows[] = {
        {"flat reading widened by a thousandth", 187.5, 187.5, 187.396875, 187.603125, 187.40, 0.05, 2},
        {"single reading of zero, 0.001 wide", 0.0, 0.0, -0.00055, 0.00055, -0.0004, 0.0002, 4},
        {"negative readings", -12.3, -11.9, -12.32, -11.88, -12.3, 0.1, 1},
        {"wide range, first tick zero not minus zero", 0.0, 250.0, -12.5, 262.5, 0.0, 50.0, 0},
        {"across zero", -3.0, 7.0, -3.5, 7.5, -2.0, 2.0, 0},
        {"step of 2.5 takes a decimal", 0.0, 13.0, -0.65, 13.65, 0.0, 2.5, 1},
        {"last-digit noise of a steady reading", 99.998, 100.003, 99.94549835, 100.05550165, 99.96, 0.02, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const TrendAxis axis = TrendAxisFor(row.lowest, row.highest);
        // The tolerance scales with the step, as the expected bounds are written to a fixed number
        // of digits.
        const double hair = row.step * 1e-9;
        EXPECT_NEAR(axis.low, row.low, hair);
        EXPECT_NEAR(axis.high, row.high, hair);
        EXPECT_NEAR(axis.firstTick, row.firstTick, hair);
        EXPECT_DOUBLE_EQ(axis.step, row.step);
        EXPECT_EQ(axis.decimals, row.decimals);
        // A first tick at zero must be +0, so its label cannot print as minus zero.
        EXPECT_FALSE(std::signbit(axis.firstTick) && axis.firstTick == 0.0);
        // The number of ticks from firstTick up to high must stay between 3 and 7.
        const double ticks = std::floor((axis.high - axis.firstTick) / axis.step) + 1;
        EXPECT_GE(ticks, 3);
        EXPECT_LE(ticks, 7);
    }
}

} // namespace
