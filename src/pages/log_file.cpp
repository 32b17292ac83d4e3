// SPDX-License-Identifier: MIT
#include "pages/log_file.h"

#include "files/append_file.h"

#include <QDateTime>
#include <QDir>

namespace kve {

// The file name is resolved against the working directory at each call. Only a name that is not a
// regular file reaches the notice, and only when one is given; every other outcome passes
// silently.
void AppendLogLine(const QString& fileName, const std::string& line, const std::function<void(const QString&)>& notice)
{
    const QByteArray bytes(line.data(), qsizetype(line.size()));
    if (AppendToFile(QDir::current().filePath(fileName), bytes) == AppendOutcome::NotRegularFile && notice)
        notice(NotRegularFileMessage(fileName));
}

LogTime LogTimeOf(const QDateTime& localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    // The fields go in the order day, month, year, hour, minute, second, millisecond.
    return {unsigned(date.day()),    unsigned(date.month()),  unsigned(date.year()), unsigned(time.hour()),
            unsigned(time.minute()), unsigned(time.second()), unsigned(time.msec())};
}

} // namespace kve
