// SPDX-License-Identifier: MIT
#include "pages/integrity_page.h"

#include "device/operations.h"
#include "device/unlocked_writes.h"
#include "pages/page_services.h"
#include "ui_integrity_page.h"
#include "view/numeric.h"

namespace kve {
namespace {

// Room for the text and a little air inside the sunken frame.
constexpr int kPanelPadding = 6;

// FormatHex4 gives a std::string, which is turned into a QString for the panels.
QString hex4(uint16_t value)
{
    return QString::fromStdString(FormatHex4(value));
}

} // namespace

IntegrityPage::IntegrityPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::IntegrityPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    // The height is the font's line plus both frame edges plus padding. For example, a 16-pixel
    // line with a 1-pixel frame gives 16 + 2 + 6 = 24.
    for (QLabel* panel : {m_ui->Panel39, m_ui->Panel40})
        panel->setMinimumHeight(panel->fontMetrics().height() + 2 * panel->frameWidth() + kPanelPadding);

    connect(m_ui->Button43, &QPushButton::clicked, this, &IntegrityPage::Button43Click);
    connect(m_ui->Button44, &QPushButton::clicked, this, &IntegrityPage::Button44Click);
}

IntegrityPage::~IntegrityPage() = default;

void IntegrityPage::showChecksums()
{
    const DeviceParams& params = m_services.device.params;
    // Panel39 shows the checksum the device computed; Panel40 shows the reference it stores for
    // comparison.
    m_ui->Panel39->setText(hex4(params.programChecksum));
    m_ui->Panel40->setText(hex4(params.pgmcsacnt1));
}

void IntegrityPage::Button43Click()
{
    uint16_t exception = 0;
    const ExchangeStatus status = ReadProgramChecksum(m_services.device, exception);
    if (!readSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    showChecksums();
    m_services.dialogs.result(
        tr("Контрольная сумма программной памяти и значение для сравнения прочитаны из прибора."));
}

void IntegrityPage::Button44Click()
{
    if (!m_services.dialogs.confirm(
            tr("Контрольная сумма прочитается из прибора будет записана в него, как значение для сравнения.")))
        return;
    DeviceContext& device = m_services.device;
    uint16_t exception = 0;
    // The checksum is read fresh, so the reference written is the device's current value.
    ExchangeStatus status = ReadProgramChecksum(device, exception);
    if (!readSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    showChecksums();

    // The checksum is the device's own; no identity check precedes this write.
    DeviceParams& params = device.params;
    // The old reference is kept so the mirror can be set back if the write fails.
    const uint16_t reference = params.pgmcsacnt1;
    // WriteChecksumReference takes its value from the params, so this must be set before the run.
    params.pgmcsacnt1 = params.programChecksum;
    UnlockedWrites writes(device);
    writes.run(WriteChecksumReference);
    writes.lock();
    if (!writes.ok()) {
        // The mirror keeps the reference the device was last seen to hold.
        params.pgmcsacnt1 = reference;
        m_services.reportExchange(writes.status(), writes.exception());
        return;
    }
    // Only now does Panel40 change; the call to showChecksums above showed the old reference.
    m_ui->Panel40->setText(hex4(params.pgmcsacnt1));
    m_services.dialogs.result(
        tr("Контрольная сумма прочитанная из прибора записана в него как значение для сравнения."));
}

// ---- The window's calls -----------------------------------------------------

QPushButton* IntegrityPage::focusButton() const
{
    return m_ui->Button43;
}

} // namespace kve
