#pragma once

#include "pages/page.h"
#include "view/page_index.h"

#include "view/poll_control.h"

#include <array>
#include <memory>
#include <vector>

class QWidget;

namespace kve {

class PollControl;
struct PageServices;

// One page of the window: its tab, and how it is built into its tab sheet.
// The other pages stop the cyclic readings (the measured value page's, the
// line poll's) before their own exchanges: they are handed the group of them.
struct PageSlot
{
    const PageTab& tab;
    Page* (*build)(QWidget* sheet, PageServices& services, PollControl* poll);
};

// Every page of the window, in page-index order: adding a page adds one line.
const std::array<PageSlot, kPageCount>& PageList();

// The pages once built, in page-index order.
struct InstalledPages
{
    std::vector<Page*> list;
    // Every page's cyclic reading as one: what the link bar and the pages stop.
    std::shared_ptr<PollGroup> polls = std::make_shared<PollGroup>();

    // The page of a given class (the window's tests and its few direct wires).
    template <class P>
    P* find() const
    {
        for (Page* page : list)
            if (auto* found = dynamic_cast<P*>(page))
                return found;
        return nullptr;
    }
};

// Builds every page into its tab sheet (the sheets in page-index order).
InstalledPages installPages(const std::array<QWidget*, kPageCount>& sheets, PageServices& services);

} // namespace kve
