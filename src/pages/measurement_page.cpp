#include "measurement_page.h"

#include "ui_measurement_page.h"

namespace kve {

MeasurementPage::MeasurementPage(PageServices& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MeasurementPage>()), m_services(services)
{
    m_ui->setupUi(this);
}

MeasurementPage::~MeasurementPage() = default;

} // namespace kve
