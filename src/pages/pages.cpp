#include "pages/pages.h"

#include "pages/adc_debug_page.h"
#include "pages/adc_page.h"
#include "pages/check_page.h"
#include "pages/exchange_page.h"
#include "pages/integrity_page.h"
#include "pages/line_poll_page.h"
#include "pages/measurement_page.h"
#include "pages/metran_page.h"
#include "pages/page_services.h"
#include "pages/polynomial_page.h"
#include "pages/processing_debug_page.h"
#include "pages/search_page.h"
#include "pages/sensor_page.h"
#include "pages/user_registers_page.h"

#include <QLayout>

#include <type_traits>

namespace kve {
namespace {

// The page fills its tab sheet.
template <class P>
Page* build(QWidget* sheet, PageServices& services, PollControl* poll)
{
    P* page = nullptr;
    if constexpr (std::is_constructible_v<P, PageServices&, PollControl&, QWidget*>)
        page = new P(services, *poll, sheet);
    else
        page = new P(services, sheet);
    sheet->layout()->addWidget(page);
    return page;
}

template <class P>
constexpr PageSlot slot()
{
    return {P::kTab, &build<P>};
}

} // namespace

const std::array<PageSlot, kPageCount>& PageList()
{
    static const std::array<PageSlot, kPageCount> list = {
        slot<MeasurementPage>(),     slot<SensorPage>(),        slot<AdcPage>(),
        slot<PolynomialPage>(),      slot<ExchangePage>(),      slot<AdcDebugPage>(),
        slot<ProcessingDebugPage>(), slot<SearchPage>(),        slot<IntegrityPage>(),
        slot<MetranPage>(),          slot<UserRegistersPage>(), slot<LinePollPage>(),
        slot<CheckPage>(),
    };
    return list;
}

InstalledPages installPages(const std::array<QWidget*, kPageCount>& sheets, PageServices& services)
{
    InstalledPages pages;
    for (const PageSlot& slot : PageList()) {
        Page* page = slot.build(sheets[size_t(slot.tab.index)], services, pages.polls.get());
        if (auto* poll = dynamic_cast<PollControl*>(page))
            pages.polls->add(*poll);
        pages.list.push_back(page);
    }
    return pages;
}

} // namespace kve
