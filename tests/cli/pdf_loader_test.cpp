// SPDX-License-Identifier: MIT
// kvectl writes a certificate's PDF through a module it loads for that call
// only. A module that is missing or is no module ends in a message naming
// the file, and no PDF is written. The written PDF itself is read back in
// check_test.cpp.
#include "print/pdf_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kve;

TEST(PdfLoader, AModuleThatCannotBeLoadedWritesNothing)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("c.pdf"));
    const QString missing = dir.filePath(QStringLiteral("lib/kveconf/kve_pdf.so"));
    const QString notAModule = dir.filePath(QStringLiteral("text.so"));
    QFile text(notAModule);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a shared object\n");
    text.close();

    struct Row
    {
        const char* what;
        QStringList candidates;
        QString named;
    };
    const Row rows[] = {
        {"none of the places holds it", {missing, dir.filePath(QStringLiteral("build/kve_pdf.so"))}, missing},
        {"a file that is no module", {missing, notAModule}, notAModule},
    };
    for (const Row& row : rows) {
        const FileResult r = WritePdfByModule(row.candidates, pdf, QStringLiteral("<p>x</p>"), QStringLiteral("t"));
        EXPECT_FALSE(r.ok) << row.what;
        EXPECT_TRUE(r.message.contains(row.named)) << row.what << ": " << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(pdf)) << row.what;
        EXPECT_FALSE(QFileInfo::exists(pdf)) << row.what;
    }
}

TEST(PdfLoader, TheBuiltModuleIsFoundAndWrites)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sub/c.pdf"));
    const FileResult r = WritePdfByModule(pdf, QStringLiteral("<p>Свидетельство</p>"), QStringLiteral("t"));
    ASSERT_TRUE(r.ok) << r.message.toStdString() << " " << r.reason.toStdString();
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF-"));
    // Nothing is written over an existing file, through the module as directly.
    EXPECT_FALSE(WritePdfByModule(pdf, QStringLiteral("<p>y</p>"), QStringLiteral("t")).ok);
}
