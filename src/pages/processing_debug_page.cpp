#include "pages/processing_debug_page.h"

#include "ui_processing_debug_page.h"

namespace kve {

ProcessingDebugPage::ProcessingDebugPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProcessingDebugPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
}

ProcessingDebugPage::~ProcessingDebugPage() = default;

} // namespace kve
