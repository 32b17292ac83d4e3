// SPDX-License-Identifier: MIT
#include "view/trend.h"

#include "view/csv_field.h"
#include "view/numeric.h"
#include "view/units.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace kve {

void TrendHistory::add(const TrendPoint& point)
{
    m_points.push_back(point);
    while (!m_points.empty() && m_points.front().time < point.time - kSpanMs)
        m_points.pop_front();
}

QString TrendHistory::csv() const
{
    QString text = QStringLiteral("time,value,unit,error,exchange\n");
    for (const TrendPoint& p : m_points) {
        text += QDateTime::fromMSecsSinceEpoch(p.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u',';
        if (p.gap())
            text += QStringLiteral(",,,") + CsvField(p.failure);
        else
            text += QString::fromStdString(FormatGeneral(p.value)) + u',' + CsvField(p.unit) + u','
                    + (p.measurementError ? u'1' : u'0') + u',';
        text += u'\n';
    }
    return text;
}

std::optional<TrendLimits> TrendRange(const DeviceParams& params, unsigned unitCode)
{
    if (!(params.diap_max > params.diap_min) || unitCode >= kUnitCodes)
        return std::nullopt;
    return TrendLimits{double(KpaToUnit(params.diap_min, unitCode, params.diap_min, params.diap_max)),
                       double(KpaToUnit(params.diap_max, unitCode, params.diap_min, params.diap_max))};
}

namespace {

constexpr double kAxisMargin = 0.05;    // of the span, on each side
constexpr double kNarrowestSpan = 1e-3; // of the values' magnitude, and absolute
constexpr int kTickIntervals = 6;       // at most, over the span with its margins

struct RoundStep
{
    double step;
    int decimals;
};

// The smallest of 1, 2, 2.5 and 5 times a power of ten that is not below
// raw; 2.5 needs one decimal more than its power of ten.
RoundStep roundStepAbove(double raw)
{
    for (int power = int(std::floor(std::log10(raw)));; ++power) {
        const double unit = std::pow(10.0, power);
        for (const double mantissa : {1.0, 2.0, 2.5, 5.0}) {
            // A hair of tolerance, so that a raw step that is already round
            // is not pushed to the next one by its last bit.
            if (mantissa * unit >= raw * (1 - 1e-9))
                return {mantissa * unit, std::max(0, -power + (mantissa == 2.5 ? 1 : 0))};
        }
    }
}

} // namespace

TrendAxis TrendAxisFor(double lowest, double highest)
{
    if (!std::isfinite(highest - lowest) || lowest > highest)
        return TrendAxisFor(0.0, 1.0);
    const double narrowest = kNarrowestSpan * std::max({std::abs(lowest), std::abs(highest), 1.0});
    if (highest - lowest < narrowest) {
        const double middle = (lowest + highest) / 2;
        lowest = middle - narrowest / 2;
        highest = middle + narrowest / 2;
    }
    const double margin = (highest - lowest) * kAxisMargin;
    const double low = lowest - margin;
    const double high = highest + margin;
    const RoundStep round = roundStepAbove((high - low) / kTickIntervals);
    // A whole number of steps; the tolerance keeps a tick that sits on the
    // end, and a tick at zero is zero and not a negative hair of it.
    double firstTick = std::ceil(low / round.step - 1e-9) * round.step;
    if (std::abs(firstTick) < round.step * 1e-9)
        firstTick = 0.0;
    return {low, high, firstTick, round.step, round.decimals};
}

} // namespace kve
