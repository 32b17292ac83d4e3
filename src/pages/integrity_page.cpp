#include "pages/integrity_page.h"

#include "ui_integrity_page.h"

namespace kve {

IntegrityPage::IntegrityPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::IntegrityPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
}

IntegrityPage::~IntegrityPage() = default;

} // namespace kve
