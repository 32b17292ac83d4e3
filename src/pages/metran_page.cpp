#include "pages/metran_page.h"

#include "pages/busy_panel.h"
#include "pages/choice_list.h"
#include "ui_metran_page.h"
#include "view/choice_lists.h"

namespace kve {

MetranPage::MetranPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MetranPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    fillChoiceList(*m_ui->ComboBox24, MetranDestinationChoices());
    fillChoiceList(*m_ui->ComboBox25, MetranClimateChoices());
    fillChoiceList(*m_ui->ComboBox26, MetranExecutionChoices());
    m_panel47 = new BusyPanel(QStringLiteral("Panel47"), this);
    m_panel47->setColour(colours::kBusyGrey);
}

MetranPage::~MetranPage() = default;

} // namespace kve
