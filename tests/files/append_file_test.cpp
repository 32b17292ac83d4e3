// SPDX-License-Identifier: MIT
// Appending to a file that may be anything: a FIFO or a device must never
// hold the program in open(), and only a regular file is written to.
#include "files/append_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kve;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(AppendToFile, RegularFileIsCreatedThenAppendedWithItsSizeBefore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    std::vector<qint64> sizes;
    const auto line = [&](qint64 size) {
        sizes.push_back(size);
        return QByteArray(size == 0 ? "head\n" : "") + "line\n";
    };
    EXPECT_EQ(AppendToFile(path, line), AppendOutcome::Written);
    EXPECT_EQ(AppendToFile(path, line), AppendOutcome::Written);
    EXPECT_EQ(readAll(path), "head\nline\nline\n");
    EXPECT_EQ(sizes, (std::vector<qint64>{0, 10}));
}

// Each of these would have blocked or written somewhere it must not.
TEST(AppendToFile, WhatIsNoRegularFileIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_EQ(AppendToFile(fifo, QByteArray("x")), AppendOutcome::NotRegularFile) << "FIFO without a reader";

    // With a reader the open succeeds; the bytes still must not go in.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(AppendToFile(fifo, QByteArray("x")), AppendOutcome::NotRegularFile) << "FIFO with a reader";
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);

    EXPECT_EQ(AppendToFile(QStringLiteral("/dev/null"), QByteArray("x")), AppendOutcome::NotRegularFile);
    EXPECT_EQ(AppendToFile(dir.path(), QByteArray("x")), AppendOutcome::Failed) << "a directory";
    EXPECT_EQ(AppendToFile(dir.filePath(QStringLiteral("no/such/dir")), QByteArray("x")), AppendOutcome::Failed);
}

TEST(IsPlainFileName, OnlyANameInTheWorkingFolder)
{
    struct Row
    {
        const char16_t* name;
        bool plain;
    };
    const Row rows[] = {
        {u"izm.txt", true},    {u"журнал 1.txt", true},   {u".hidden", true}, {u"a..b", true},
        {u"../x.txt", false},  {u"../../.bashrc", false}, {u"/tmp/x", false}, {u"sub/x.txt", false},
        {u"..\\x.txt", false}, {u"C:\\log.txt", false},   {u"..", false},     {u".", false},
        {u"", false},          {u"a\u001b[2Jb", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsPlainFileName(QString::fromUtf16(row.name)), row.plain)
            << QString::fromUtf16(row.name).toStdString();
}
