// SPDX-License-Identifier: MIT
#include "device/guard_words.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kve {
namespace {

// When guard.dat does not exist, it is created with the default words written in decimal under
// [GUARD] with CRLF line ends (0x4B56 as 19286), and those defaults are loaded. The loader still
// reports success in this case.
TEST(GuardWords, CreatedWithTheDefaultsOnFirstUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("guard.dat"));
    GuardWords guard{{0, 0}, 0, 0};
    ASSERT_TRUE(LoadGuardWords(guard, path));
    EXPECT_EQ(guard.designator[0], 0x4B56);
    EXPECT_EQ(guard.designator[1], 0x4532);
    EXPECT_EQ(guard.unlockWord, 0xA55A);
    EXPECT_EQ(guard.identity3, 0x0014);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[GUARD]\r\nDesignator1=19286\r\nDesignator2=17714\r\n"
                                         "UnlockWord=42330\r\nIdentity3=20\r\n"));
}

// Section and key names match whatever their case, and a 0x prefix is accepted. A missing key or a
// non-number falls back to its default, and -1 is kept as its low 16 bits. ExpectedIdentity is the
// two designator words followed by identity3.
TEST(GuardWords, ValuesFromTheFileWinAndBadOnesFallBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("guard.dat"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[guard]\r\ndesignator1=0x1234\r\nUnlockWord=abc\r\nIdentity3=-1\r\n");
    file.close();
    GuardWords guard{{0, 0}, 0, 0};
    ASSERT_TRUE(LoadGuardWords(guard, path));
    EXPECT_EQ(guard.designator[0], 0x1234);
    EXPECT_EQ(guard.designator[1], 0x4532); // missing
    EXPECT_EQ(guard.unlockWord, 0xA55A);    // not a number
    EXPECT_EQ(guard.identity3, 0xFFFF);     // low 16 bits
    EXPECT_EQ(ExpectedIdentity(guard), (std::array<uint16_t, 3>{0x1234, 0x4532, 0xFFFF}));
}

} // namespace
} // namespace kve
