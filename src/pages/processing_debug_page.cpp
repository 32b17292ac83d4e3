// SPDX-License-Identifier: MIT
#include "pages/processing_debug_page.h"

#include "device/operations.h"
#include "pages/input_gate.h"
#include "pages/log_file.h"
#include "pages/page_services.h"
#include "pages/value_panel.h"
#include "ui_processing_debug_page.h"
#include "view/diagnostics_view.h"
#include "view/profile.h"

#include <QDateTime>
#include <QScopedValueRollback>
#include <QTimer>

namespace kve {
namespace {

// Turns the view's UTF-8 texts into the QStrings the panels take.
QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

ProcessingDebugPage::ProcessingDebugPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProcessingDebugPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    // Nothing polls yet, so stop starts disabled; Button39Click and stopPoll swap it with the
    // single-read and start buttons.
    m_ui->Button40->setEnabled(false);

    m_timer6 = new QTimer(this);
    m_timer6->setObjectName(QStringLiteral("Timer6"));
    // One-shot so that each tick arms the next only after its own read has returned, and a slow
    // device never piles ticks up behind one another.
    m_timer6->setSingleShot(true);
    m_timer6->setInterval(m_services.pollPeriodMs);
    connect(m_timer6, &QTimer::timeout, this, &ProcessingDebugPage::Timer6Timer);

