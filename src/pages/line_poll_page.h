// SPDX-License-Identifier: MIT
#pragma once

#include "pages/page.h"
#include "view/line_log.h"
#include "view/line_poll.h"
#include "view/poll_control.h"

#include <QWidget>

#include <memory>
#include <optional>

class QTimer;

namespace Ui {
class LinePollPage;
}

namespace kve {

class LineTrendChart;
struct PageServices;

// The page "Опрос линии": the devices of the line in a table, read in turn
// by a cyclic poll, with their trend and a crash-safe log. Other pages stop
// its poll as they stop the measured value page's, and it stops when another
// page becomes the active one.
class LinePollPage final : public QWidget, public Page, public PollControl
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPageLinePoll, "TabSheetLinePoll",
                                     QT_TRANSLATE_NOOP("kve::PageTab", "Опрос линии"), true, "LineStartButton"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;
    void showProfile(const ProfileValues& profile) override;
    void gatherProfile(ProfileValues& profile) const override;
    void stopPolls() override;
    bool pollRunning() const override { return CyclicPollActive(); }

    LinePollPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~LinePollPage() override;

    Ui::LinePollPage& ui() { return *m_ui; }
    LineTrendChart& trend() { return *m_trend; }
    const LinePoll& poll() const { return m_linePoll; }
    const LineLog& log() const { return m_log; }

    // The devices to poll, from anywhere (a search, a line inventory): the
    // table shows them; a device already there keeps its readings. Taken
    // after the cycle under way when a poll runs.
    void setDevices(const std::vector<LineDevice>& devices);
    // What the last bus search found, for "Из результатов поиска".
    void setLastFound(const FoundList& found) { m_lastFound = found; }

    bool CyclicPollActive() const override { return m_active; }
    void StopCyclicPoll() override;

public Q_SLOTS:
    void LineAddButtonClick();
    void LineFromSearchButtonClick();
    void LineRemoveButtonClick();
    void LineClearButtonClick();
    void LineStartButtonClick();
    void LineStopButtonClick();
    void LineResetButtonClick();
    void LineTimerTimer();

private:
    void showDevices();
    void showRows();
    void enableControls();
    void applyPending();

    std::unique_ptr<Ui::LinePollPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    LinePoll m_linePoll;
    LineLog m_log;
    LineTrendChart* m_trend = nullptr;
    // One-shot: armed after each cycle while the poll runs.
    QTimer* m_timer = nullptr;
    bool m_active = false;
    bool m_inCycle = false;
    std::optional<std::vector<LineDevice>> m_pending;
    FoundList m_lastFound{};
    qint64 m_cycleStart = 0;
};

} // namespace kve
