// SPDX-License-Identifier: MIT
#include "files/whole_file.h"

#include <QSaveFile>

namespace kve {

// The explicit flush matters: a short write on a full disk is not an error to
// the file engine until its buffer goes out, and commit() would otherwise
// rename a truncated file over the good one.
FileResult SaveWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.error() == QFileDevice::NoError && file.commit())
        return {};
    FileResult failed = FileResult::failure(path);
    failed.reason = file.errorString();
    file.cancelWriting();
    return failed;
}

FileResult CanSaveWholeFile(const QString& path)
{
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    FileResult result = opened ? FileResult{} : FileResult::failure(path);
    if (!opened)
        result.reason = file.errorString();
    file.cancelWriting();
    return result;
}

} // namespace kve
