// SPDX-License-Identifier: MIT
// The kvectl binary against kvesim in three locales: English outside a
// Russian one, with no Cyrillic in a message but what the device itself
// says; Russian, as it always was, in ru_RU.
#include "files/cp1251.h"
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace kve::test;

namespace {

struct ChildRun
{
    int code;
    QString err;
};

ChildRun kvectlIn(const QString& locale, const QString& workingFolder, const QStringList& args)
{
    QProcess child;
    child.setWorkingDirectory(workingFolder);
    child.setProcessEnvironment(kvectlEnvironment(locale));
    child.start(QStringLiteral(KVECTL_PATH), args);
    if (!child.waitForFinished(60000))
        return {-1, QStringLiteral("kvectl did not finish")};
    return {child.exitCode(), QString::fromUtf8(child.readAllStandardError())};
}

} // namespace

TEST(KvectlLanguage, MessagesFollowTheLocale)
{
    KvesimProcess sim{KVESIM_PATH};
    ASSERT_FALSE(sim.pty().empty());
    QTemporaryDir dir;
    const QString port = QString::fromStdString(sim.pty());
    struct Row
    {
        const char* what;
        QStringList args;
        int code;
        const char* russian;
        const char* english;
    };
    const Row rows[] = {
        {"silent address",
         {"--port", port, "--address", "9", "read", "0", "1"},
         1,
         "Ошибка в обмене. Ответа не было.",
         "Exchange error. No answer."},
        {"device exception",
         {"--port", port, "read", "0x7000", "1"},
         1,
         "Устройство сообщает об ошибке Адрес данных выходит за допустимые границы.",
         "The device reports an error The data address is out of range."},
        {"bad argument",
         {"--port", port, "adjust", "zero", "--target", "abc"},
         2,
         "adjust: --target: нужно число в единицах прибора: abc",
         "adjust: --target: a number in the device's unit is needed: abc"},
        {"adjust without --target",
         {"--port", port, "adjust", "span"},
         2,
         "adjust: нужен --target VALUE",
         "adjust: --target VALUE is needed"},
        {"setting out of range",
         {"--port", port, "set", "link.reply_delay=300"},
         2,
         "link.reply_delay: допустимо от 0 до 255 мс.",
         "link.reply_delay: allowed from 0 to 255 мс."},
    };
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    for (const Row& row : rows) {
        for (const char* locale : {"C.UTF-8", "en_US.UTF-8", "ru_RU.UTF-8"}) {
            SCOPED_TRACE(std::string(row.what) + " in " + locale);
            const bool russian = QString::fromLatin1(locale).startsWith(QLatin1String("ru"));
            const ChildRun r = kvectlIn(QString::fromLatin1(locale), dir.path(), row.args);
            EXPECT_EQ(r.code, row.code) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(russian ? row.russian : row.english))) << r.err.toStdString();
            // A setting's unit is part of what set and get read and write.
            if (!russian) {
                EXPECT_FALSE(QString(r.err).remove(QStringLiteral("мс")).contains(cyrillic)) << r.err.toStdString();
            }
        }
    }
}

// Files keep their Russian whatever the locale: a dump of a silent device
// written in English holds the same error lines as one written in Russian.
TEST(KvectlLanguage, DumpFilesAreTheSameInEitherLanguage)
{
    KvesimProcess sim{KVESIM_PATH};
    ASSERT_FALSE(sim.pty().empty());
    QTemporaryDir dir;
    const QString port = QString::fromStdString(sim.pty());
    // One short attempt per group: the silent device costs no more.
    for (const auto& [name, text] : {std::pair{"dev.dat", "[SETTINGS]\r\nReask_val=1\r\nTimeOut=50\r\n"},
                                     std::pair{"to.dat", "[TIME_OUTS]\r\nRTTM19200=1\r\n"}}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString dumps[2];
    int i = 0;
    for (const char* locale : {"C.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(locale);
        const QString file = dir.filePath(QStringLiteral("dump-%1.txt").arg(i));
        const ChildRun r = kvectlIn(QString::fromLatin1(locale), dir.path(),
                                    {"--port", port, "--address", "9", "dump", "--keep-going", "-o", file});
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // All but the time it was read.
        dumps[i++] = kve::fromCp1251(f.readAll()).remove(QRegularExpression(QStringLiteral("time=[0-9:]+\r\n")));
    }
    EXPECT_TRUE(dumps[0].contains(QStringLiteral("error=Ответа не было.\r\n"))) << dumps[0].toStdString();
    EXPECT_EQ(dumps[0], dumps[1]);
}

// A certificate in English: kvectl holds its translator in an application
// object, which must then be the PDF writer's (it once aborted here).
TEST(KvectlLanguage, CertificateWrittenInEitherLanguage)
{
    KvesimProcess sim{KVESIM_PATH};
    ASSERT_FALSE(sim.pty().empty());
    QTemporaryDir dir;
    for (const char* locale : {"C.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(locale);
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(QString::fromLatin1(locale)));
        QProcess child;
        child.setWorkingDirectory(dir.path());
        child.setProcessEnvironment(kvectlEnvironment(QString::fromLatin1(locale)));
        child.start(QStringLiteral(KVECTL_PATH),
                    {"--port", QString::fromStdString(sim.pty()), "check", "--points", "0 50 100", "--readings", "2",
                     "--period", "0.05", "--certificate", pdf});
        child.write("-\n-\n-\n");
        child.closeWriteChannel();
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
        QFile written(pdf);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << child.readAllStandardError().toStdString();
        EXPECT_TRUE(written.read(5) == "%PDF-");
    }
}
