#include "view/trend.h"

#include "view/numeric.h"
#include "view/units.h"

#include <QDateTime>

namespace kve {

void TrendHistory::add(const TrendPoint& point)
{
    m_points.push_back(point);
    while (!m_points.empty() && m_points.front().time < point.time - kSpanMs)
        m_points.pop_front();
}

namespace {

// A field as CSV wants it: quoted, with its quotes doubled, when it holds a
// separator, a quote or a line break.
QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QString TrendHistory::csv() const
{
    QString text = QStringLiteral("time,value,unit,error,exchange\n");
    for (const TrendPoint& p : m_points) {
        text += QDateTime::fromMSecsSinceEpoch(p.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u',';
        if (p.gap())
            text += QStringLiteral(",,,") + csvField(p.failure);
        else
            text += QString::fromStdString(FormatGeneral(p.value)) + u',' + csvField(p.unit) + u','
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

} // namespace kve
