#include "pages.h"

#include "adc_debug_page.h"
#include "adc_page.h"
#include "measurement_page.h"
#include "numeric_entry.h"
#include "polynomial_page.h"
#include "processing_debug_page.h"
#include "sensor_page.h"

#include <QLayout>

namespace kve {
namespace {

void place(QWidget* sheet, QWidget* page)
{
    page->setParent(sheet);
    sheet->layout()->addWidget(page);
}

} // namespace

void installMeasurementAndSensorPages(const TabSheets& sheets)
{
    place(sheets[0], new MeasurementPage);
    place(sheets[1], new SensorPage);
    place(sheets[2], new AdcPage);
    place(sheets[3], new PolynomialPage);
    place(sheets[5], new AdcDebugPage);
    place(sheets[6], new ProcessingDebugPage);
    // Every marked field sits on one of these sheets; the window is their
    // common ancestor.
    if (QWidget* window = sheets[0]->window())
        installNumericEntry(*window);
}

} // namespace kve
