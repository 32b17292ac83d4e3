// SPDX-License-Identifier: MIT
#include "pages/metran_page.h"

#include "device/operations.h"
#include "pages/busy_panel.h"
#include "pages/choice_list.h"
#include "pages/page_services.h"
#include "ui_metran_page.h"
#include "view/choice_lists.h"
#include "view/metran_view.h"

namespace kve {

// The three choice lists are filled before ShowMetranParams ever sets their indices. Panel47
// covers both exchanges while they run.
MetranPage::MetranPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MetranPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    fillChoiceList(*m_ui->ComboBox24, MetranDestinationChoices());
    fillChoiceList(*m_ui->ComboBox25, MetranClimateChoices());
    fillChoiceList(*m_ui->ComboBox26, MetranExecutionChoices());
    m_panel47 = new BusyPanel(QStringLiteral("Panel47"), this);
    // What the field shows is what is sent: the device keeps 32 characters.
    m_ui->Edit95->setMaxLength(kMetranTextLength);

    connect(m_ui->Button45, &QPushButton::clicked, this, &MetranPage::Button45Click);
    connect(m_ui->Button46, &QPushButton::clicked, this, &MetranPage::Button46Click);
}

MetranPage::~MetranPage() = default;

void MetranPage::ShowMetranParams()
{
    // The lists are set by position, so the view's indices must match the order in which the
    // choice functions filled them.
    const MetranFields shown = ViewMetranParams(m_services.device.params);
    Ui::MetranPage& ui = *m_ui;
    ui.Edit92->setText(shown.sensorType);
    ui.ComboBox24->setCurrentIndex(shown.oxygen);
    ui.ComboBox25->setCurrentIndex(shown.climate);
    ui.ComboBox26->setCurrentIndex(shown.destination);
    ui.Edit93->setText(shown.accuracy);
    ui.Edit94->setText(shown.material);
    ui.Edit95->setText(shown.text);
}

// Takes the fields as typed, with each list's selected position; the check and the gather both
// start from this same snapshot.
MetranFields MetranPage::fields() const
{
    const Ui::MetranPage& ui = *m_ui;
    MetranFields typed;
    typed.sensorType = ui.Edit92->text();
    typed.oxygen = ui.ComboBox24->currentIndex();
    typed.climate = ui.ComboBox25->currentIndex();
    typed.destination = ui.ComboBox26->currentIndex();
    typed.accuracy = ui.Edit93->text();
    typed.material = ui.Edit94->text();
    typed.text = ui.Edit95->text();
    return typed;
}

void MetranPage::GatherMetranParams()
{
    // Writes the typed fields into the held parameters and reports nothing; the write and the
    // profile shut-down rely on it never failing.
    kve::ParseMetranFields(fields(), m_services.device.params);
}

bool MetranPage::CheckMetranParams()
{
    // An input error ends the check after its box. Warnings are shown, but the write still goes
    // on.
    const Gathered<QStringList> checked = CheckMetranFields(fields());
    if (!checked.ok()) {
        m_services.dialogs.inputError(checked.error);
        return false;
    }
    m_services.dialogs.inputWarnings(checked.value);
    return true;
}

void MetranPage::Button45Click()
{
    // The unread mark is cleared before the exchange, so a failed read also stops the write's
    // never-read question.
    m_services.readMarks.metranUnread = false;
    m_panel47->showText(tr("Идет чтение"));
    uint16_t exception = 0;
    const ExchangeStatus status = ReadMetranParams(m_services.device, exception);
    // The panel is hidden on either outcome, before anything is reported.
    m_panel47->hideNow();
    if (!readSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    ShowMetranParams();
    m_services.dialogs.result(tr("Чтение дополнительных параметров закладки успешно осуществлено."));
}

void MetranPage::Button46Click()
{
    Dialogs& dialogs = m_services.dialogs;
    ReadMarks& marks = m_services.readMarks;
    // The mark stays until the write is really under way: a "No" here asks
    // again next time. The Metran parameters are descriptive and need neither
    // the identity check nor the unlock. A value that cannot be written is
    // reported before anything is asked.
    if (!CheckMetranParams())
        return;
    if (!ConfirmNeverRead(marks.metranUnread, dialogs))
        return;
    // From here on, the typed values stay in the held parameters and configReadMark stays set,
    // even if the next question is answered No.
    GatherMetranParams();
    marks.configReadMark = true;
    if (!dialogs.confirm(tr("Данные будут переписаны?.")))
        return;
    marks.metranUnread = false;

    m_panel47->showText(tr("Идет запись"));
    uint16_t exception = 0;
    const ExchangeStatus status = WriteMetranParams(m_services.device, exception);
    m_panel47->hideNow();
    // A failed write leaves the gathered values held and the unread mark cleared.
    if (!writeSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    dialogs.result(tr("Запись параметров успешно осуществлена."));
}

// ---- The window's calls -----------------------------------------------------

QPushButton* MetranPage::focusButton() const
{
    return m_ui->Button45;
}

void MetranPage::startUp(StartPhase phase)
{
    // Only the ProfileShown phase fills the fields; every other phase does nothing here.
    if (phase == StartPhase::ProfileShown)
        ShowMetranParams();
}

void MetranPage::shutDown(ShutPhase phase)
{
    // Only the ForProfile phase copies the fields into the held parameters.
    if (phase == ShutPhase::ForProfile)
        GatherMetranParams();
}

void MetranPage::showProfileValues()
{
    ShowMetranParams();
}

void MetranPage::gatherProfileFields()
{
    GatherMetranParams();
}

} // namespace kve
