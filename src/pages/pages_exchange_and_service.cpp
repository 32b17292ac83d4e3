#include "pages.h"

namespace kve {

void installExchangeAndServicePages(const TabSheets& sheets)
{
    (void)sheets;
}

} // namespace kve
