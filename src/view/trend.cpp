#include "view/trend.h"

#include "view/csv_field.h"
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

} // namespace kve
