// SPDX-License-Identifier: MIT
#pragma once

#include "link/transport.h"
#include "pages/page.h"
#include "view/measurement_view.h"
#include "view/poll_control.h"

#include <QString>
#include <QWidget>

#include <memory>

class QDateTime;
class QTimer;

namespace Ui {
class MeasurementPage;
}

namespace kve {

struct PageServices;
class TrendChart;

// The measured value page: value, state, contacts, counters and the reading
// buttons. It owns the cyclic poll that the other pages stop before their own
// exchanges.
class MeasurementPage final : public QWidget, public Page, public PollControl
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPageMeasurement, "TabSheet11",
                                     QT_TRANSLATE_NOOP("kve::PageTab", "Измеренное значение"), true, "Button3"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;
    void startUp(StartPhase phase) override;
    void showProfile(const ProfileValues& profile) override;
    void gatherProfile(ProfileValues& profile) const override;
    void linkShown() override;
    void stopPolls() override;
    bool pollRunning() const override { return CyclicPollActive(); }

    MeasurementPage(PageServices& services, QWidget* parent);
    ~MeasurementPage() override;

    Ui::MeasurementPage& ui() { return *m_ui; }

    // Start-up: no poll, counters at zero and shown, and the poll timer armed
    // for the whole run.
    void StartUp();

    // Refreshes the panels from the record and the three values given.
    void ShowMeasurement(uint16_t izmerr, uint16_t statp, ExchangeStatus status);
    // Refreshes the panels after a measurement read with this outcome: the
    // block that came, or the last texts greyed when none came.
    void ShowMeasurementRead(ExchangeStatus status, uint16_t exception);
    void ShowCounters();
    // Ends the poll and returns the three reading buttons to idle; the link
    // bar's device buttons and the other pages call it before their exchanges.
    void StopCyclicPoll() override;
    bool CyclicPollActive() const override { return m_pollActive; }
    // Appends the record to the measurement log; a file that cannot be opened
    // is skipped silently.
    void AppendMeasurementLog(const QDateTime& localTime);

    // From the settings profile (section "IZM"); the window's top row shows
    // the flag in CheckBox5.
    bool measurementLogEnabled() const { return m_logEnabled; }
    void setMeasurementLogEnabled(bool enabled) { m_logEnabled = enabled; }
    const QString& measurementLogName() const { return m_logName; }
    void setMeasurementLogName(const QString& name) { m_logName = name; }
    // Shows MeasurementLogEnabled in CheckBox5.
    void ShowLogFlag();

    const PollCounters& counters() const { return m_counters; }
    TrendChart& trend() { return *m_trend; }

public Q_SLOTS:
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void CheckBox5Click();
    void Timer3Timer();

private:
    void showView(const MeasurementView& view);
    void logIfEnabled();
    void addToTrend(ExchangeStatus status, uint16_t exception);

    std::unique_ptr<Ui::MeasurementPage> m_ui;
    PageServices& m_services;
    // The poll timer: one-shot, re-armed by every tick for the whole run.
    QTimer* m_timer3 = nullptr;
    TrendChart* m_trend = nullptr;
    // What the panels show, so that a failed read can keep it.
    MeasurementView m_shown;
    bool m_pollActive = false;
    PollCounters m_counters;
    bool m_logEnabled = true;
    QString m_logName = QStringLiteral("izm.txt");
};

} // namespace kve
