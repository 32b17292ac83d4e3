// SPDX-License-Identifier: MIT
#pragma once

#include "pages/page.h"
#include "view/page_index.h"
#include "view/poll_control.h"
#include "view/profile.h"

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QWidget;

namespace kve {

class PollControl;
struct PageServices;

// One page of the window: its tab, the keys it keeps in the settings profile
// beyond those every profile has always had, and how it is built into its tab
// sheet. The other pages stop the cyclic readings (the measured value page's,
// the line poll's) before their own exchanges: they are handed the group of
// them.
struct PageSlot
{
    const PageTab& tab;
    std::span<const PageProfileKey> profileKeys;
    Page* (*build)(QWidget* sheet, PageServices& services, PollControl* poll);
};

// Every page of the window, in page-index order: adding a page adds one line.
const std::array<PageSlot, kPageCount>& PageList();

// A page of the window, built the first time it is wanted: when its tab is
// shown, or the window or a test reaches into it. Building every page at
// start-up made the window wait for some 800 widgets it mostly never shows.
//
// Until it is built it keeps, in order, what the window asked of it (the
// start-up phases, the profile and the design lists it was shown, the hints,
// a new link) and hands the same calls to the page once it exists, so a page
// opened late shows what it would have shown built at start. What a page
// gives back (its part of the profile, its values at shut-down) is asked of
// the page itself: one never opened is built then, hidden, so the files hold
// exactly what they would have held.
class DeferredPage final : public Page
{
public:
    // built: called once the page exists, before the calls it was held are
    // handed to it (the window's wires to it).
    DeferredPage(const PageSlot& slot, QWidget* sheet, PageServices& services, PollGroup& polls,
                 std::function<void(Page&)> built);

    // The page, built now if it was not yet.
    Page& page() const;
    bool isBuilt() const { return m_page != nullptr; }
    // The tab sheet's body the page fills.
    QWidget& sheet() const { return *m_sheet; }
    // Runs a step on the page: now if it is built, else when it is.
    void whenBuilt(std::function<void(Page&)> step);

    std::span<const PageProfileKey> profileKeys() const { return m_slot.profileKeys; }

    const PageTab& tab() const override { return m_slot.tab; }
    QPushButton* focusButton() const override;
    void startUp(StartPhase phase) override;
    void shutDown(ShutPhase phase) override;
    void fillDesignLists(const DesignListsView& design) override;
    void showProfile(const ProfileValues& profile) override;
    void gatherProfile(ProfileValues& profile) const override;
    void showProfileValues() override;
    bool checkProfileFields() override;
    void gatherProfileFields() override;
    bool pageChanged(int activePage) override;
    void linkShown() override;
    void stopPolls() override;
    bool pollRunning() const override;

private:
    const PageSlot& m_slot;
    QWidget* m_sheet;
    PageServices& m_services;
    PollGroup& m_polls;
    std::function<void(Page&)> m_built;
    // Built from const calls too (a gather): the page is what this stands for.
    mutable Page* m_page = nullptr;
    mutable std::vector<std::function<void(Page&)>> m_held;
    mutable bool m_handingOver = false;
    size_t m_linkShownAt = size_t(-1); // the held link shown, when it is the last step held
};

// The pages of the window, in page-index order, each built when first wanted.
struct InstalledPages
{
    std::vector<std::unique_ptr<DeferredPage>> owned;
    std::vector<DeferredPage*> list;
    // Every built page's cyclic reading as one: what the link bar and the
    // pages stop. A page not built yet has no reading to stop.
    std::shared_ptr<PollGroup> polls = std::make_shared<PollGroup>();

    // The page at a page index, built now if it was not yet.
    Page& page(int index) const { return list.at(size_t(index))->page(); }
    // Builds every page (what walks over all of them: the screenshots, the
    // checks of every control).
    void buildAll() const;

    // The page of a given class, built now if it was not yet (the window's
    // tests and its few direct wires); none before the start-up made them.
    template <class P>
    P* find() const
    {
        if (list.empty())
            return nullptr;
        return dynamic_cast<P*>(&page(P::kTab.index));
    }
};

// The pages for their tab sheets (the sheets in page-index order); none is
// built yet. built is called with each page once it exists.
InstalledPages installPages(const std::array<QWidget*, kPageCount>& sheets, PageServices& services,
                            std::function<void(Page&)> built);

} // namespace kve
