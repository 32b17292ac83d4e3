// SPDX-License-Identifier: MIT
#include "pages/colours.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace kve::colours {

namespace {

// Turns an sRGB channel in 0..1 into linear light. For example, 0.5 gives ((0.5 + 0.055) /
// 1.055)^2.4 ≈ 0.214, and values at or below 0.04045 are simply divided by 12.92.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& colour)
{
    const QColor c = colour.toRgb();
    // The sRGB luminance weights give 0 for black and 1 for white.
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The ratio runs from 1, for equal luminance, to 21, for black on white: (1 + 0.05) / (0 +
    // 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor inkOn(const QColor& background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // On a tie, black is chosen.
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

QColor mix(const QColor& a, const QColor& b, double share)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    // A share of 0 returns a and 1 returns b, rounding each channel. Alpha is dropped, so the
    // result is opaque.
    const auto mixed = [share](int p, int q) { return int(std::lround(p + (q - p) * share)); };
    return QColor(mixed(x.red(), y.red()), mixed(x.green(), y.green()), mixed(x.blue(), y.blue()));
}

QColor readableOn(const QColor& colour, const QColor& background, double contrast)
{
    // A colour with some transparency is what it shows over the background.
    const QColor seen = mix(background, colour, colour.alphaF());
    if (contrastRatio(seen, background) >= contrast)
        return seen;
    const QColor towards = inkOn(background);
    // The colour moves towards black or white in 5% steps, and the first step that reaches the
    // contrast wins. Step 20 is pure black or white.
    for (int step = 1; step <= 20; ++step) {
        const QColor moved = mix(seen, towards, step / 20.0);
        if (contrastRatio(moved, background) >= contrast)
            return moved;
    }
    return towards;
}

QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor stale()
{
    const QPalette palette = QApplication::palette();
    // The button face with 12% of the button text mixed in, so it is a faint shade in both light
    // and dark themes.
    return mix(palette.color(QPalette::Button), palette.color(QPalette::ButtonText), 0.12);
}

QColor staleInk()
{
    const QPalette palette = QApplication::palette();
    // Text for stale values starts as a blend of the button text and the stale face, then is
    // pushed to readable contrast against that face.
    return readableOn(mix(palette.color(QPalette::ButtonText), stale(), 0.45), stale());
}

QColor accent(const QPalette& palette, const QColor& background, double contrast)
{
    // The palette's link colour is used, moved if needed until it reads on the given background.
    return readableOn(palette.color(QPalette::Link), background, contrast);
}

} // namespace kve::colours
