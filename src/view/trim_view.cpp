#include "view/trim_view.h"

#include "view/numeric.h"
#include "view/units.h"

namespace kve {

namespace {

QString fixed6(double value)
{
    return QString::fromStdString(FormatFixed6(value));
}

} // namespace

QString OffsetText(const DeviceParams& params, float kpa)
{
    return fixed6(static_cast<double>(KpaToUnit(kpa, params.unit, params.diap_min, params.diap_max)));
}

TrimView ViewTrim(const DeviceParams& params)
{
    TrimView view;
    view.shift = OffsetText(params, params.SHIFT);
    view.diap = fixed6(params.DIAP);
    view.shiftScale = OffsetText(params, params.SHIFT_SCALE);
    view.diapUsr = fixed6(params.DIAP_USR);
    view.shiftUsr = OffsetText(params, params.SHIFT_USR);
    return view;
}

} // namespace kve
