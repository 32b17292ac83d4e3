// SPDX-License-Identifier: MIT
#pragma once

#include "files/settings_file.h"

#include <QByteArray>
#include <QString>

namespace kve {

// An HTML text laid out on A4 pages as a PDF. Without a running application
// (kvectl) one is made for the call, on the display-free platform, since the
// layout needs the fonts but never a screen.
QByteArray PdfFromHtml(const QString& html, const QString& title);

// The PDF saved whole at path (its folder made first); nothing is written
// over an existing file.
FileResult WritePdf(const QString& path, const QString& html, const QString& title);

} // namespace kve
