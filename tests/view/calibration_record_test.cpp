// SPDX-License-Identifier: MIT
// The calibration record: its line, the header of a new file, appending, and
// a file that cannot be written.
#include "view/calibration_record.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

namespace kve {
namespace {

// A zero adjustment with a target of 0, an average before of 1.2 and a user shift of -0.7; the
// range factors stay at their defaults, which print as empty fields.
CalibrationRecord zeroRecord()
{
    CalibrationRecord r;
    r.at = QDateTime(QDate(2025, 3, 7), QTime(9, 5, 1));
    r.portNumber = 3;
    r.address = 17;
    r.serialNumber = 70000;
    r.adjustment = Adjustment::Zero;
    r.target = 0.0f;
    r.averageBefore = 1.2f;
    r.shiftUsr = -0.7f;
    r.unit = QStringLiteral("кПа");
    return r;
}

TEST(CalibrationRecord, Lines)
{
    // The fields are time, port as COMn, address, serial, adjustment, target, average before,
    // unit, shift, and the two range factors; floats print in their shortest form.
    EXPECT_EQ(CalibrationRecordLine(zeroRecord()),
              QStringLiteral("2025-03-07 09:05:01,COM3,17,70000,ноль,0,1.2,кПа,-0.7,,"));
    CalibrationRecord span = zeroRecord();
    // The span record keeps the zero record's shift of -0.7, yet its line leaves that field empty,
    // so the adjustment decides which figures are written.
    span.adjustment = Adjustment::Span;
    span.serialNumber.reset();
    span.target = 250.0f;
    span.averageBefore = 245.0f;
    span.diap = 1.0204082f;
    span.diapUsr = 1.0f;
    span.unit = QStringLiteral("кгс/см2 атм техн");
    EXPECT_EQ(CalibrationRecordLine(span),
              QStringLiteral("2025-03-07 09:05:01,COM3,17,,диапазон,250,245,кгс/см2 атм техн,,1.0204082,1"));
    span.averageBefore.reset();
    // A unit holding a comma and quotes is quoted, with its inner quotes doubled.
    span.unit = QStringLiteral("a,\"b\"");
    EXPECT_EQ(CalibrationRecordLine(span),
              QStringLiteral("2025-03-07 09:05:01,COM3,17,,диапазон,250,,\"a,\"\"b\"\"\",,1.0204082,1"));
}

TEST(CalibrationRecord, NumbersIgnoreTheLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // setlocale returns storage that its next call may overwrite, so the name is copied before the
    // switch.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8"))
        GTEST_SKIP() << "no ru_RU.UTF-8 locale";
    const QString line = CalibrationRecordLine(zeroRecord());
    // The locale is put back before the check, so a failing check leaves no comma-decimal locale
    // for later tests.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_TRUE(line.contains(QStringLiteral(",1.2,кПа,-0.7,"))) << line.toStdString();
}

TEST(CalibrationRecord, AppendsWithHeaderOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("calib.csv"));
    ASSERT_TRUE(AppendCalibrationRecord(path, zeroRecord()));
    ASSERT_TRUE(AppendCalibrationRecord(path, zeroRecord()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Every line, header included, ends in CRLF, and the header is written only when the file is
    // first made.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4); // header, two records, the empty rest after the last line end
    EXPECT_EQ(lines[0], CalibrationRecordHeader());
    EXPECT_EQ(lines[1], CalibrationRecordLine(zeroRecord()));
    EXPECT_EQ(lines[2], lines[1]);
    EXPECT_TRUE(lines[3].isEmpty());

    // A folder in the file's place: reported, nothing else touched.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.csv")));
    EXPECT_FALSE(AppendCalibrationRecord(dir.filePath(QStringLiteral("blocked.csv")), zeroRecord()));
}

} // namespace
} // namespace kve
