#include "pages/search_page.h"

#include "pages/choice_list.h"
#include "ui_search_page.h"
#include "view/choice_lists.h"

namespace kve {

SearchPage::SearchPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::SearchPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    fillChoiceList(*m_ui->ComboBox22, AddressChoices());
    fillChoiceList(*m_ui->ComboBox23, AddressChoices());
}

SearchPage::~SearchPage() = default;

} // namespace kve
