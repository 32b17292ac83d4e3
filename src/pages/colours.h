// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

class QPalette;

// The window's colours. Only the colours that carry meaning are fixed; every
// other colour comes from the desktop's palette, so that a dark theme stays
// readable, and the text on a fixed colour is chosen to read on it.
namespace kve::colours {

// Fixed: they mean the same on every desktop.
inline const QColor kWhite{255, 255, 255};    // a field as read or written
inline const QColor kYellow{255, 255, 0};     // an error in the measurement or the exchange
inline const QColor kLime{0, 255, 0};         // computed and ready to write, or an active contact
inline const QColor kAqua{0, 255, 255};       // a field changed by the user
inline const QColor kBusyBlue{216, 240, 255}; // busy panels over a page

// The contrast that text needs against what is behind it (WCAG 2, level AA),
// and the lesser one a line of a drawing needs against its background.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kGraphicContrast = 3.0;

// WCAG 2 relative luminance (0 black … 1 white) and contrast ratio (1 … 21).
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);

// Black or white, whichever reads better on a background.
QColor inkOn(const QColor& background);
// The colour moved towards black or white, as little as it takes, until it
// has the contrast asked for against the background.
QColor readableOn(const QColor& colour, const QColor& background, double contrast = kTextContrast);
// a and b mixed, share b of b.
QColor mix(const QColor& a, const QColor& b, double share);

// From the application's palette:
QColor buttonFace();
// A value of an earlier reading, shown while no new one comes: a face a step
// towards the text colour, with its text faded as far as still reads, so
// that nothing old looks current.
QColor stale();
QColor staleInk();
// The colour that marks: the current tab's caption, the service page's name
// and the value line of a trend. The palette's link colour, made to read on
// the given background.
QColor accent(const QPalette& palette, const QColor& background, double contrast = kTextContrast);

} // namespace kve::colours
