// SPDX-License-Identifier: MIT
#include "view/calibration_check.h"

#include "view/numeric.h"
#include "view/units.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kve {

std::vector<double> DefaultCheckPercents()
{
    return {0, 25, 50, 75, 100, 75, 50, 25, 0};
}

Gathered<std::vector<double>> ParseCheckPercents(const QString& text)
{
    // Runs of blanks, semicolons and commas each count as one separator, and SkipEmptyParts drops
    // the empty items at either end, so "0, 50,,100" gives three items; because the comma is a
    // separator, "0,5" reads as the two points 0 and 5.
    static const QRegularExpression separators(QStringLiteral("[\\s;,]+"));
    const QStringList items = text.split(separators, Qt::SkipEmptyParts);
    std::vector<double> percents;
    for (const QString& item : items) {
        const Parsed<float> p = ParseFieldFloat(item.toStdString());
        // Both bounds are inclusive, and the first item out of range or not a number ends the
        // parse with that item quoted in the message.
        if (p.failed || p.value < 0.0f || p.value > 100.0f)
            return Gathered<std::vector<double>>::failure(
                QCoreApplication::translate("kve::CalibrationCheck",
                                            "Точка поверки \"%1\" должна быть числом от 0 до 100 (% диапазона).")
                    .arg(item));
        percents.push_back(double(p.value));
    }
    // The count is checked only after every item has parsed, so an empty or blank text reaches
    // this check with 0 points.
    if (int(percents.size()) < kCheckPointsMin || int(percents.size()) > kCheckPointsMax)
        return Gathered<std::vector<double>>::failure(
            QCoreApplication::translate("kve::CalibrationCheck",
                                        "Число точек поверки должно быть от %1 до %2, задано %3.")
                .arg(kCheckPointsMin)
                .arg(kCheckPointsMax)
                .arg(percents.size()));
    return {percents, {}};
}

QString CheckPercentsText(std::span<const double> percents)
{
    QStringList items;
    for (const double p : percents)
        items << QString::number(p, 'g', 6);
    return items.join(u' ');
}

std::vector<Stroke> StrokesOf(std::span<const double> percents)
{
    std::vector<Stroke> strokes(percents.size(), Stroke::Up);
    if (percents.empty())
        return strokes;
    // max_element returns the first of equal maxima: for 0 100 100 0 the top is index 1, so index
    // 2 is already Down; for 0 50 100 50 0 the top is index 2 and indices 3 and 4 turn Down.
    const auto top = std::max_element(percents.begin(), percents.end()) - percents.begin();
    for (size_t i = size_t(top) + 1; i < percents.size(); ++i)
        strokes[i] = Stroke::Down;
    return strokes;
}

CheckScale ScaleOf(uint16_t unit, float diapMinKpa, float diapMaxKpa)
{
    CheckScale scale;
    scale.unit = unit;
    // Both ends are converted with the same sensor limits, which KpaToUnit also takes for units
    // that count against the range.
    scale.lower = double(KpaToUnit(diapMinKpa, unit, diapMinKpa, diapMaxKpa));
    scale.upper = double(KpaToUnit(diapMaxKpa, unit, diapMinKpa, diapMaxKpa));
    return scale;
}

double ConvertPressure(double value, unsigned fromUnit, unsigned toUnit, float diapMinKpa, float diapMaxKpa)
{
    // Equal codes skip the round trip through kPa, so the value comes back exactly as typed.
    if (fromUnit == toUnit)
        return value;
    const long double kpa = UnitToKpa(value, fromUnit, diapMinKpa, diapMaxKpa);
    return double(KpaToUnit(kpa, toUnit, diapMinKpa, diapMaxKpa));
}

std::optional<double> AccuracyClassPercent(const QString& classText)
{
    QString text = classText.trimmed();
    if (text.endsWith(u'%'))
        text.chop(1);
    const Parsed<float> p = ParseFieldFloat(text.toStdString());
    // Written as !(value > 0) so that zero, negatives and a NaN all give no class.
    if (text.isEmpty() || p.failed || !(p.value > 0.0f))
        return std::nullopt;
    // The class as written ("0.5"), not the float nearest to it.
    return QString::number(double(p.value), 'g', 7).toDouble();
}

double DefaultStableLimit(const CheckScale& scale, double permittedError)
{
    // A fifth of the permitted error in the device's unit; fabs keeps it positive when upper lies
    // below lower. Example: span 0 … 1000 kPa and 0.5 % gives 1000 × 0.5 / 100 / 5 = 1 kPa.
    return std::fabs(scale.span()) * permittedError / 100.0 / 5.0;
}

Stability StabilityOf(std::span<const CheckReading> readings, int n, double limit)
{
    Stability s;
    // A window of zero or fewer readings is never stable: counted and spread stay 0.
    if (n <= 0)
        return s;
    float low = 0;
    float high = 0;
    // Walks from the newest reading back, stopping after n readings or at the first flagged one,
    // so a flagged reading among the last n leaves counted below n. Example: n = 3, newest
    // readings 10.1, 10.2, 10.0 give spread 0.2.
    for (auto r = readings.rbegin(); r != readings.rend() && s.counted < n; ++r) {
        // A reading the device flags as wrong breaks the window.
        if (r->measurementError())
            break;
        // The first counted reading seeds both low and high.
        low = s.counted == 0 ? r->value : std::min(low, r->value);
        high = s.counted == 0 ? r->value : std::max(high, r->value);
        ++s.counted;
    }
    s.spread = double(high) - double(low);
    // Both parts are required: a full window of n readings and a spread no wider than limit; with
    // nothing counted the spread is 0 but counted < n keeps it unstable.
    s.stable = s.counted == n && s.spread <= limit;
    return s;
}

