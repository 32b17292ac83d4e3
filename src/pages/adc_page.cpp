#include "adc_page.h"

#include "ui_adc_page.h"

namespace kve {

AdcPage::AdcPage(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::AdcPage>())
{
    m_ui->setupUi(this);
}

AdcPage::~AdcPage() = default;

} // namespace kve
