// SPDX-License-Identifier: MIT
#pragma once

#include "pages/page.h"
#include "view/bus_search.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QTimer;

namespace Ui {
class SearchPage;
}

namespace kve {

class PollControl;
struct PageServices;

// The page "Поиск": which baud rates, parities and addresses the bus search tries, and what it found.
// The search runs inside the start button's handler and keeps the window
// alive between probes; the stop button ends it after the probe under way.
class SearchPage final : public QWidget, public Page, private SearchHost
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPageSearch, "TabSheet1", QT_TRANSLATE_NOOP("kve::PageTab", "Поиск"), true,
                                     "Button41"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;
    void startUp(StartPhase phase) override;
    void shutDown(ShutPhase phase) override;
    void showProfile(const ProfileValues& profile) override;
    void gatherProfile(ProfileValues& profile) const override;
    void showProfileValues() override;
    void gatherProfileFields() override;
    void stopPolls() override;

    SearchPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~SearchPage() override;

    Ui::SearchPage& ui() { return *m_ui; }

    void GatherSearchSettings();
    // The boxes and lists from the search settings, then the found list.
    void ShowSearchSettings();
    void ShowFoundList();
    // Empties the found list and shows it; no search is running afterwards.
    void ClearFoundList();
    void RunSearch();
    // Start-up: the 57600 box is unticked whatever the settings hold.
    void UntickRate57600();

    // Kept in the settings profile.
    const SearchSettings& searchSettings() const { return m_settings; }
    void setSearchSettings(const SearchSettings& settings) { m_settings = settings; }
    bool fastSearch() const;
    void setFastSearch(bool fast);

    bool searchRunning() const { return m_running; }
    const FoundList& foundList() const { return m_found; }

Q_SIGNALS:
    // LockControlsForSearch (true) and UnlockControlsForSearch (false): the
    // window disables and enables the controls that must not move meanwhile.
    void controlsLocked(bool locked);
    // A found device has been taken as the link (ListBox1Click).
    void deviceTaken(uint16_t address);

public Q_SLOTS:
    void Button41Click();
    void Button42Click();
    void ListBox1Click();
    // "Сохранить список в файл…": the found devices as CSV.
    void SaveFoundList();
    // "Инвентаризация линии…": the search, then every device found read,
    // written with its reports into a new folder of the one chosen.
    void ButtonInventoryClick();

private:
    void LockControlsForSearch();
    void UnlockControlsForSearch();
    // The list is saved only when there is one and no search is adding to it.
    void enableSaveFoundList();
    // The search's progress and list are painted at most ten times a second.
    void paceProgressPainting();
    void paintProgress(bool on);

    // SearchHost
    void ShowProbe(const SearchProbe& probe) override;
    void ShowFound(const FoundList& found, size_t count) override;
    void ProcessEvents() override;
    bool StopRequested() override { return !m_running; }

    std::unique_ptr<Ui::SearchPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusSearch m_search;
    SearchSettings m_settings;
    FoundList m_found{};
    bool m_running = false;
    // From the start of RunSearch to its end, whatever the stop button did to
    // m_running meanwhile.
    bool m_searching = false;
    QElapsedTimer m_searchClock;
    QElapsedTimer m_progressPainted;
    // Paints the progress a fast run of probes left unpainted.
    QTimer* m_progressPaint = nullptr;
    QAction* m_saveList = nullptr;
};

} // namespace kve
