// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

namespace kve {

// How an append to a file went.
enum class AppendOutcome
{
    Written,
    NotRegularFile, // a FIFO, a device, a socket: refused, nothing written
    Failed,         // could not be opened or written (no folder, no right, disk full)
};

// Appends bytes to a file, creating it when missing. The open never waits:
// a FIFO with no reader, or a device that would hold the open, must not stop
// the program (a log written for every exchange would otherwise hang the
// window for good, with the serial port still locked). Whatever the path
// names, only a regular file is written to. `bytes` is given the file's size
// before the append, so a writer can put a header into an empty file.
AppendOutcome AppendToFile(const QString& path, const std::function<QByteArray(qint64 sizeBefore)>& bytes);
AppendOutcome AppendToFile(const QString& path, const QByteArray& bytes);

// "«fifo» — не обычный файл; журнал в него не пишется."
QString NotRegularFileMessage(QStringView name);

// Whether a name read from a settings file names a file right in the working
// folder: not empty, no folder part ("/" or, as older files wrote it, "\"),
// not "." or "..", and no control characters. Such names may come from a
// profile anybody handed over; a path in them could make the program append
// to any file the user can write.
bool IsPlainFileName(QStringView name);

// The message for a log name refused by IsPlainFileName: the name, where it
// was read (key and file) and the name used instead.
QString RefusedLogNameMessage(QStringView name, QStringView key, QStringView file, QStringView fallback);

} // namespace kve
