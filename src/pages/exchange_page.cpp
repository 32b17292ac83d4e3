#include "pages/exchange_page.h"

#include "pages/busy_panel.h"
#include "pages/choice_list.h"
#include "pages/value_panel.h"
#include "ui_exchange_page.h"
#include "view/choice_lists.h"

namespace kve {

ExchangePage::ExchangePage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ExchangePage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    Ui::ExchangePage& ui = *m_ui;
    fillChoiceList(*ui.ComboBox14, BaudRateChoices());
    fillChoiceList(*ui.ComboBox15, AddressChoices());
    fillChoiceList(*ui.ComboBox16, ByteOrderChoices());
    fillChoiceList(*ui.ComboBox17, DayChoices(), ListEntry::Choice);
    fillChoiceList(*ui.ComboBox18, MonthChoices(), ListEntry::Choice);
    fillChoiceList(*ui.ComboBox19, YearChoices(), ListEntry::Choice);
    fillChoiceList(*ui.ComboBox20, ByteGapChoices());
    fillChoiceList(*ui.ComboBox21, ByteGapChoices());
    m_panel46 = new BusyPanel(QStringLiteral("Panel46"), this);
    m_panel46->setText(QStringLiteral("Идет обмен с прибором"));
    m_panel46->setColour(colours::kBusyBlue);
}

ExchangePage::~ExchangePage() = default;

} // namespace kve
