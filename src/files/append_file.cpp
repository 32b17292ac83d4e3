// SPDX-License-Identifier: MIT
#include "files/append_file.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kve {

namespace {

// Loops because write() may take fewer bytes than asked. EINTR is retried. Any other error, or a
// write of 0, returns false, leaving whatever was already written in the file.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

AppendOutcome AppendToFile(const QString& path, const std::function<QByteArray(qint64 sizeBefore)>& bytes)
{
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
    // waiting for one; with a reader, or for a device, the open returns and
    // fstat below refuses it. O_NOCTTY: a terminal never becomes ours.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    // ENXIO is what the non-blocking open of a FIFO with no reader gives, so it counts as not a
    // regular file. Every other error counts as Failed.
    if (fd < 0)
        return errno == ENXIO ? AppendOutcome::NotRegularFile : AppendOutcome::Failed;
    struct stat info = {};
    AppendOutcome outcome = AppendOutcome::Failed;
    if (::fstat(fd, &info) != 0)
        outcome = AppendOutcome::Failed;
    else if (!S_ISREG(info.st_mode))
        outcome = AppendOutcome::NotRegularFile;
    else
        outcome = writeAll(fd, bytes(qint64(info.st_size))) ? AppendOutcome::Written : AppendOutcome::Failed;
    ::close(fd);
    return outcome;
}

AppendOutcome AppendToFile(const QString& path, const QByteArray& bytes)
{
    // The captured reference is used only during the call, which returns before the caller's bytes
    // go away.
    return AppendToFile(path, [&](qint64) { return bytes; });
}

QString NotRegularFileMessage(QStringView name)
{
    return QStringLiteral("«%1» — не обычный файл; журнал в него не пишется.").arg(name);
}

bool IsPlainFileName(QStringView name)
{
    // "." and ".." have no slash but still name folders, so they are refused explicitly.
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString RefusedLogNameMessage(QStringView name, QStringView key, QStringView file, QStringView fallback)
{
    // The four arguments fill %1 to %4 in order: name, key, file and fallback.
    return QStringLiteral("Имя журнала «%1» (%2 в %3) отклонено: журналы пишутся только в рабочую папку. "
                          "Журнал пишется в «%4».")
        .arg(name, key, file, fallback);
}

} // namespace kve
