#pragma once

#include <QStringList>

class QMainWindow;

namespace kve {

// The three design lists as the window's lists receive them: every entry from
// index 0 up to and including the list's last index.
struct DesignListsView
{
    QStringList designTypes;
    QStringList pressures;
    QStringList units;
};

// Sets the caption, fills every fixed choice list, empties the five sensor
// range fields, gives the controls their hints and lays out the user-register
// grid, in that order. Runs once at start-up, after the settings files have
// been loaded and before the pages show their values. Controls are found by
// name; one the window does not have is skipped.
void fillHintsAndLists(QMainWindow& form, const DesignListsView& design);

} // namespace kve
