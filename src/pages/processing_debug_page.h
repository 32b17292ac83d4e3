// SPDX-License-Identifier: MIT
#pragma once

#include "pages/page.h"
#include <QString>
#include <QWidget>

#include <memory>

class QDateTime;
class QTimer;

namespace Ui {
class ProcessingDebugPage;
}

namespace kve {

class PollControl;
struct PageServices;

// The processing diagnostics page: the stages of the measurement as the
// device computes them, with the error and state words spelled out in their
// hints, read once or once a period while the page is shown, with a log of
// its own.
class ProcessingDebugPage final : public QWidget, public Page
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPageProcessingDebug, "TabSheet7",
                                     QT_TRANSLATE_NOOP("kve::PageTab", "Отладка измерения"), false, "Button38"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;
    void startUp(StartPhase phase) override;
    void showProfile(const ProfileValues& profile) override;
    void gatherProfile(ProfileValues& profile) const override;
    void linkShown() override;
    void stopPolls() override;
    bool pollRunning() const override { return processingPollActive(); }

    ProcessingDebugPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~ProcessingDebugPage() override;

    Ui::ProcessingDebugPage& ui() { return *m_ui; }

    // Start-up: no poll, the single and start buttons enabled, the stop
    // button not, and the poll timer armed for the whole run.
    void StartUp();

    // Refreshes the page from the processing values held.
    void ShowProcessingValues();
    // Appends the values held to the processing log; a file that cannot be
    // opened is skipped silently.
    void AppendProcessingLog(const QDateTime& localTime);

    // From the settings profile (section "IZM"); the window's top row shows
    // the flag in CheckBox22.
    bool processingLogEnabled() const { return m_logEnabled; }
    void setProcessingLogEnabled(bool enabled) { m_logEnabled = enabled; }
    const QString& processingLogName() const { return m_logName; }
    void setProcessingLogName(const QString& name) { m_logName = name; }
    void ShowLogFlag();

    bool processingPollActive() const { return m_pollActive; }

public Q_SLOTS:
    void Button38Click();
    void Button39Click();
    void Button40Click();
    void CheckBox22Click();
    void Timer6Timer();

private:
    void stopPoll();
    void logIfEnabled();

    std::unique_ptr<Ui::ProcessingDebugPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    // The poll timer: one-shot, re-armed by every tick for the whole run.
    QTimer* m_timer6 = nullptr;
    bool m_pollActive = false;
    bool m_inTick = false;
    // Whether any values have come from the device yet: until then the panels
    // keep "Нет данных" rather than show zeros nobody read.
    bool m_valuesHeld = false;
    bool m_logEnabled = true;
    QString m_logName = QStringLiteral("all_izm.txt");
};

} // namespace kve
