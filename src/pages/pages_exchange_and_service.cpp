/*
 * Creates the exchange, search, integrity, Metran and user-register pages. Each one is placed into
 * the layout of its tab sheet, picked by a fixed page index. Every sheet must already have a
 * layout.
 */
#include "exchange_page.h"
#include "integrity_page.h"
#include "metran_page.h"
#include "pages.h"
#include "search_page.h"
#include "user_registers_page.h"

#include <QLayout>

namespace kve {
namespace {

// Page indexes of PageControl1, hidden tabs counted.
constexpr int kExchangeSheet = 4;
constexpr int kSearchSheet = 7;
constexpr int kIntegritySheet = 8;
constexpr int kMetranSheet = 9;
constexpr int kUserRegistersSheet = 10;

template <class Page>
void install(QWidget* sheet)
{
    // The sheet is passed as the parent and so owns the page; the layout then positions it.
    sheet->layout()->addWidget(new Page(sheet));
}

} // namespace

void installExchangeAndServicePages(const TabSheets& sheets)
{
    install<ExchangePage>(sheets[kExchangeSheet]);
    install<SearchPage>(sheets[kSearchSheet]);
    install<IntegrityPage>(sheets[kIntegritySheet]);
    install<MetranPage>(sheets[kMetranSheet]);
    install<UserRegistersPage>(sheets[kUserRegistersSheet]);
}

} // namespace kve
