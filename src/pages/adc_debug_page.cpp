// SPDX-License-Identifier: MIT
#include "pages/adc_debug_page.h"

#include "device/operations.h"
#include "pages/input_gate.h"
#include "pages/log_file.h"
#include "pages/page_services.h"
#include "pages/value_panel.h"
#include "ui_adc_debug_page.h"
#include "view/profile.h"

#include <QDateTime>
#include <QScopedValueRollback>
#include <QTimer>

namespace kve {
namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The bar's share of its frame; the frame's border stays visible even at full
// scale.
void setBar(QFrame& bar, uint32_t code)
{
    const QWidget& frame = *bar.parentWidget();
    const QRect inside = frame.contentsRect();
    const int width = qMin(AdcBarWidth(code, frame.width()), inside.width());
    bar.setGeometry(inside.left(), inside.top(), width, inside.height());
}

} // namespace

AdcDebugPage::AdcDebugPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AdcDebugPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    // The bars grow from the left edge of their frames; they start empty.
    // They are filled with the desktop's selection colour, light or dark.
    for (QFrame* bar : {m_ui->Panel49, m_ui->Panel50}) {
        bar->setBackgroundRole(QPalette::Highlight);
        bar->setAutoFillBackground(true);
        setBar(*bar, 0);
    }
    m_ui->Button37->setEnabled(false);

    m_timer5 = new QTimer(this);
    m_timer5->setObjectName(QStringLiteral("Timer5"));
    m_timer5->setSingleShot(true);
    m_timer5->setInterval(m_services.pollPeriodMs);
    connect(m_timer5, &QTimer::timeout, this, &AdcDebugPage::Timer5Timer);

    Ui::AdcDebugPage& ui = *m_ui;
    connect(ui.Button34, &QPushButton::clicked, this, &AdcDebugPage::Button34Click);
    connect(ui.Button35, &QPushButton::clicked, this, &AdcDebugPage::Button35Click);
    connect(ui.Button36, &QPushButton::clicked, this, &AdcDebugPage::Button36Click);
    connect(ui.Button37, &QPushButton::clicked, this, &AdcDebugPage::Button37Click);
    // Stops what runs; heard even while a device is being waited for.
    allowDuringExchange(ui.Button37);
    // Only the user's click: showing the flag must not count as changing it.
    connect(ui.CheckBox21, &QCheckBox::clicked, this, &AdcDebugPage::CheckBox21Click);
}

AdcDebugPage::~AdcDebugPage() = default;

void AdcDebugPage::StartUp()
{
    stopPoll();
    m_timer5->start();
}

void AdcDebugPage::ShowAdcCodes()
{
    const AdcCodes& codes = m_services.device.params.adcCodes;
    m_tracking.track(codes);
    const AdcCodesView view = ViewAdcCodes(codes, m_tracking);
    Ui::AdcDebugPage& ui = *m_ui;
    ui.Panel13->setText(text(view.a1.code));
    ui.Panel19->setText(text(view.a2.code));
    ui.Panel25->setText(text(view.fifth));
    ui.Panel14->setText(text(view.a1.share));
    ui.Panel20->setText(text(view.a2.share));
    setBar(*ui.Panel49, codes.A1);
    setBar(*ui.Panel50, codes.A2);
    ui.Panel15->setText(text(view.a1.minimum));
    ui.Panel16->setText(text(view.a1.maximum));
    ui.Panel17->setText(text(view.a1.spread));
    ui.Panel21->setText(text(view.a2.minimum));
    ui.Panel22->setText(text(view.a2.maximum));
    ui.Panel23->setText(text(view.a2.spread));
    ui.Panel27->setText(text(view.supply));
    ui.Panel26->setText(text(view.error));
    ui.Panel26->setToolTip(text(view.errorHint));
}

void AdcDebugPage::AppendAdcLog(const QDateTime& localTime)
{
    AppendLogLine(m_logName, AdcLogLine(m_services.device.params.adcCodes, LogTimeOf(localTime)), m_services.notice);
}

void AdcDebugPage::ShowLogFlag()
{
    m_ui->CheckBox21->setChecked(m_logEnabled);
}

void AdcDebugPage::logIfEnabled()
{
    if (m_logEnabled)
        AppendAdcLog(QDateTime::currentDateTime());
}

void AdcDebugPage::stopPoll()
{
    m_pollActive = false;
    m_ui->Button35->setEnabled(true);
    m_ui->Button36->setEnabled(true);
    m_ui->Button37->setEnabled(false);
}

void AdcDebugPage::Button34Click()
{
    ResetAdcTracking();
    // Minimum and maximum restart from the last reading.
    if (m_codesHeld)
        ShowAdcCodes();
}

void AdcDebugPage::Button35Click()
{
    ResetAdcTracking();
    uint16_t exception = 0;
    const ExchangeStatus status = ReadAdcCodes(m_services.device, exception);
    if (!exchangeClean(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    m_codesHeld = true;
    ShowAdcCodes();
    ShowPanelsCurrent(*this, true);
    logIfEnabled();
    m_services.dialogs.result(tr("Чтение кодов АЦП успешно осуществлено."));
}

void AdcDebugPage::Button36Click()
{
    ResetAdcTracking();
    m_pollActive = true;
    m_ui->Button37->setEnabled(true);
    m_ui->Button35->setEnabled(false);
    m_ui->Button36->setEnabled(false);
    // Inside a tick the timer is off on purpose; the tick re-arms it.
    if (!m_inTick && !m_timer5->isActive())
        m_timer5->start();
    m_ui->Button37->setFocus(Qt::OtherFocusReason);
}

void AdcDebugPage::Button37Click()
{
    stopPoll();
    m_ui->Button35->setFocus(Qt::OtherFocusReason);
}

void AdcDebugPage::CheckBox21Click()
{
    m_logEnabled = m_ui->CheckBox21->isChecked();
}

void AdcDebugPage::Timer5Timer()
{
    // The read pumps window events; the tick must not run again inside itself.
    m_timer5->stop();
    const QScopedValueRollback inTick(m_inTick, true);
    if (!m_services.isCurrentPage(kPageAdcDebug))
        stopPoll();
    if (m_pollActive) {
        uint16_t exception = 0;
        const ExchangeStatus status = ReadAdcCodes(m_services.device, exception);
        const bool came = readSucceeded(status, exception);
        if (came) {
            m_codesHeld = true;
            ShowAdcCodes();
        }
        // A failed read keeps the codes held on screen, greyed, and logs them
        // once more, so the log keeps its one line a period; no box
        // interrupts the poll.
        ShowPanelsCurrent(*this, came);
        if (m_codesHeld)
            logIfEnabled();
    }
    m_timer5->start();
}

// ---- The window's calls -----------------------------------------------------

QPushButton* AdcDebugPage::focusButton() const
{
    return m_ui->Button35;
}

void AdcDebugPage::startUp(StartPhase phase)
{
    if (phase == StartPhase::PollsCleared)
        StartUp();
}

void AdcDebugPage::showProfile(const ProfileValues& profile)
{
    setAdcLogEnabled(profile.adcLog != 0);
    setAdcLogName(profile.adcLogName);
}

void AdcDebugPage::gatherProfile(ProfileValues& profile) const
{
    profile.adcLog = adcLogEnabled() ? 1 : 0;
    profile.adcLogName = adcLogName();
}

void AdcDebugPage::linkShown()
{
    ShowLogFlag();
}

void AdcDebugPage::stopPolls()
{
    stopPoll();
}

} // namespace kve