    Ui::ProcessingDebugPage& ui = *m_ui;
    connect(ui.Button38, &QPushButton::clicked, this, &ProcessingDebugPage::Button38Click);
    connect(ui.Button39, &QPushButton::clicked, this, &ProcessingDebugPage::Button39Click);
    connect(ui.Button40, &QPushButton::clicked, this, &ProcessingDebugPage::Button40Click);
    // Stops what runs; heard even while a device is being waited for.
    allowDuringExchange(ui.Button40);
    // Only the user's click: showing the flag must not count as changing it.
    connect(ui.CheckBox22, &QCheckBox::clicked, this, &ProcessingDebugPage::CheckBox22Click);
}

ProcessingDebugPage::~ProcessingDebugPage() = default;

void ProcessingDebugPage::StartUp()
{
    // The timer runs from here for the whole run; its ticks read only while m_pollActive is set,
    // so start-up arms it with the poll off.
    stopPoll();
    m_timer6->start();
}

void ProcessingDebugPage::ShowProcessingValues()
{
    const ProcessingView view = ViewProcessingValues(m_services.device.params.processing);
    Ui::ProcessingDebugPage& ui = *m_ui;
    ui.Panel28->setText(text(view.IZMPsenskpa));
    ui.Panel30->setText(text(view.IZMPsensun));
    ui.Panel31->setText(text(view.IZMPavr));
    ui.Panel29->setText(text(view.IZMPsd));
    ui.Panel32->setText(text(view.IZMPcutoff));
    ui.Panel33->setText(text(view.IZMPsqr));
    ui.Panel34->setText(text(view.IZMTF));
    ui.Panel35->setText(text(view.CPUTF));
    ui.Panel36->setText(text(view.EXERR));
    ui.Panel37->setText(text(view.STATP));
    // The same unit text goes to the four labels beside the pressure stages.
    for (QLabel* unit : {ui.Label183, ui.Label214, ui.Label215, ui.Label216})
        unit->setText(text(view.unit));
    ui.Panel36->setToolTip(text(view.errorHint));
    ui.Panel37->setToolTip(text(view.stateHint));
}

void ProcessingDebugPage::AppendProcessingLog(const QDateTime& localTime)
{
    // The line is built from the values held, so a failed read logs the previous values again.
    AppendLogLine(m_logName, ProcessingLogLine(m_services.device.params.processing, LogTimeOf(localTime)),
                  m_services.notice);
}

void ProcessingDebugPage::ShowLogFlag()
{
    m_ui->CheckBox22->setChecked(m_logEnabled);
}

void ProcessingDebugPage::logIfEnabled()
{
    if (m_logEnabled)
        AppendProcessingLog(QDateTime::currentDateTime());
}

void ProcessingDebugPage::stopPoll()
{
    m_pollActive = false;
    m_ui->Button38->setEnabled(true);
    m_ui->Button39->setEnabled(true);
    m_ui->Button40->setEnabled(false);
}

void ProcessingDebugPage::Button38Click()
{
    // Filled by the read; exchangeClean judges it together with the status.
    uint16_t exception = 0;
    const ExchangeStatus status = ReadProcessingValues(m_services.device, exception);
    if (!exchangeClean(status, exception)) {
        m_services.reportExchange(status, exception);
        // A failed single read changes neither the held values, the panels nor the log.
        return;
    }
    m_valuesHeld = true;
    ShowProcessingValues();
    // Marks the panels as current, undoing any greying left by a failed poll tick.
    ShowPanelsCurrent(*this, true);
    logIfEnabled();
    m_services.dialogs.result(tr("Чтение промежуточных результатов обсчета успешно осуществлено."));
}

void ProcessingDebugPage::Button39Click()
{
    m_pollActive = true;
    m_ui->Button40->setEnabled(true);
    m_ui->Button38->setEnabled(false);
    m_ui->Button39->setEnabled(false);
    // Inside a tick the timer is off on purpose; the tick re-arms it.
    if (!m_inTick && !m_timer6->isActive())
        m_timer6->start();
    m_ui->Button40->setFocus(Qt::OtherFocusReason);
}

void ProcessingDebugPage::Button40Click()
{
    stopPoll();
    m_ui->Button38->setFocus(Qt::OtherFocusReason);
}

void ProcessingDebugPage::CheckBox22Click()
{
    // The flag alone changes here; ShowLogFlag is what sets the box from it.
    m_logEnabled = m_ui->CheckBox22->isChecked();
}

void ProcessingDebugPage::Timer6Timer()
{
    // The read pumps window events; the tick must not run again inside itself.
    m_timer6->stop();
    // Restores m_inTick to false on every way out of the tick.
    const QScopedValueRollback inTick(m_inTick, true);
    if (!m_services.isCurrentPage(kPageProcessingDebug))
        stopPoll();
    if (m_pollActive) {
        uint16_t exception = 0;
        const ExchangeStatus status = ReadProcessingValues(m_services.device, exception);
        const bool came = readSucceeded(status, exception);
        if (came) {
            m_valuesHeld = true;
            ShowProcessingValues();
        }
        // A failed read keeps the values held on screen, greyed, and logs them
        // once more, so the log keeps its one line a period; no box
        // interrupts the poll.
        ShowPanelsCurrent(*this, came);
        // Until the first good read nothing is logged, so the log never holds zeros that were not
        // read.
        if (m_valuesHeld)
            logIfEnabled();
    }
    // Re-armed whether or not the poll is on, which keeps the timer active for Button39Click to
    // find.
    m_timer6->start();
}

// ---- The window's calls -----------------------------------------------------

QPushButton* ProcessingDebugPage::focusButton() const
{
    return m_ui->Button38;
}

void ProcessingDebugPage::startUp(StartPhase phase)
{
    // The other start-up phases leave this page untouched.
    if (phase == StartPhase::PollsCleared)
        StartUp();
}

void ProcessingDebugPage::showProfile(const ProfileValues& profile)
{
    // The profile keeps the flag as a number: any non-zero value enables the log, and
    // gatherProfile writes back 1 or 0.
    setProcessingLogEnabled(profile.processingLog != 0);
    setProcessingLogName(profile.processingLogName);
}

void ProcessingDebugPage::gatherProfile(ProfileValues& profile) const
{
    profile.processingLog = processingLogEnabled() ? 1 : 0;
    profile.processingLogName = processingLogName();
}

void ProcessingDebugPage::linkShown()
{
    // The setters leave the check box alone, so the flag is shown once the window's top row is in
    // place.
    ShowLogFlag();
}

void ProcessingDebugPage::stopPolls()
{
    // Only clears the poll; the timer goes on ticking without reading.
    stopPoll();
}

} // namespace kve