// Russian, as the certificate prints it; the window translates it when shown.
QString VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return QString::fromUtf8(QT_TRANSLATE_NOOP("kve::CalibrationCheck", "годен"));
    case Verdict::Marginal:
        return QString::fromUtf8(QT_TRANSLATE_NOOP("kve::CalibrationCheck", "годен, на границе допуска"));
    case Verdict::Fail:
        return QString::fromUtf8(QT_TRANSLATE_NOOP("kve::CalibrationCheck", "не годен"));
    case Verdict::Incomplete:
        break;
    }
    // Incomplete, and any value outside the four named cases, ends here.
    return QString::fromUtf8(QT_TRANSLATE_NOOP("kve::CalibrationCheck", "не завершена"));
}

namespace {

Verdict judge(double share, double permitted)
{
    const double magnitude = std::fabs(share);
    // Written as !(magnitude <= permitted) so a NaN share fails as well. Example with permitted
    // 0.5 and kMarginalShare 0.8: 0.3 passes, 0.45 is marginal (above 0.4), 0.5 is still marginal,
    // 0.6 fails.
    if (!(magnitude <= permitted))
        return Verdict::Fail;
    return magnitude > kMarginalShare * permitted ? Verdict::Marginal : Verdict::Pass;
}

Verdict worse(Verdict a, Verdict b)
{
    // Relies on the declaration order Pass < Marginal < Incomplete < Fail, so a Fail outweighs a
    // point not measured.
    return int(a) > int(b) ? a : b;
}

} // namespace

PointFigures FiguresOfPoint(const CheckPoint& point, const CheckScale& scale, double permittedError)
{
    PointFigures f;
    // An unmeasured point, or one whose used count exceeds its readings, keeps the default figures
    // and the Incomplete verdict.
    if (!point.measured() || size_t(point.used) > point.readings.size())
        return f;
    // Only the newest `used` readings count; earlier ones taken while the value settled are
    // ignored.
    const auto used = std::span(point.readings).last(size_t(point.used));
    double sum = 0;
    double low = used.front().value;
    double high = low;
    for (const CheckReading& r : used) {
        sum += r.value;
        low = std::min(low, double(r.value));
        high = std::max(high, double(r.value));
    }
    f.mean = sum / double(used.size());
    f.spread = high - low;
    f.error = f.mean - point.reference;
    // Signed share of the signed span. Example: span 1000, mean 1002.5, reference 1000 gives error
    // 2.5 and gamma 0.25 %; a zero span gives gamma 0 and a Fail.
    f.gamma = scale.span() != 0 ? f.error / scale.span() * 100.0 : 0.0;
    f.verdict = scale.span() != 0 ? judge(f.gamma, permittedError) : Verdict::Fail;
    return f;
}

std::vector<PairFigures> PairsOf(std::span<const CheckPoint> points, std::span<const PointFigures> figures,
                                 const CheckScale& scale, double permittedVariation)
{
    std::vector<double> percents;
    for (const CheckPoint& p : points)
        percents.push_back(p.percent);
    // Strokes are recomputed from the percents, so they match the ones the certificate prints.
    const std::vector<Stroke> strokes = StrokesOf(percents);
    std::vector<PairFigures> pairs;
    for (size_t down = 0; down < points.size(); ++down) {
        if (strokes[down] != Stroke::Down)
            continue;
        // Counts up from down - 1 to 0, so the first match is the nearest earlier upward point
        // with exactly the same percent; the break keeps one pair per downward point, and a
        // downward point without a partner yields no pair.
        for (size_t up = down; up-- > 0;) {
            if (strokes[up] != Stroke::Up || points[up].percent != points[down].percent)
                continue;
            PairFigures pair;
            pair.up = int(up);
            pair.down = int(down);
            // figures is indexed like points. If either side is unmeasured or the span is zero,
            // the pair keeps variation 0 and Incomplete.
            if (points[up].measured() && points[down].measured() && scale.span() != 0) {
                // Example: error up +1.0, error down -0.5, span 1000 gives |1.5| / 1000 × 100 =
                // 0.15 %.
                pair.variation = std::fabs(figures[up].error - figures[down].error) / std::fabs(scale.span()) * 100.0;
                pair.verdict = judge(pair.variation, permittedVariation);
            }
            pairs.push_back(pair);
            break;
        }
    }
    return pairs;
}

CheckFigures EvaluateCheck(std::span<const CheckPoint> points, const CheckScale& scale, const CheckLimits& limits)
{
    CheckFigures c;
    for (const CheckPoint& p : points)
        c.points.push_back(FiguresOfPoint(p, scale, limits.error));
    c.pairs = PairsOf(points, c.points, scale, limits.variation);
    // No points means Incomplete; otherwise the worst verdict of every point and pair wins, e.g. a
    // marginal point and an unmeasured pair give Incomplete, and any Fail gives Fail.
    Verdict overall = points.empty() ? Verdict::Incomplete : Verdict::Pass;
    for (const PointFigures& f : c.points)
        overall = worse(overall, f.verdict);
    for (const PairFigures& p : c.pairs)
        overall = worse(overall, p.verdict);
    c.overall = overall;
    return c;
}

namespace {

// "-0.0000" says nothing a zero would not.
QString fixed(double value, int decimals)
{
    const QString text = QString::number(value, 'f', decimals);
    // With the 3 or 4 decimals used here, a minus followed only by zeros and the point (e.g.
    // -0.00003 printed as "-0.0000") loses the minus and becomes "0.0000"; any non-zero digit
    // keeps it.
    return text.startsWith(u'-') && text.count(u'0') == text.size() - 2 ? text.mid(1) : text;
}

} // namespace

QString PressureText(double value)
{
    return fixed(value, 4);
}

QString PercentText(double value)
{
    return fixed(value, 3);
}

} // namespace kve
