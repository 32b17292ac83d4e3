#include "polynomial_page.h"

#include "ui_polynomial_page.h"

namespace kve {

PolynomialPage::PolynomialPage(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::PolynomialPage>())
{
    m_ui->setupUi(this);
}

PolynomialPage::~PolynomialPage() = default;

} // namespace kve
