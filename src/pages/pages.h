#pragma once

#include <array>

class QWidget;

namespace kve {

// The eleven tab sheets of PageControl1, in page-index order.
using TabSheets = std::array<QWidget*, 11>;

// Each group of pages builds its forms into their tab sheets. The controls
// become children of the main window, so they are found by their names.
void installMeasurementAndSensorPages(const TabSheets& sheets); // pages 0, 1, 2, 3, 5, 6
void installExchangeAndServicePages(const TabSheets& sheets);   // pages 4, 7, 8, 9, 10

} // namespace kve
