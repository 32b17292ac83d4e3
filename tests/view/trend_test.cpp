// The trend's history and its CSV: every reading with its own unit, a poll
// that brought nothing as a row of its own, the span it keeps.
#include "view/trend.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <clocale>

using namespace kve;

namespace {

qint64 at(int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
}

TrendPoint reading(qint64 time, float value, const char* unit, bool error = false)
{
    return {time, value, error, QString::fromUtf8(unit), {}};
}

TrendPoint gap(qint64 time, const QString& failure)
{
    TrendPoint p;
    p.time = time;
    p.failure = failure;
    return p;
}

TEST(TrendHistory, CsvKeepsEachUnitAndTheGaps)
{
    TrendHistory history;
    history.add(reading(at(10, 0, 0, 5), 100.0625f, "кПа"));
    history.add(reading(at(10, 0, 1), -2.5f, "кПа", true));
    history.add(gap(at(10, 0, 2), QStringLiteral("Ответа не было.")));
    history.add(gap(at(10, 0, 3), QStringLiteral("Порт \"COM3\" пропал, ответа нет")));
    history.add(reading(at(10, 0, 4), 0.125f, "МПа"));
    setlocale(LC_ALL, "ru_RU.UTF-8");
    const QString csv = history.csv();
    setlocale(LC_ALL, "C");
    EXPECT_EQ(csv.toStdString(),
              "time,value,unit,error,exchange\n"
              "2024-03-05 10:00:00.005,100.0625,кПа,0,\n"
              "2024-03-05 10:00:01.000,-2.5,кПа,1,\n"
              "2024-03-05 10:00:02.000,,,,Ответа не было.\n"
              "2024-03-05 10:00:03.000,,,,\"Порт \"\"COM3\"\" пропал, ответа нет\"\n"
              "2024-03-05 10:00:04.000,0.125,МПа,0,\n");
}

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

} // namespace
