// SPDX-License-Identifier: MIT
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
#include "view/check_certificate.h"
#include "view/line_poll.h"

#include <QLayout>

#include <type_traits>
#include <utility>

namespace kve {
namespace {

// The page fills its tab sheet.
template <class P>
Page* build(QWidget* sheet, PageServices& services, PollControl* poll)
{
    // The page pointer is filled by exactly one of the two constructions below; which one is
    // settled at compile time.
    P* page = nullptr;
    // A page class whose constructor also takes the poll control gets it, dereferenced, so the
    // pointer must not be null for such a page. DeferredPage always passes the address of its poll
    // group. Any other page gets only the services and its sheet.
    if constexpr (std::is_constructible_v<P, PageServices&, PollControl&, QWidget*>)
        page = new P(services, *poll, sheet);
    else
        page = new P(services, sheet);
    // The sheet must already carry a layout. Adding the page to it also makes the sheet the page
    // widget's parent, so Qt deletes the page with the sheet.
    sheet->layout()->addWidget(page);
    return page;
}

template <class P>
constexpr PageSlot slot(std::span<const PageProfileKey> profileKeys = {})
{
    // profileKeys defaults to an empty span, for pages that keep no profile keys of their own.
    return {P::kTab, profileKeys, &build<P>};
}

} // namespace

const std::array<PageSlot, kPageCount>& PageList()
{
    // The list is built once, on the first call. Its entries must stay in page-index order:
    // InstalledPages::page finds a page by its position in this list, while installPages picks its
    // sheet by tab.index. If the two orders differ, page(i) returns a page that is not on sheet i.
    static const std::array<PageSlot, kPageCount> list = {
        slot<MeasurementPage>(),
        slot<SensorPage>(),
        slot<AdcPage>(),
        slot<PolynomialPage>(),
        slot<ExchangePage>(),
        slot<AdcDebugPage>(),
        slot<ProcessingDebugPage>(),
        slot<SearchPage>(),
        slot<IntegrityPage>(),
        slot<MetranPage>(),
        slot<UserRegistersPage>(),
        slot<LinePollPage>(kLinePollProfileKeys),
        slot<CheckPage>(kCheckProfileKeys),
    };
    return list;
}

DeferredPage::DeferredPage(const PageSlot& slot, QWidget* sheet, PageServices& services, PollGroup& polls,
                           std::function<void(Page&)> built)
    : m_slot(slot), m_sheet(sheet), m_services(services), m_polls(polls), m_built(std::move(built))
{
}

Page& DeferredPage::page() const
{
    if (m_page)
        return *m_page;
    // This is reached from const callers too, such as gatherProfile, so the first gather or
    // shut-down builds a page that was never opened.
    m_page = m_slot.build(m_sheet, m_services, &m_polls);
    // Only pages that are also PollControls join the group, so the group holds the readings of
    // built pages only.
    if (auto* poll = dynamic_cast<PollControl*>(m_page))
        m_polls.add(*poll);
    // The window's wiring runs before the held calls, so a held step already reaches a wired page.
    if (m_built)
        m_built(*m_page);
    // A step given while the held ones run (one of them pumped events) waits
    // its turn behind them: the page sees every call in the order given.
    m_handingOver = true;
    // The loop uses an index and rereads size() each pass. A step that pumps events can cause
    // whenBuilt to push more steps while the hand-over is under way, and those run in turn. For
    // example, with [startUp, showProfile] held, a linkShown arriving during showProfile becomes
    // the third step and runs after it.
    for (size_t i = 0; i < m_held.size(); ++i) {
        // The step is moved out before it runs. A push_back made during the run may reallocate the
        // vector without touching the function being called.
        const std::function<void(Page&)> step = std::move(m_held[i]);
        step(*m_page);
    }
    m_held.clear();
    m_handingOver = false;
    return *m_page;
}

// Once the page is built and no hand-over is running, a step runs at once. Otherwise it queues
// behind the held ones, which keeps the order in which the page sees the calls.
void DeferredPage::whenBuilt(std::function<void(Page&)> step)
{
    if (m_page && !m_handingOver)
        step(*m_page);
    else
        m_held.push_back(std::move(step));
}

QPushButton* DeferredPage::focusButton() const
{
    // This does not build the page: it returns null until something else builds it.
    return m_page ? m_page->focusButton() : nullptr;
}

void DeferredPage::startUp(StartPhase phase)
{
    whenBuilt([phase](Page& page) { page.startUp(phase); });
}

void DeferredPage::fillDesignLists(const DesignListsView& design)
{
    whenBuilt([design](Page& page) { page.fillDesignLists(design); });
}

void DeferredPage::showProfile(const ProfileValues& profile)
{
    // The lambda holds its own copy of the profile values, so the caller's object may change or go
    // away before the page is built.
    whenBuilt([profile](Page& page) { page.showProfile(profile); });
}

void DeferredPage::showProfileValues()
{
    whenBuilt([](Page& page) { page.showProfileValues(); });
}

void DeferredPage::linkShown()
{
    // It shows the link as it is when it runs: one held is as good as the
    // dozens a bus search would otherwise heap up.
    if (!m_page && !m_held.empty() && m_held.size() - 1 == m_linkShownAt)
        return;
    // The first test above drops the call only when the last held step is already a linkShown. For
    // example, with [startUp, linkShown] held, m_linkShownAt is 1 and size()-1 is 1, so the repeat
    // is dropped. If a startUp was queued after it, size()-1 is 2 and a new linkShown is held.
    whenBuilt([](Page& page) { page.linkShown(); });
    if (!m_page)
        m_linkShownAt = m_held.size() - 1;
}

void DeferredPage::shutDown(ShutPhase phase)
{
    // The shut-down gathering calls build an unopened page, so its values come from the page
    // itself and not from held calls.
    page().shutDown(phase);
}

void DeferredPage::gatherProfile(ProfileValues& profile) const
{
    page().gatherProfile(profile);
}

bool DeferredPage::checkProfileFields()
{
    return page().checkProfileFields();
}

void DeferredPage::gatherProfileFields()
{
    page().gatherProfileFields();
}

// A page not built yet has nothing under way for a page change, a close or
// a wait cursor to care about.
bool DeferredPage::pageChanged(int activePage)
{
    return m_page && m_page->pageChanged(activePage);
}

void DeferredPage::stopPolls()
{
    if (m_page)
        m_page->stopPolls();
}

bool DeferredPage::pollRunning() const
{
    return m_page && m_page->pollRunning();
}

void InstalledPages::buildAll() const
{
    // Calling page() is enough: it builds the page and hands over its held calls.
    for (DeferredPage* page : list)
        page->page();
}

InstalledPages installPages(const std::array<QWidget*, kPageCount>& sheets, PageServices& services,
                            std::function<void(Page&)> built)
{
    InstalledPages pages;
    for (const PageSlot& slot : PageList()) {
        // Each DeferredPage keeps a reference to *pages.polls. The group lives behind a
        // shared_ptr, and the pages behind unique_ptrs, so those addresses stay put when the
        // vector grows and when the returned InstalledPages is moved.
        pages.owned.push_back(
            std::make_unique<DeferredPage>(slot, sheets[size_t(slot.tab.index)], services, *pages.polls, built));
        pages.list.push_back(pages.owned.back().get());
    }
    return pages;
}

} // namespace kve
