// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kve {

// Windows-1251, the code page of every file the tool writes. A character the
// code page cannot hold is written as "?". Decoding never fails: every byte
// has a character (0x98, unassigned, becomes U+FFFD).
QByteArray toCp1251(QStringView text);
QString fromCp1251(QByteArrayView bytes);

} // namespace kve
