#include "pages/adc_page.h"

#include "pages/choice_list.h"
#include "pages/numeric_entry.h"
#include "ui_adc_page.h"
#include "view/choice_lists.h"

namespace kve {

AdcPage::AdcPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AdcPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    Ui::AdcPage& ui = *m_ui;
    fillChoiceList(*ui.ComboBox10, AdcRateChoices());
    fillChoiceList(*ui.ComboBox11, GainChoices());
    fillChoiceList(*ui.ComboBox12, GainChoices());
    fillChoiceList(*ui.ComboBox13, AdcAveragingChoices());
    bindKeyFilter({ui.Edit17, ui.Edit18}, KeyFilter::Hex);
    // Edit18 and the two supply boxes never turn aqua.
    markOnChange({ui.Edit17, ui.ComboBox10, ui.ComboBox11, ui.ComboBox12, ui.ComboBox13, ui.CheckBox17});
}

AdcPage::~AdcPage() = default;

} // namespace kve
