// SPDX-License-Identifier: MIT
// The calibration check's arithmetic: points and strokes, the settling of a
// reading, the figures of a point and of a pair, verdicts, and the permitted
// error read from the device's accuracy class text.
#include "view/calibration_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace kve {
namespace {

// The scale most rows use: unit code 2, which the conversions at the end treat as kPa, over 0 to
// 250, so the span is 250 and one percent of it is 2.5 kPa.
CheckScale kpa0to250()
{
    return {2, 0.0, 250.0};
}

// The nominal always comes from the 0..250 kPa scale, whatever scale a row later checks the point
// against. Every reading gets zero flags and is not rejected, and used says how many readings,
// counted back from the newest, enter the figures.
CheckPoint point(double percent, double reference, std::vector<float> values, int used)
{
    CheckPoint p;
    p.percent = percent;
    p.nominal = kpa0to250().nominal(percent);
    p.reference = reference;
    for (const float v : values)
        p.readings.push_back({v, 0, false});
    p.used = used;
    return p;
}

TEST(CalibrationCheck, FiguresOfAPoint)
{
    // K = 0.5 % of 250 kPa: 1.25 kPa permitted, marginal above 1.0 kPa.
    struct Row
    {
        const char* what;
        CheckScale scale;
        CheckPoint point;
        double mean, spread, error, gamma;
        Verdict verdict;
    };
    // Gamma is the error over the span times 100, judged against K = 0.5. For example, "under,
    // beyond K" reads 48.5 against 50, an error of -1.5 and a gamma of -0.6, beyond 0.5, so Fail.
    // A gamma of 0.48 lies between 0.8 K = 0.4 and K, so Marginal. A point with used 0 gives zeros
    // and Incomplete, and a scale of no width gives Fail with a gamma of 0.
    const Row rows[] = {
        {"exact", kpa0to250(), point(40, 100, {100, 100}, 2), 100, 0, 0, 0, Verdict::Pass},
        {"over, within 0.8 K", kpa0to250(), point(40, 100, {100.8f, 101.0f}, 2), 100.9, 0.2, 0.9, 0.36, Verdict::Pass},
        {"over, marginal", kpa0to250(), point(40, 100, {101.1f, 101.3f}, 2), 101.2, 0.2, 1.2, 0.48, Verdict::Marginal},
        {"under, beyond K", kpa0to250(), point(20, 50, {48.5f}, 1), 48.5, 0, -1.5, -0.6, Verdict::Fail},
        {"typed reference, not nominal", kpa0to250(), point(20, 50.5, {50.5f}, 1), 50.5, 0, 0, 0, Verdict::Pass},
        {"only the used readings count", kpa0to250(), point(40, 100, {90, 100, 100}, 2), 100, 0, 0, 0, Verdict::Pass},
        {"not measured", kpa0to250(), point(40, 100, {100}, 0), 0, 0, 0, 0, Verdict::Incomplete},
        // A range from -50 kPa: the span is 100, the error still reading - reference.
        {"range not from zero", CheckScale{2, -50, 50}, point(50, 0, {0.3f}, 1), 0.3, 0, 0.3, 0.3, Verdict::Pass},
        {"percent unit", CheckScale{0, 0, 100}, point(50, 50, {50.6f}, 1), 50.6, 0, 0.6, 0.6, Verdict::Fail},
        {"range of no width", CheckScale{2, 10, 10}, point(0, 10, {10}, 1), 10, 0, 0, 0, Verdict::Fail},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The third argument is K in percent of span; the 1e-4 tolerance absorbs float readings
        // such as 100.8f and 101.0f, which average to about 100.9.
        const PointFigures f = FiguresOfPoint(row.point, row.scale, 0.5);
        EXPECT_NEAR(f.mean, row.mean, 1e-4);
        EXPECT_NEAR(f.spread, row.spread, 1e-4);
        EXPECT_NEAR(f.error, row.error, 1e-4);
        EXPECT_NEAR(f.gamma, row.gamma, 1e-4);
        EXPECT_EQ(f.verdict, row.verdict);
    }
}

// StrokesOf marks points Up until the run turns back and Down after that. PairsOf links each
// downward point to the upward one at the same percent, listed by downward index.
TEST(CalibrationCheck, StrokesAndPairs)
{
    using S = Stroke;
    struct Row
    {
        const char* what;
        std::vector<double> percents;
        std::vector<Stroke> strokes;
        std::vector<std::pair<int, int>> pairs;
    };
    // In the nine-point default run, the down point at index 8 - i pairs with up point i, so the
    // top at index 4 stays unpaired. In the last row, 30 % was never passed upward, which leaves
    // only the 0 % pair.
    const Row rows[] = {
        {"default run",
         DefaultCheckPercents(),
         {S::Up, S::Up, S::Up, S::Up, S::Up, S::Down, S::Down, S::Down, S::Down},
         {{3, 5}, {2, 6}, {1, 7}, {0, 8}}},
        {"upward only", {0, 50, 100}, {S::Up, S::Up, S::Up}, {}},
        {"top twice: the second is on the way down",
         {0, 50, 100, 100, 50, 0},
         {S::Up, S::Up, S::Up, S::Down, S::Down, S::Down},
         {{2, 3}, {1, 4}, {0, 5}}},
        {"a share not passed upward has no pair", {0, 100, 30, 0}, {S::Up, S::Up, S::Down, S::Down}, {{0, 3}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(StrokesOf(row.percents), row.strokes);
        std::vector<CheckPoint> points;
        for (const double p : row.percents)
            points.push_back(point(p, kpa0to250().nominal(p), {}, 0));
        std::vector<std::pair<int, int>> pairs;
        // One default figure per point keeps both vectors the same length; only the indices of
        // each pair are compared.
        for (const PairFigures& pair : PairsOf(points, std::vector<PointFigures>(points.size()), kpa0to250(), 0.5))
            pairs.emplace_back(pair.up, pair.down);
        EXPECT_EQ(pairs, row.pairs);
    }
}

TEST(CalibrationCheck, VariationAndOverallVerdict)
{
    // Up at 50 %: +0.5 kPa; down: -0.25 kPa against a typed 125.25 (the
    // device read 125.0): the variation is |0.5 - (-0.25)| / 250 = 0.3 %.
    const std::vector<CheckPoint> run = {
        point(0, 0, {0}, 1),         point(50, 125, {125.5f}, 1), point(100, 250, {250}, 1),
        point(50, 125.25, {125}, 1), point(0, 0, {0}, 1),
    };
    struct Row
    {
        const char* what;
        std::vector<CheckPoint> points;
        CheckLimits limits;
        double variation;
        Verdict overall;
    };
    // Stopping before the last point leaves its used at 0. The 50 % pair (points 1 and 3) is
    // complete in every row, so its variation stays 0.3.
    std::vector<CheckPoint> stopped = run;
    stopped[4].used = 0;
    std::vector<CheckPoint> stoppedAndFailed = stopped;
    // A first point reading 3 kPa has an error of 3 and a gamma of 1.2 %, beyond K.
    stoppedAndFailed[0] = point(0, 0, {3}, 1);
    // Limits are K, then the permitted variation, both in percent of span. With 0.3 measured, a
    // limit of 0.25 fails, 0.35 is marginal because 0.3 exceeds 0.8 * 0.35 = 0.28, and 0.5 passes.
    const Row rows[] = {
        {"all within", run, {0.5, 0.5}, 0.3, Verdict::Pass},
        {"variation beyond its own limit", run, {0.5, 0.25}, 0.3, Verdict::Fail},
        {"variation marginal", run, {0.5, 0.35}, 0.3, Verdict::Marginal},
        {"a point not measured", stopped, {0.5, 0.5}, 0.3, Verdict::Incomplete},
        {"a failure outweighs a missing point", stoppedAndFailed, {0.5, 0.5}, 0.3, Verdict::Fail},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CheckFigures f = EvaluateCheck(row.points, kpa0to250(), row.limits);
        // The five points 0, 50, 100, 50, 0 give two pairs, and pairs follow the downward index,
        // so the 50 % pair comes first.
        ASSERT_EQ(f.pairs.size(), 2u);
        EXPECT_EQ(f.pairs[0].up, 1);
        EXPECT_EQ(f.pairs[0].down, 3);
        EXPECT_NEAR(f.pairs[0].variation, row.variation, 1e-6);
        EXPECT_EQ(f.overall, row.overall);
    }
}

TEST(CalibrationCheck, PermittedErrorFromTheClassText)
{
    // Accepted: a point or a comma as the decimal mark, spaces around the number, and a trailing
    // percent sign. Refused: blank text, letters, zero, negatives, trailing characters and 1e39.
    const std::pair<const char*, std::optional<double>> rows[] = {
        {"0.5", 0.5},        {"0,5", 0.5},         {" 0.25 ", 0.25},       {"1%", 1.0},
        {"0.1", 0.1},        {"", std::nullopt},   {"  ", std::nullopt},   {"A", std::nullopt},
        {"0", std::nullopt}, {"-1", std::nullopt}, {"0.5x", std::nullopt}, {"1e39", std::nullopt},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        const std::optional<double> k = AccuracyClassPercent(QString::fromUtf8(text));
        ASSERT_EQ(k.has_value(), expected.has_value());
        if (k) {
            EXPECT_EQ(*k, *expected); // the class as written, not the nearest float
        }
    }
}

TEST(CalibrationCheck, StabilityWindow)
{
    struct Row
    {
        const char* what;
        std::vector<CheckReading> readings;
        int n;
        double limit;
        int counted;
        double spread;
        bool stable;
    };
    // Nonzero flags mark a reading as flagged, and a true third field marks a rejected value.
    const CheckReading flagged{100, 0x0004, false};
    const CheckReading rejected{0, 0, true};
    // StabilityOf counts back from the newest reading over at most n readings and stops at a
    // flagged or rejected one. The spread is max minus min of the readings counted. The window is
    // stable only when n readings were counted and the spread does not exceed the limit, so a
    // spread of exactly 0.5 still passes.
    const Row rows[] = {
        {"too few yet", {{100}, {100.01f}}, 3, 0.05, 2, 0.01, false},
        {"settled", {{99}, {100}, {100.02f}, {100.01f}}, 3, 0.05, 3, 0.02, true},
        {"spread above the limit", {{100}, {100.1f}, {100.02f}}, 3, 0.05, 3, 0.1, false},
        {"spread exactly at the limit", {{100}, {100.5f}}, 2, 0.5, 2, 0.5, true},
        {"a flagged reading breaks the window", {{100}, flagged, {100}, {100}}, 3, 0.05, 2, 0, false},
        {"a rejected value breaks it too", {{100}, {100}, rejected}, 2, 0.05, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // In "settled" the oldest reading, 99, falls outside the three newest, which leaves a
        // spread of 0.02; the float readings explain the 1e-5 tolerance.
        const Stability s = StabilityOf(row.readings, row.n, row.limit);
        EXPECT_EQ(s.counted, row.counted);
        EXPECT_NEAR(s.spread, row.spread, 1e-5);
        EXPECT_EQ(s.stable, row.stable);
    }
}

TEST(CalibrationCheck, PointsAsTyped)
{
    struct Row
    {
        const char* text;
        std::vector<double> points; // empty: refused
    };
    // Spaces, tabs, semicolons and commas all separate values, and fractions are kept. Two points,
    // twenty-two points, a value above 100 or below 0, or a non-number refuses the whole text.
    const Row rows[] = {
        {"0 50 100", {0, 50, 100}},
        {"0;25, 50\t75 100", {0, 25, 50, 75, 100}},
        {"0 12.5 100", {0, 12.5, 100}},
        {"0 50", {}},
        {"0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21", {}},
        {"0 150 100", {}},
        {"0 -5 100", {}},
        {"0 abc 100", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const Gathered<std::vector<double>> p = ParseCheckPercents(QString::fromUtf8(row.text));
        EXPECT_EQ(p.ok(), !row.points.empty()) << p.error.toStdString();
        if (p.ok()) {
            EXPECT_EQ(p.value, row.points);
        }
    }
    // The default run, written as text and parsed back, gives the same percents.
    EXPECT_EQ(ParseCheckPercents(CheckPercentsText(DefaultCheckPercents())).value, DefaultCheckPercents());
}

TEST(CalibrationCheck, ScaleAndReferenceUnits)
{
    // The device in MPa over 0..250 kPa: apply 0.125 MPa at 50 %.
    const CheckScale mpa = ScaleOf(1, 0.0f, 250.0f);
    // The range is given in kPa and expressed in the device unit, so 50 % of 0..250 kPa in MPa is
    // 0.125.
    EXPECT_NEAR(mpa.nominal(50), 0.125, 1e-12);
    EXPECT_NEAR(mpa.span(), 0.25, 1e-12);
    // A reference read in bar (code 6) for a device in kPa, and in percent.
    EXPECT_NEAR(ConvertPressure(1.25, 6, 2, 0.0f, 250.0f), 125.0, 1e-9);
    // Code 0 takes the value as a share of the device range: 50 % of 0..250 is 125.
    EXPECT_NEAR(ConvertPressure(50, 0, 2, 0.0f, 250.0f), 125.0, 1e-9);
    // Converting kPa to kPa must return the value untouched, hence a tolerance of zero.
    EXPECT_NEAR(ConvertPressure(125, 2, 2, 0.0f, 250.0f), 125.0, 0);
    // A fifth of the permitted error: 0.5 % of 250 kPa / 5.
    EXPECT_NEAR(DefaultStableLimit(kpa0to250(), 0.5), 0.25, 1e-12);
    // Pressures take four decimals and percents three; a value that rounds to zero prints without
    // a minus sign, while -0.25 keeps it.
    EXPECT_EQ(PressureText(-0.00001), QStringLiteral("0.0000"));
    EXPECT_EQ(PercentText(-0.25), QStringLiteral("-0.250"));
}

} // namespace
} // namespace kve
