#include "pages.h"

#include "adc_debug_page.h"
#include "adc_page.h"
#include "exchange_page.h"
#include "integrity_page.h"
#include "measurement_page.h"
#include "metran_page.h"
#include "numeric_entry.h"
#include "page_services.h"
#include "polynomial_page.h"
#include "processing_debug_page.h"
#include "search_page.h"
#include "sensor_page.h"
#include "user_registers_page.h"

#include <QLayout>

namespace kve {
namespace {

template <class Page, class... Args>
Page* place(QWidget* sheet, Args&... args)
{
    auto* page = new Page(args..., sheet);
    sheet->layout()->addWidget(page);
    return page;
}

} // namespace

InstalledPages installPages(const TabSheets& sheets, PageServices& services)
{
    InstalledPages pages;
    pages.measurement = place<MeasurementPage>(sheets[0], services);
    pages.sensor = place<SensorPage>(sheets[1]);
    pages.adc = place<AdcPage>(sheets[2]);
    pages.polynomials = place<PolynomialPage>(sheets[3]);
    pages.exchange = place<ExchangePage>(sheets[4]);
    pages.adcDebug = place<AdcDebugPage>(sheets[5]);
    pages.processingDebug = place<ProcessingDebugPage>(sheets[6]);
    pages.search = place<SearchPage>(sheets[7]);
    pages.integrity = place<IntegrityPage>(sheets[8]);
    pages.metran = place<MetranPage>(sheets[9]);
    pages.userRegisters = place<UserRegistersPage>(sheets[10]);
    // Every marked field sits on one of these sheets; the window is their
    // common ancestor.
    if (QWidget* window = sheets[0]->window())
        installNumericEntry(*window);
    return pages;
}

} // namespace kve
