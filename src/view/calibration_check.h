// SPDX-License-Identifier: MIT
#pragma once

// The calibration check of a transmitter against a reference instrument: the
// points of the run, when the device's reading counts as settled, and the
// figures of the result (error, its share of the span, the variation between
// the upward and the downward stroke) with their verdicts. Everything here is
// arithmetic over recorded readings; running the check lives in
// check_run.h, the certificate in check_certificate.h.

#include "view/gathered.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kve {

inline constexpr int kCheckPointsMin = 3;
inline constexpr int kCheckPointsMax = 21;
inline constexpr int kCheckReadingsMin = 2;
inline constexpr int kCheckReadingsMax = 1000;

// 0, 25, 50, 75, 100 % up and back down again.
std::vector<double> DefaultCheckPercents();
// The points as typed: percents of the range separated by blanks, ";" or
// "," ("0 25 50", "0;50;100", "0, 50, 100"; a decimal takes a "."). 3 to 21
// points within 0 … 100 %, or the message.
Gathered<std::vector<double>> ParseCheckPercents(const QString& text);
QString CheckPercentsText(std::span<const double> percents);

enum class Stroke
{
    Up,
    Down,
};
// Up to the first highest point, down after it: 0 50 100 50 0 is up, up,
// up, down, down.
std::vector<Stroke> StrokesOf(std::span<const double> percents);

// The measurement range of the device in its output unit.
struct CheckScale
{
    uint16_t unit = 2; // the device's unit code
    double lower = 0;  // diap_min in that unit
    double upper = 0;  // diap_max in that unit

    double span() const { return upper - lower; }
    // The pressure to apply for a share of the range.
    double nominal(double percent) const { return lower + percent / 100.0 * span(); }
};
// From the sensor limits the device keeps in kPa.
CheckScale ScaleOf(uint16_t unit, float diapMinKpa, float diapMaxKpa);

// A reading typed in one unit, in the device's unit (percent counts against
// the sensor limits). Unknown codes leave the value as it is.
double ConvertPressure(double value, unsigned fromUnit, unsigned toUnit, float diapMinKpa, float diapMaxKpa);

// The permitted error in percent of span from the device's accuracy class
// text ("0.5", "0,5", "0.25%"); none for an empty text, one that is not a
// number, or one not above zero: then the engineer types it.
std::optional<double> AccuracyClassPercent(const QString& classText);

// Unless set, the readings of a point may spread over a fifth of the
// permitted error: well inside the tolerance, yet above a quiet device's noise.
double DefaultStableLimit(const CheckScale& scale, double permittedError);

struct CheckReading
{
    float value = 0;        // PIZMF, in the device's unit
    uint16_t errorWord = 0; // IZMERR as read
    bool rejected = false;  // the value was no number, or beyond ±1e7
    bool measurementError() const { return rejected || (errorWord & 0x0FFF) != 0; }
};

// The reading is settled when the last n readings are all free of
// measurement errors and lie within limit of each other (max - min).
struct Stability
{
    int counted = 0;   // readings of the window so far (at most n)
    double spread = 0; // max - min of them
    bool stable = false;
};
Stability StabilityOf(std::span<const CheckReading> readings, int n, double limit);

// One point as measured: every reading taken there, the last `used` of them
// averaged (0 while the point is not measured).
struct CheckPoint
{
    double percent = 0;
    double nominal = 0;   // pressure to apply, device unit
    double reference = 0; // the reference instrument's reading, device unit
    std::vector<CheckReading> readings;
    int used = 0;
    bool measured() const { return used > 0; }
};

struct CheckLimits
{
    double error = 0;     // permitted error, % of span
    double variation = 0; // permitted variation, % of span
};

// A share of the permitted error above which a passing point is marginal:
// worth a trim although it passed.
inline constexpr double kMarginalShare = 0.8;

enum class Verdict
{
    Pass,
    Marginal,
    Incomplete, // a point was not measured
    Fail,       // outweighs the points not measured
};
QString VerdictText(Verdict verdict);

struct PointFigures
{
    double mean = 0;   // the device's mean over the used readings
    double spread = 0; // max - min of them
    double error = 0;  // mean - reference, device unit
    double gamma = 0;  // error / span x 100, %
    Verdict verdict = Verdict::Incomplete;
};

// The variation at a share the run passes upward and downward.
struct PairFigures
{
    int up = 0;   // point index on the upward stroke
    int down = 0; // its partner on the way down
    // |error up - error down| / span x 100: the difference of the two
    // readings at the same pressure, each taken against its own reference.
    double variation = 0;
    Verdict verdict = Verdict::Incomplete;
};

struct CheckFigures
{
    std::vector<PointFigures> points;
    std::vector<PairFigures> pairs;
    Verdict overall = Verdict::Incomplete;
};

PointFigures FiguresOfPoint(const CheckPoint& point, const CheckScale& scale, double permittedError);
// Each downward point pairs with the last upward point of the same share.
std::vector<PairFigures> PairsOf(std::span<const CheckPoint> points, std::span<const PointFigures> figures,
                                 const CheckScale& scale, double permittedVariation);
CheckFigures EvaluateCheck(std::span<const CheckPoint> points, const CheckScale& scale, const CheckLimits& limits);

// Numbers on the certificate and in the results, whatever the locale: the
// device's unit with 4 decimals, percents with 3.
QString PressureText(double value);
QString PercentText(double value);

} // namespace kve
