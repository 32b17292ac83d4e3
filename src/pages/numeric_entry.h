// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>

class QLineEdit;
class QWidget;

namespace kve {

// Which characters a numeric field accepts as they are typed.
enum class KeyFilter
{
    Decimal, // digits, "-", "." ("," becomes ".")
    Hex,     // 0-9, A-F ("a"-"f" become upper case)
};

// Binds a key filter to the typed characters of fields: each character is
// replaced or dropped before it reaches the field. Enter is dropped too, while
// editing keys, shortcuts and pasted text pass untouched (the conversion at
// write time catches what pasting brings in).
void bindKeyFilter(std::initializer_list<QLineEdit*> fields, KeyFilter filter);

// The modified mark: aqua when the user has changed a field since the page was
// last read or written, white when it shows what was read or written. Only the
// colour carries it; nothing reads it back.
void MarkModified(QWidget* control);
void MarkClean(QWidget* control);
// Lime: a value the program computed, ready to be written.
void MarkComputed(QWidget* control);

// Marks a control modified when the user changes it. Edits follow every change
// of their text, the program's own included, so a page fills its fields before
// it cleans them. Lists follow the user's choice and typing only, as a program
// selection does not count as a change. Check boxes follow every change of state.
void markOnChange(std::initializer_list<QWidget*> controls);

} // namespace kve
