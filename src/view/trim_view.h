#pragma once

// Zero and span trimming: the trim fields of the sensor settings page. The
// device keeps offsets in kPa; the page shows them in the output unit.

#include "device/device_params.h"

#include <QString>

namespace kve {

// The trim fields (ShowTrim): offsets in the unit held, factors as they are,
// all "%-13.6f".
struct TrimView
{
    QString shift;      // Edit12, SHIFT
    QString diap;       // Edit13, DIAP
    QString shiftScale; // Edit14, SHIFT_SCALE
    QString diapUsr;    // Edit15, DIAP_USR
    QString shiftUsr;   // Edit16, SHIFT_USR
};
TrimView ViewTrim(const DeviceParams& params);
// An offset in kPa as the page shows it in the unit held.
QString OffsetText(const DeviceParams& params, float kpa);

} // namespace kve
