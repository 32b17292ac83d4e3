// SPDX-License-Identifier: MIT
#include "pages/adc_page.h"

#include "device/operations.h"
#include "device/unlocked_writes.h"
#include "pages/choice_list.h"
#include "pages/numeric_entry.h"
#include "pages/page_services.h"
#include "ui_adc_page.h"
#include "view/adc_view.h"
#include "view/choice_lists.h"
#include "view/poll_control.h"

namespace kve {

AdcPage::AdcPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AdcPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    Ui::AdcPage& ui = *m_ui;
    // The lists are filled before any values are shown, because ShowAdcSettings selects entries by
    // index into these lists.
    fillChoiceList(*ui.ComboBox10, AdcRateChoices());
    fillChoiceList(*ui.ComboBox11, GainChoices());
    fillChoiceList(*ui.ComboBox12, GainChoices());
    fillChoiceList(*ui.ComboBox13, AdcAveragingChoices());
    // Only the two limit-code edits take hexadecimal keys.
    bindKeyFilter({ui.Edit17, ui.Edit18}, KeyFilter::Hex);
    // Edit18 and the two boxes of the limit codes never turn aqua. The cycles
    // field is the page's own and is marked like the other settings.
    markOnChange(
        {ui.Edit17, ui.EditAdcCalib, ui.ComboBox10, ui.ComboBox11, ui.ComboBox12, ui.ComboBox13, ui.CheckBox17});
    connect(ui.Button16, &QPushButton::clicked, this, &AdcPage::Button16Click);
    connect(ui.Button17, &QPushButton::clicked, this, &AdcPage::Button17Click);
}

AdcPage::~AdcPage() = default;

// Clears the change mark on all ten controls, including Edit18 and CheckBox15 and CheckBox16,
// which markOnChange does not watch.
void AdcPage::markAllClean()
{
    Ui::AdcPage& ui = *m_ui;
    for (QWidget* control : {static_cast<QWidget*>(ui.ComboBox10), static_cast<QWidget*>(ui.ComboBox11),
                             static_cast<QWidget*>(ui.ComboBox12), static_cast<QWidget*>(ui.ComboBox13),
                             static_cast<QWidget*>(ui.Edit17), static_cast<QWidget*>(ui.Edit18),
                             static_cast<QWidget*>(ui.EditAdcCalib), static_cast<QWidget*>(ui.CheckBox15),
                             static_cast<QWidget*>(ui.CheckBox16), static_cast<QWidget*>(ui.CheckBox17)})
        MarkClean(control);
}

void AdcPage::ShowAdcSettings()
{
    // Builds the view from the settings held in the device mirror, not from the screen; the combo
    // indexes it gives must match the order of the choice lists filled in the constructor.
    const AdcSettingsFields view = ViewAdcSettings(AdcSettingsOf(m_services.device.params));
    Ui::AdcPage& ui = *m_ui;
    ui.EditAdcCalib->setText(QString::fromStdString(view.cycles));
    ui.ComboBox10->setCurrentIndex(view.rate);
    ui.ComboBox11->setCurrentIndex(view.gain1);
    ui.ComboBox13->setCurrentIndex(view.averaging);
    ui.ComboBox12->setCurrentIndex(view.gain2);
    ui.CheckBox17->setChecked(view.supplyCheck);
    ui.CheckBox16->setChecked(view.upperUsed);
    ui.CheckBox15->setChecked(view.lowerUsed);
    ui.Edit18->setText(QString::fromStdString(view.upper));
    ui.Edit17->setText(QString::fromStdString(view.lower));
    markAllClean();
}

// A raw snapshot of the texts, indexes and flags; no parsing or checking happens here.
AdcSettingsFields AdcPage::fields() const
{
    const Ui::AdcPage& ui = *m_ui;
    AdcSettingsFields f;
    f.cycles = ui.EditAdcCalib->text().toStdString();
    f.lower = ui.Edit17->text().toStdString();
    f.upper = ui.Edit18->text().toStdString();
    f.rate = ui.ComboBox10->currentIndex();
    f.gain1 = ui.ComboBox11->currentIndex();
    f.gain2 = ui.ComboBox12->currentIndex();
    f.averaging = ui.ComboBox13->currentIndex();
    f.lowerUsed = ui.CheckBox15->isChecked();
    f.upperUsed = ui.CheckBox16->isChecked();
    f.supplyCheck = ui.CheckBox17->isChecked();
    return f;
}

bool AdcPage::GatherAdcSettings()
{
    DeviceParams& params = m_services.device.params;
    // The current settings are passed as the starting point for parsing the fields.
    const Gathered<AdcSettings> gathered = ParseAdcFields(fields(), AdcSettingsOf(params));
    if (!gathered.ok()) {
        m_services.dialogs.inputError(gathered.error);
        return false;
    }
    // Applied only once every field has parsed, so a failure leaves the mirror as it was.
    ApplyAdcSettings(gathered.value, params);
    return true;
}

void AdcPage::GatherAdcSettingsQuietly()
{
    DeviceParams& params = m_services.device.params;
    // No error path: the quiet parse always yields settings, and they are applied to the mirror.
    ApplyAdcSettings(ParseAdcFieldsQuietly(fields(), AdcSettingsOf(params)), params);
}

void AdcPage::Button16Click()
{
    // The cyclic poll is stopped before this exchange starts.
    m_poll.StopCyclicPoll();
    // Reading the ADC settings counts as reading the sensor settings.
    m_services.readMarks.settingsUnread = false;
    uint16_t exception = 0;
    const ExchangeStatus status = ReadAdcSettings(m_services.device, exception);
    // An answer that came only on a retry still counts as read here.
    if (!readSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    ShowAdcSettings();
    m_services.dialogs.result(tr("Чтение параметров АЦП успешно осуществлено."));
}

void AdcPage::Button17Click()
{
    DeviceContext& device = m_services.device;
    Dialogs& dialogs = m_services.dialogs;
    // The marks are cleared before any check, so they stay cleared even when a later step stops
    // the write.
    markAllClean();
    // A value that cannot be written is reported before anything is asked.
    if (!GatherAdcSettings())
        return;
    if (!dialogs.confirm(tr("Данные настроек АЦП будут переписаны.")))
        return;
    if (!m_services.confirmDeviceIdentity())
        return;
    UnlockedWrites writes(device);
    writes.run(WriteAdcSettings);
    // lock runs after every run, whether or not the write went through; the outcome is checked
    // only afterwards.
    writes.lock();
    if (!writes.ok()) {
        m_services.reportExchange(writes.status(), writes.exception());
        return;
    }
    dialogs.result(tr("Запись параметров АЦП успешно осуществлена."));
}

// ---- The window's calls -----------------------------------------------------

QPushButton* AdcPage::focusButton() const
{
    return m_ui->Button16;
}

void AdcPage::startUp(StartPhase phase)
{
    // Values are shown only in the ValuesShown phase; other start phases do nothing here.
    if (phase == StartPhase::ValuesShown)
        ShowAdcSettings();
}

void AdcPage::shutDown(ShutPhase phase)
{
    // Only the ForProfile shut-down phase takes the fields into the mirror, quietly.
    if (phase == ShutPhase::ForProfile)
        GatherAdcSettingsQuietly();
}

void AdcPage::showProfileValues()
{
    ShowAdcSettings();
}

bool AdcPage::checkProfileFields()
{
    // Can show an input error box; on success, the fields are already taken into the mirror.
    return GatherAdcSettings();
}

} // namespace kve
