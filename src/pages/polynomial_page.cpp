#include "pages/polynomial_page.h"

#include "pages/busy_panel.h"
#include "ui_polynomial_page.h"

namespace kve {

PolynomialPage::PolynomialPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PolynomialPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    m_panel45 = new BusyPanel(QStringLiteral("Panel45"), this);
    m_panel45->setColour(palette().color(QPalette::Inactive, QPalette::WindowText));
}

PolynomialPage::~PolynomialPage() = default;

} // namespace kve
