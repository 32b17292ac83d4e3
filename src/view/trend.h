// SPDX-License-Identifier: MIT
#pragma once

// The trend of the measured value: the readings of the last ten minutes,
// cyclic and single, with the unit and the range limits they are shown
// against, and the value axis they are drawn on.

#include "device/device_params.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

namespace kve {

// One read on the trend: a reading in the unit the device named with it, or
// a gap, when no reading came, with the reason.
struct TrendPoint
{
    qint64 time = 0;    // local time, milliseconds since the epoch
    float value = 0.0f; // in the unit of the reading
    bool measurementError = false;
    QString unit;    // the reading's own unit text
    QString failure; // not empty: a gap, and why

    bool gap() const { return !failure.isEmpty(); }
};

// The reads of the last span, oldest first.
class TrendHistory
{
public:
    static constexpr qint64 kSpanMs = 10 * 60 * 1000;

    // Adds a read and lets go of those older than the span before it.
    void add(const TrendPoint& point);
    void clear() { m_points.clear(); }
    const std::deque<TrendPoint>& points() const { return m_points; }

    // "time,value,unit,error,exchange" lines with a header, the time as
    // "YYYY-MM-DD hh:mm:ss.zzz", numbers with "." whatever the locale; each
    // reading with its own unit, each gap as a row with only the time and
    // the exchange's failure.
    QString csv() const;

private:
    std::deque<TrendPoint> m_points;
};

// The lower and upper range limits in the unit of a reading (its STATP unit
// code), from the sensor range held in kPa; nothing while no range is known.
struct TrendLimits
{
    double lower;
    double upper;
};
std::optional<TrendLimits> TrendRange(const DeviceParams& params, unsigned unitCode);

// The value axis of the trend: its ends, and ticks at round values from the
// first one inside it, one step apart.
struct TrendAxis
{
    double low;
    double high;
    double firstTick;
    double step;  // 1, 2, 2.5 or 5 times a power of ten
    int decimals; // what the tick labels need to tell the ticks apart
};
// The axis for values from lowest to highest, with a margin of a twentieth of
// their span on each side and three to seven ticks. A span narrower than a
// thousandth of the values (and than 0.001, ten steps of the shown fourth
// decimal) is widened to that around its middle, so that a steady reading
// shows as a steady line and not as the noise of its last digit.
TrendAxis TrendAxisFor(double lowest, double highest);

} // namespace kve
