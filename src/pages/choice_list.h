// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

class QComboBox;

namespace kve {

// How a list takes its text: only by choosing an entry, or also by typing.
enum class ListEntry
{
    Choice,
    ChoiceOrTyped, // a typed text is taken as typed and never added as an entry
};

// Empties the list, then gives it its entries without selecting one: a page's
// show routine selects from the values held, and a list without selection
// means "no value".
void fillChoiceList(QComboBox& list, const QStringList& entries, ListEntry entry = ListEntry::ChoiceOrTyped);

} // namespace kve
