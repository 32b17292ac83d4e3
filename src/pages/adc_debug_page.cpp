#include "pages/adc_debug_page.h"

#include "ui_adc_debug_page.h"

namespace kve {

AdcDebugPage::AdcDebugPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AdcDebugPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    // The bars grow from the left edge of their frames; they start empty.
    for (QFrame* bar : {m_ui->Panel49, m_ui->Panel50}) {
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, QColor(0, 0, 160));
        bar->setPalette(p);
        bar->setAutoFillBackground(true);
        const QRect inside = bar->parentWidget()->contentsRect();
        bar->setGeometry(inside.left(), inside.top(), 0, inside.height());
    }
}

AdcDebugPage::~AdcDebugPage() = default;

} // namespace kve
