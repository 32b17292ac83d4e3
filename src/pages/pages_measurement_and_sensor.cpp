#include "pages.h"

namespace kve {

void installMeasurementAndSensorPages(const TabSheets& sheets)
{
    (void)sheets;
}

} // namespace kve
