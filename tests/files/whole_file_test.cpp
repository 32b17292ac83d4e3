// SPDX-License-Identifier: MIT
#include "files/whole_file.h"

#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kve {
namespace {

// Returns "(unreadable)" when the file cannot be opened, so a missing file never equals real
// contents.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The FileResult converts to bool for success; on failure it carries a message naming the path and
// a non-empty reason.
TEST(SaveWholeFile, ReplacedWholeOrLeftAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("список.csv"));
    // The first save creates the file.
    ASSERT_TRUE(SaveWholeFile(path, "old list\r\n"));
    EXPECT_EQ(contents(path), QByteArray("old list\r\n"));

    {
        // The bytes fit Qt's buffer, so only the flush finds the disk full.
        const test::FullDisk full(4);
        const FileResult saved = SaveWholeFile(path, QByteArray(200, 'x'));
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.message, QStringLiteral("Unable to write to %1").arg(path));
        EXPECT_FALSE(saved.reason.isEmpty());
    }
    // Once the full-disk guard is gone, the old contents are still whole.
    EXPECT_EQ(contents(path), QByteArray("old list\r\n"));

    const QString nowhere = dir.filePath(QStringLiteral("нет/такой/папки.csv"));
    EXPECT_FALSE(SaveWholeFile(nowhere, "x"));
    // The failed save into missing folders leaves only the first file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("список.csv")}); // no temporary left
}

} // namespace
} // namespace kve
