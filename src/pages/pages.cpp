#include "pages/pages.h"

#include "pages/adc_debug_page.h"
#include "pages/adc_page.h"
#include "pages/exchange_page.h"
#include "pages/integrity_page.h"
#include "pages/measurement_page.h"
#include "pages/metran_page.h"
#include "pages/page_services.h"
#include "pages/polynomial_page.h"
#include "pages/processing_debug_page.h"
#include "pages/search_page.h"
#include "pages/sensor_page.h"
#include "pages/user_registers_page.h"

#include <QLayout>

namespace kve {
namespace {

// The page fills its tab sheet.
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
    pages.measurement = place<MeasurementPage>(sheets[kPageMeasurement], services);
    // The other pages stop the measured value poll before their own exchanges.
    PollControl& poll = *pages.measurement;
    pages.sensor = place<SensorPage>(sheets[kPageSensor], services, poll);
    pages.adc = place<AdcPage>(sheets[kPageAdc], services, poll);
    pages.polynomials = place<PolynomialPage>(sheets[kPagePolynomials], services, poll);
    pages.exchange = place<ExchangePage>(sheets[kPageExchange], services, poll);
    pages.adcDebug = place<AdcDebugPage>(sheets[kPageAdcDebug], services, poll);
    pages.processingDebug = place<ProcessingDebugPage>(sheets[kPageProcessingDebug], services, poll);
    pages.search = place<SearchPage>(sheets[kPageSearch], services, poll);
    pages.integrity = place<IntegrityPage>(sheets[kPageIntegrity], services, poll);
    pages.metran = place<MetranPage>(sheets[kPageMetran], services, poll);
    pages.userRegisters = place<UserRegistersPage>(sheets[kPageUserRegisters], services, poll);
    return pages;
}

} // namespace kve
