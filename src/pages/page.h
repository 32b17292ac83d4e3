// SPDX-License-Identifier: MIT
#pragma once

#include "view/page_index.h"

#include <QCoreApplication>
#include <QString>

class QPushButton;

namespace kve {

struct DesignListsView;
struct ProfileValues;

// The tab a page sits on: known before the page is built, so the window can
// show its tabs while the splash card covers them.
struct PageTab
{
    PageIndex index;
    const char* sheetName; // the tab sheet's component name
    const char* caption;
    bool shown;              // a hidden tab is reached only through the profile's page index
    const char* focusButton; // takes the focus after a page change
};

// The caption in the window's language (the tables hold the Russian one).
inline QString PageCaption(const PageTab& tab)
{
    return QCoreApplication::translate("kve::PageTab", tab.caption);
}

// The points of the window's start-up at which pages act. Within a phase the
// pages run in page-index order.
enum class StartPhase
{
    Built,        // every page built, before the profile is loaded
    ListsFilled,  // the profile and the design lists loaded, the lists filled
    ProfileShown, // the pages show the profile's values
    PollsCleared, // the port is open: no reading runs, counters at zero
    ValuesShown,  // the pages show the values held, before the first exchange
};

enum class ShutPhase
{
    BeforeLinkSaved, // what goes into the link settings file
    ForProfile,      // quietly, for the settings profile
};

// What the window asks of every page. Each call has a default that does
// nothing, so a page implements only the steps it takes part in.
class Page
{
public:
    virtual ~Page() = default;

    virtual const PageTab& tab() const = 0;
    virtual QPushButton* focusButton() const = 0;

    virtual void startUp(StartPhase) {}
    virtual void shutDown(ShutPhase) {}

    // The design lists of the settings profile, once they are loaded.
    virtual void fillDesignLists(const DesignListsView&) {}
    // The program settings of the profile: shown after a load, gathered
    // before a save.
    virtual void showProfile(const ProfileValues&) {}
    virtual void gatherProfile(ProfileValues&) const {}
    // After a load from the menu: the page shows the device values the
    // profile brought, so a later save does not write old ones back over them.
    virtual void showProfileValues() {}
    // Before a save from the menu: a field that is not a value stops the save
    // with its own message and nothing is written.
    virtual bool checkProfileFields() { return true; }
    // Then every page gives what it shows, without messages.
    virtual void gatherProfileFields() {}

    // Another page, or this one, became the active page. True when the page
    // changed what it shows and the window should repaint.
    virtual bool pageChanged(int /*activePage*/) { return false; }
    // The link bar shows a new link or log setting.
    virtual void linkShown() {}
    // The window closes: cyclic readings and searches end.
    virtual void stopPolls() {}
    // A cyclic reading runs: its exchanges go on while the user works, and
    // the window shows no wait cursor for them.
    virtual bool pollRunning() const { return false; }
};

} // namespace kve
