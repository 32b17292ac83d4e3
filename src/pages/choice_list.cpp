// SPDX-License-Identifier: MIT
#include "pages/choice_list.h"

#include <QComboBox>

namespace kve {

void fillChoiceList(QComboBox& list, const QStringList& entries, ListEntry entry)
{
    const bool typed = entry == ListEntry::ChoiceOrTyped;
    list.setEditable(typed);
    if (typed)
        list.setInsertPolicy(QComboBox::NoInsert);
    list.clear();
    list.addItems(entries);
    // Qt selects the first entry added to an empty list.
    list.setCurrentIndex(-1);
    if (typed)
        list.clearEditText();
}

} // namespace kve
