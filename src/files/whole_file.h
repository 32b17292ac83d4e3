// SPDX-License-Identifier: MIT
#pragma once

#include "files/settings_file.h"

#include <QByteArray>
#include <QString>

namespace kve {

// Replaces the file at path with bytes, or leaves it exactly as it was: the
// bytes go to a temporary file in the same folder, which is flushed, checked
// and only then renamed over the old one. A failure's message names the file
// ("Unable to write to …"), its reason says why where the system said.
FileResult SaveWholeFile(const QString& path, const QByteArray& bytes);

// Whether SaveWholeFile could start at path (its folder takes a temporary
// file there), asked before slow work whose result is to be saved; nothing on
// disk changes.
FileResult CanSaveWholeFile(const QString& path);

} // namespace kve
