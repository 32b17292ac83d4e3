#include "search_page.h"

#include "ui_search_page.h"

namespace kve {

SearchPage::SearchPage(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::SearchPage>())
{
    m_ui->setupUi(this);
}

SearchPage::~SearchPage() = default;

} // namespace kve
