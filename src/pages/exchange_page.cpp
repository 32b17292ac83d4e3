#include "exchange_page.h"

#include "ui_exchange_page.h"

namespace kve {

ExchangePage::ExchangePage(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::ExchangePage>())
{
    m_ui->setupUi(this);
}

ExchangePage::~ExchangePage() = default;

} // namespace kve
