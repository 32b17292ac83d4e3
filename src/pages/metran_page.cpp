#include "metran_page.h"

#include "ui_metran_page.h"

namespace kve {

MetranPage::MetranPage(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::MetranPage>())
{
    m_ui->setupUi(this);
}

MetranPage::~MetranPage() = default;

} // namespace kve
