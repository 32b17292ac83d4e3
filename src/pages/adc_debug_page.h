// SPDX-License-Identifier: MIT
#pragma once

#include "pages/page.h"
#include "view/diagnostics_view.h"

#include <QString>
#include <QWidget>

#include <memory>

class QDateTime;
class QTimer;

namespace Ui {
class AdcDebugPage;
}

namespace kve {

class PollControl;
struct PageServices;

// The ADC diagnostics page: raw codes, their share of full scale with a bar,
// and the minimum, maximum and spread of the two main channels, read once or
// once a period while the page is shown, with a log of its own.
class AdcDebugPage final : public QWidget, public Page
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPageAdcDebug, "TabSheet6", QT_TRANSLATE_NOOP("kve::PageTab", "Отладка АЦП"),
                                     false, "Button35"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;
    void startUp(StartPhase phase) override;
    void showProfile(const ProfileValues& profile) override;
    void gatherProfile(ProfileValues& profile) const override;
    void linkShown() override;
    void stopPolls() override;
    bool pollRunning() const override { return adcPollActive(); }

    AdcDebugPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~AdcDebugPage() override;

    Ui::AdcDebugPage& ui() { return *m_ui; }

    // Start-up: no poll, the single and start buttons enabled, the stop
    // button not, and the poll timer armed for the whole run.
    void StartUp();

    // Refreshes the page from the codes held and tracks A1 and A2 once more.
    void ShowAdcCodes();
    void ResetAdcTracking() { m_tracking.reset(); }
    // Appends the codes held to the ADC log; a file that cannot be opened is
    // skipped silently.
    void AppendAdcLog(const QDateTime& localTime);

    // From the settings profile (section "ADC"); the window's top row shows
    // the flag in CheckBox21.
    bool adcLogEnabled() const { return m_logEnabled; }
    void setAdcLogEnabled(bool enabled) { m_logEnabled = enabled; }
    const QString& adcLogName() const { return m_logName; }
    void setAdcLogName(const QString& name) { m_logName = name; }
    void ShowLogFlag();

    bool adcPollActive() const { return m_pollActive; }
    const AdcTracking& tracking() const { return m_tracking; }

public Q_SLOTS:
    void Button34Click();
    void Button35Click();
    void Button36Click();
    void Button37Click();
    void CheckBox21Click();
    void Timer5Timer();

private:
    void stopPoll();
    void logIfEnabled();

    std::unique_ptr<Ui::AdcDebugPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    // The poll timer: one-shot, re-armed by every tick for the whole run.
    QTimer* m_timer5 = nullptr;
    bool m_pollActive = false;
    bool m_inTick = false;
    AdcTracking m_tracking;
    // Whether any codes have come from the device yet: until then the panels
    // keep "Нет данных" rather than show zeros nobody read.
    bool m_codesHeld = false;
    bool m_logEnabled = true;
    QString m_logName = QStringLiteral("adc.txt");
};

} // namespace kve
