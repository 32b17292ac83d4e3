// SPDX-License-Identifier: MIT
#include "pages/chart_colours.h"

#include "pages/colours.h"

#include <QAbstractAxis>
#include <QChart>
#include <QLegend>
#include <QPalette>

namespace kve {

// The palette's Base and Text roles give every colour. Border, axis lines, grid and minor grid mix
// 25%, 50%, 15% and 8% of the text into the background, so in any theme they fade in that order.
// The plot area is left unfilled so the chart background shows through it.
void paintChartInPalette(QChart& chart, const QPalette& palette)
{
    const QColor back = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    chart.setBackgroundBrush(back);
    chart.setBackgroundPen(QPen(colours::mix(back, text, 0.25)));
    chart.setPlotAreaBackgroundVisible(false);
    chart.setTitleBrush(text);
    chart.legend()->setLabelColor(text);
    chart.legend()->setBrush(Qt::NoBrush);
    for (QAbstractAxis* axis : chart.axes()) {
        axis->setLabelsBrush(text);
        axis->setTitleBrush(text);
        axis->setLinePenColor(colours::mix(back, text, 0.5));
        axis->setGridLineColor(colours::mix(back, text, 0.15));
        axis->setMinorGridLineColor(colours::mix(back, text, 0.08));
    }
}

// The wanted colour is tested against the palette's Base. It is kept if it already reaches
// kGraphicContrast, and otherwise it is moved towards black or white until it does.
QColor lineColourOn(const QColor& wanted, const QPalette& palette)
{
    return colours::readableOn(wanted, palette.color(QPalette::Base), colours::kGraphicContrast);
}

} // namespace kve
