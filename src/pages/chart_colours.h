// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

class QChart;
class QPalette;

namespace kve {

// A chart in the desktop's colours: the fields' background and text, the
// grid a faint step from the background, so that a trend reads the same in a
// light and a dark theme.
void paintChartInPalette(QChart& chart, const QPalette& palette);

// A line's colour made to stand out from the chart's background.
QColor lineColourOn(const QColor& wanted, const QPalette& palette);

} // namespace kve
