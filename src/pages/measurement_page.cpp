// SPDX-License-Identifier: MIT
#include "pages/measurement_page.h"

#include "device/operations.h"
#include "pages/input_gate.h"
#include "pages/log_file.h"
#include "pages/page_services.h"
#include "pages/trend_chart.h"
#include "pages/value_panel.h"
#include "ui_measurement_page.h"
#include "view/profile.h"

#include <QDateTime>
#include <QTimer>
#include <QVBoxLayout>

namespace kve {
namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

MeasurementPage::MeasurementPage(PageServices& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MeasurementPage>()), m_services(services)
{
    m_ui->setupUi(this);
    m_timer3 = new QTimer(this);
    m_timer3->setObjectName(QStringLiteral("Timer3"));
    m_timer3->setSingleShot(true);
    m_timer3->setInterval(m_services.pollPeriodMs);
    connect(m_timer3, &QTimer::timeout, this, &MeasurementPage::Timer3Timer);

    // The trend of the cyclic readings, under the panels.
    m_trend = new TrendChart(m_services.dialogs, m_ui->TrendArea);
    auto* trendLayout = new QVBoxLayout(m_ui->TrendArea);
    trendLayout->setContentsMargins(4, 0, 4, 4);
    trendLayout->addWidget(m_trend);

    Ui::MeasurementPage& ui = *m_ui;
    connect(ui.Button3, &QPushButton::clicked, this, &MeasurementPage::Button3Click);
    connect(ui.Button4, &QPushButton::clicked, this, &MeasurementPage::Button4Click);
    connect(ui.Button5, &QPushButton::clicked, this, &MeasurementPage::Button5Click);
    // Stops what runs; heard even while a device is being waited for.
    allowDuringExchange(ui.Button5);
    connect(ui.Button6, &QPushButton::clicked, this, &MeasurementPage::Button6Click);
    connect(ui.Button7, &QPushButton::clicked, this, &MeasurementPage::Button7Click);
    connect(ui.Button8, &QPushButton::clicked, this, &MeasurementPage::Button8Click);
    // Only the user's click: showing the flag must not count as changing it.
    connect(ui.CheckBox5, &QCheckBox::clicked, this, &MeasurementPage::CheckBox5Click);
}

MeasurementPage::~MeasurementPage() = default;

void MeasurementPage::StartUp()
{
    m_pollActive = false;
    m_counters.reset();
    ShowCounters();
    m_timer3->start();
}

void MeasurementPage::ShowMeasurement(uint16_t izmerr, uint16_t statp, ExchangeStatus status)
{
    showView(ViewMeasurement(m_services.device.params.measurement, izmerr, statp, status));
}

void MeasurementPage::ShowMeasurementRead(ExchangeStatus status, uint16_t exception)
{
    showView(ViewMeasurementRead(m_shown, m_services.device.params.measurement, status, exception));
}

void MeasurementPage::showView(const MeasurementView& view)
{
    m_shown = view;
    Ui::MeasurementPage& ui = *m_ui;
    ui.Label10->setText(text(view.byteOrder));
    ui.Label11->clear();
    ui.Label11->setText(text(view.unit));
    ui.Panel1->setText(text(view.value));
    ui.Panel4->setText(text(view.temperature));
    ui.Panel2->setText(text(view.relative));
    ui.Panel3->setText(text(view.percent));
    // An earlier reading, or none, is greyed whatever it said.
    const auto colour = [&view](const QColor& error, const QColor& normal) {
        return !view.current ? colours::stale() : view.measurementError ? error : normal;
    };
    for (ValuePanel* panel : {ui.Panel1, ui.Panel2, ui.Panel3, ui.Panel4})
        panel->setColour(colour(colours::kYellow, colours::kWhite));
    ui.Panel5->setColour(colour(colours::kYellow, colours::buttonFace()));
    ui.Panel5->setText(text(view.state));

    ui.Panel6->setColour(view.exchangeError ? colours::kYellow : colours::buttonFace());
    ui.Panel6->setText(text(view.exchange));

    // In the order of kContactIndicators.
    ValuePanel* const contacts[] = {ui.Panel11, ui.Panel7, ui.Panel8, ui.Panel9, ui.Panel10};
    static_assert(std::size(contacts) == kContactIndicators.size());
    for (size_t i = 0; i < kContactIndicators.size(); ++i)
        contacts[i]->setColour(!view.current      ? colours::stale()
                               : view.contacts[i] ? colours::kLime
                                                  : colours::buttonFace());
}

void MeasurementPage::ShowCounters()
{
    m_ui->Label23->setText(QString::number(m_counters.cycles));
    m_ui->Label24->setText(QString::number(m_counters.measurementErrors));
    m_ui->Label25->setText(QString::number(m_counters.exchangeErrors));
    m_ui->Label26->setText(QString::number(m_counters.retries));
}

void MeasurementPage::StopCyclicPoll()
{
    m_pollActive = false;
    m_ui->Button3->setEnabled(true);
    m_ui->Button4->setEnabled(true);
    m_ui->Button5->setEnabled(false);
}

void MeasurementPage::AppendMeasurementLog(const QDateTime& localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    const LogTime at{unsigned(date.day()),    unsigned(date.month()),  unsigned(date.year()), unsigned(time.hour()),
                     unsigned(time.minute()), unsigned(time.second()), unsigned(time.msec())};
    const std::string line = MeasurementLogLine(m_services.device.params.measurement, at);
    AppendLogLine(m_logName, line, m_services.notice);
}

void MeasurementPage::ShowLogFlag()
{
    m_ui->CheckBox5->setChecked(m_logEnabled);
}

void MeasurementPage::logIfEnabled()
{
    if (m_logEnabled)
        AppendMeasurementLog(m_services.now());
}

void MeasurementPage::Button3Click()
{
    const MeasurementBlock block = m_ui->CheckBox4->isChecked() ? MeasurementBlock::Constant : MeasurementBlock::Live;
    uint16_t exception = 0;
    const ExchangeStatus status = ReadMeasurement(m_services.device, block, exception);
    ShowMeasurementRead(status, exception);
    addToTrend(status, exception);
    if (exchangeClean(status, exception)) {
        logIfEnabled();
        m_services.dialogs.result(tr("Прочитано измеренное значение."));
        return;
    }
    // A block that came only on a second attempt is shown under its own unit
    // and byte order, with the exchange marked faulty; there is no box for
    // the retry alone.
    m_services.reportExchange(status, exception);
}

void MeasurementPage::Button4Click()
{
    m_pollActive = true;
    m_ui->Button4->setEnabled(false);
    m_ui->Button3->setEnabled(false);
    m_ui->Button5->setEnabled(true);
    // Inside a tick the timer is off on purpose; the tick re-arms it.
    if (!m_timer3->isActive())
        m_timer3->start();
    m_ui->Button5->setFocus(Qt::OtherFocusReason);
}

void MeasurementPage::Button5Click()
{
    StopCyclicPoll();
    m_ui->Button3->setFocus(Qt::OtherFocusReason);
}

void MeasurementPage::Button6Click()
{
    StopCyclicPoll();
    uint16_t exception = 0;
    const ExchangeStatus status = LatchMeasurement(m_services.device, exception);
    if (!readSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    m_services.confirm(tr("Значение защелкнуто в приборе: «Прочитать защелкнутое» покажет его."));
}

void MeasurementPage::Button7Click()
{
    StopCyclicPoll();
    DeviceParams& params = m_services.device.params;
    uint16_t exception = 0;
    ReadLatchedMeasurement(m_services.device, exception);
    const ExchangeStatus status = params.lastMeasurementStatus;
    if (!exchangeClean(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    ShowMeasurement(params.measurement.IZMERR, params.measurement.STATP, params.lastMeasurementStatus);
    // On the trend at the time it was read back, the only time known of it.
    addToTrend(status, exception);
    logIfEnabled();
    m_services.dialogs.result(tr("Прочитано защелкнутое измеренное значение."));
}

void MeasurementPage::Button8Click()
{
    if (!m_services.dialogs.ask(tr("Предупреждение"), tr("Счетчики циклов и ошибок будут сброшены!"),
                                DialogIcon::Information))
        return;
    m_counters.reset();
    ShowCounters();
}

void MeasurementPage::CheckBox5Click()
{
    m_logEnabled = m_ui->CheckBox5->isChecked();
}

// The reading just shown, on the trend, in its own unit; a read that
// brought nothing leaves a gap there, with its reason. Single reads count as
// much as the poll's: a reading taken now and then is a trend too.
void MeasurementPage::addToTrend(ExchangeStatus status, uint16_t exception)
{
    const qint64 now = m_services.now().toMSecsSinceEpoch();
    if (!readSucceeded(status, exception)) {
        const std::optional<ExchangeMessage> message = exchangeMessage(
            status, exception, m_services.port ? m_services.port() : PortIdentity{});
        m_trend->addGap(now, message ? message->text : tr("Ошибка в обмене"));
        return;
    }
    const DeviceParams& params = m_services.device.params;
    const MeasurementRecord& record = params.measurement;
    const unsigned unit = UnitCodeOfStatp(record.STATP);
    const bool error = record.PIZMF.bad || (record.IZMERR & kShownMeasurementErrors) != 0;
    m_trend->addReading({now, record.PIZMF.value, error, QString::fromUtf8(MeasurementUnitText(unit)), {}},
                        TrendRange(params, unit));
}

void MeasurementPage::Timer3Timer()
{
    const MeasurementBlock block = m_ui->CheckBox4->isChecked() ? MeasurementBlock::Constant : MeasurementBlock::Live;
    // The read pumps window events; the tick must not run again inside itself.
    m_timer3->stop();
    if (!m_services.isCurrentPage(kPageMeasurement))
        StopCyclicPoll();
    if (m_pollActive) {
        DeviceParams& params = m_services.device.params;
        uint16_t exception = 0;
        const ExchangeStatus status = ReadMeasurement(m_services.device, block, exception);
        ShowMeasurementRead(status, exception);
        addToTrend(status, exception);
        ShowCounters();
        m_counters.count(params.lastMeasurementStatus, params.measurement.IZMERR);
        ShowCounters();
        // Logged whatever the outcome: a failed read repeats the last good one,
        // so the log keeps its one line per second.
        logIfEnabled();
    }
    m_timer3->start();
}

// ---- The window's calls -----------------------------------------------------

QPushButton* MeasurementPage::focusButton() const
{
    return m_ui->Button3;
}

void MeasurementPage::startUp(StartPhase phase)
{
    if (phase == StartPhase::PollsCleared)
        StartUp();
}

void MeasurementPage::showProfile(const ProfileValues& profile)
{
    setMeasurementLogEnabled(profile.measurementLog != 0);
    setMeasurementLogName(profile.measurementLogName);
}

void MeasurementPage::gatherProfile(ProfileValues& profile) const
{
    profile.measurementLog = measurementLogEnabled() ? 1 : 0;
    profile.measurementLogName = measurementLogName();
}

void MeasurementPage::linkShown()
{
    ShowLogFlag();
}

void MeasurementPage::stopPolls()
{
    StopCyclicPoll();
}

} // namespace kve
