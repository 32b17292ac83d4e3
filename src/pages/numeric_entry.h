#pragma once

class QLineEdit;
class QWidget;

namespace kve {

// Which characters a numeric field accepts as they are typed.
enum class KeyFilter
{
    Decimal, // digits, "-", "." ("," becomes ".")
    Hex,     // 0-9, A-F ("a"-"f" become upper case)
};

// Binds a key filter to the typed characters of a field: each character is
// replaced or dropped before it reaches the field. Enter is dropped too, while
// editing keys, shortcuts and pasted text pass untouched (the conversion at
// write time catches what pasting brings in).
void bindKeyFilter(QLineEdit* field, KeyFilter filter);

// The modified mark: aqua when the user has changed a field since the page was
// last read or written, white when it shows what was read or written. Only the
// colour carries it; nothing reads it back.
void MarkModified(QWidget* control);
void MarkClean(QWidget* control);

// Binds the key filters and the modified marks of the measurement, sensor and
// ADC settings pages to their controls, found by name below root.
void installNumericEntry(QWidget& root);

} // namespace kve
