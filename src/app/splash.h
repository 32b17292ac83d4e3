// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QSize>

namespace kve {

// The start-up picture: drawn, not loaded, so it scales to any window and
// needs no artwork file.
QPixmap drawSplash(const QSize& size, const QString& version);

// The background of the sensor page's adjustment overlay: a light gradient
// from white (upper left) to lavender.
QPixmap drawPageBackground(const QSize& size);

} // namespace kve
