#include "pages/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace kve {

void AppendLogLine(const QString& fileName, const std::string& line)
{
    QFile file(QDir::current().filePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(line.data(), qint64(line.size()));
}

LogTime LogTimeOf(const QDateTime& localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    return {unsigned(date.day()),  unsigned(date.month()),  unsigned(date.year()),
            unsigned(time.hour()), unsigned(time.minute()), unsigned(time.second()),
            unsigned(time.msec())};
}

} // namespace kve
