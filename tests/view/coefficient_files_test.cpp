// SPDX-License-Identifier: MIT
// The polynomial files, the sample file and "corr.txt": what a new file holds,
// what a missing key reads as, the "%-11.9f" text whatever the locale, and
// failures that lose nothing.
#include "support/working_folder.h"
#include "view/coefficient_files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <string>
#include <vector>

namespace kve {
namespace {

// One section as a file written by the tool holds it.
std::string section(const char* name, const std::vector<const char*>& values, int firstKey = 0)
{
    // Uses CRLF line ends, with keys numbered from firstKey.
    std::string text = std::string("[") + name + "]\r\n";
    for (size_t i = 0; i < values.size(); ++i)
        text += std::to_string(firstKey + int(i)) + "=" + values[i] + "\r\n";
    return text;
}

// In the %-11.9f form, 1 and 0 fill exactly eleven characters, so no padding shows.
constexpr const char* kOne = "1.000000000";
constexpr const char* kNil = "0.000000000";

class CoefficientFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_workingFolder.isValid());
        // The name is copied because the next setlocale may overwrite it. The switch is not
        // checked, so without that locale the tests run under the current one.
        m_oldLocale = std::setlocale(LC_ALL, nullptr);
        // Numbers keep their point whatever the process locale says.
        std::setlocale(LC_ALL, "ru_RU.UTF-8");
    }
    void TearDown() override { std::setlocale(LC_ALL, m_oldLocale.c_str()); }

    // Writes the bytes as given, with no line-end conversion, so a test can plant LF or CRLF
    // files.
    static void put(const QString& name, const std::string& content)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), qint64(content.size()));
    }
    static std::string get(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }

    test::WorkingFolder m_workingFolder;
    std::string m_oldLocale;
};

TEST_F(CoefficientFilesTest, EmptyFolderGetsTheSampleCorrectionAndProfilePolynomialFiles)
{
    // The sample is written in a short 0.0 form rather than nine decimals. M keys start at 1, S
    // has four keys and WS one.
    ASSERT_TRUE(EnsureSamplePolynomialFile(kSamplePolynomialFile).ok);
    const std::vector<const char*> zeros(10, "0.0");
    std::vector<const char*> rowA = zeros;
    rowA[1] = "340.55";
    EXPECT_EQ(get("250_kpa_maket.pol"), section("A", rowA) + section("B", zeros) + section("C", zeros)
                                            + section("D", zeros) + section("E", zeros) + section("F", zeros)
                                            + section("M", {"0.0", "0.0"}, 1)
                                            + section("S", {"0.0", "0.0", "0.0", "0.0"}) + "[WS]\r\nWS=0.0\r\n");

    CorrectionSet corrections;
    // A missing corr.txt is created: CA and CC as 1 then zeros, CB and CD as zeros, and these
    // values are taken into the set.
    const FileLoad corr = LoadCorrectionFile(kCorrectionFile, corrections);
    EXPECT_TRUE(corr.taken);
    EXPECT_TRUE(corr.written.ok);
    EXPECT_EQ(get("corr.txt"), section("CA", {kOne, kNil, kNil, kNil}) + section("CB", {kNil, kNil, kNil, kNil})
                                   + section("CC", {kOne, kNil, kNil, kNil}) + section("CD", {kNil, kNil, kNil, kNil}));
    EXPECT_EQ(corrections.groups[0][0], 1.0f);
    EXPECT_EQ(corrections.groups[1][0], 0.0f);
    EXPECT_EQ(corrections.groups[2][0], 1.0f);

    // As the settings profile loads it.
    PolynomialSet set;
    // The new profile file starts each row at 1 with nine zeros and S at 1. A section missing from
    // an existing file reads differently, as the next test shows.
    ASSERT_TRUE(LoadPolynomialFile(kProfilePolynomialFile, set).written.ok);
    const std::vector<const char*> row = {kOne, kNil, kNil, kNil, kNil, kNil, kNil, kNil, kNil, kNil};
    EXPECT_EQ(get("poly_res.pol"), section("A", row) + section("B", row) + section("C", row) + section("D", row)
                                       + section("E", row) + section("F", row) + section("M", {kOne, kNil}, 1)
                                       + section("S", {kOne, kNil, kNil, kNil}) + "[WS]\r\nWS=1.000000000\r\n");
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(set.rows[k][0], 1.0f);
    EXPECT_EQ(set.rows[2][7], 0.0f);
    EXPECT_EQ(set.M1, 1.0f);
    EXPECT_EQ(set.S[0], 1.0f);
    EXPECT_EQ(set.WS, 1.0f);
}

TEST_F(CoefficientFilesTest, FileWithOnlySectionAGetsTheMissingDefaultsAndKeys)
{
    // The lower-case section still counts as A.
    put("only_a.pol", "[a]\r\n0=2.5\r\n1=-0.5\r\n");
    PolynomialSet set;
    ASSERT_TRUE(LoadPolynomialFile("only_a.pol", set).written.ok);
    EXPECT_EQ(set.rows[0][0], 2.5f);
    EXPECT_EQ(set.rows[0][1], -0.5f);
    EXPECT_EQ(set.rows[0][2], 0.0f);
    // Keys absent from a present section default as in a missing row: key 0 and keys 7 to 9 to 1,
    // the rest to 0.
    EXPECT_EQ(set.rows[0][7], 1.0f);
    for (size_t k = 1; k < 6; ++k) {
        for (size_t j = 0; j < 10; ++j)
            EXPECT_EQ(set.rows[k][j], j == 0 || j >= 7 ? 1.0f : 0.0f) << k << '/' << j;
    }
    EXPECT_EQ(set.M1, 1.0f);
    EXPECT_EQ(set.M2, 0.0f);
    // An S section missing from an existing file reads as zeros, unlike the 1 a new file starts
    // with.
    for (float s : set.S)
        EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(set.WS, 1.0f);

    // Loading completes the file: the section gets keys 2 to 9 after its own, the missing sections
    // follow in order, and every value is rewritten with nine decimals.
    const std::vector<const char*> missingRow = {kOne, kNil, kNil, kNil, kNil, kNil, kNil, kOne, kOne, kOne};
    // The section keeps the case it was written in; the keys it lacked follow its own.
    EXPECT_EQ(get("only_a.pol"),
              section("a", {"2.500000000", "-0.500000000", kNil, kNil, kNil, kNil, kNil, kOne, kOne, kOne})
                  + section("B", missingRow) + section("C", missingRow) + section("D", missingRow)
                  + section("E", missingRow) + section("F", missingRow) + section("M", {kOne, kNil}, 1)
                  + section("S", {kNil, kNil, kNil, kNil}) + "[WS]\r\nWS=1.000000000\r\n");
}

TEST_F(CoefficientFilesTest, ValuesAreWrittenWithNineDecimals)
{
    struct Row
    {
        const char* what;
        float value;
        const char* text;
        float readBack;
    };
    // Rounding is printf-style at nine decimals. A tiny negative keeps its sign, and eleven
    // characters is a minimum width, not a cap.
    const Row rows[] = {
        {"small value survives", 0.000012345f, "0.000012345", 0.000012345f},
        {"below half a unit of the ninth decimal", 0.0000000004f, "0.000000000", 0.0f},
        {"negative and tiny", -0.0000000004f, "-0.000000000", 0.0f},
        {"more than nine decimals are rounded", 0.0000000126f, "0.000000013", 0.000000013f},
        {"ten and above take more than eleven characters", 340.5f, "340.500000000", 340.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PolynomialSet set;
        set.rows[2][3] = row.value;
        ASSERT_TRUE(SavePolynomialFile("values.pol", set).ok);
        EXPECT_NE(
            get("values.pol")
                .find("[C]\r\n0=0.000000000\r\n1=0.000000000\r\n2=0.000000000\r\n3=" + std::string(row.text) + "\r\n"),
            std::string::npos);
        PolynomialSet back;
        ASSERT_TRUE(LoadPolynomialFile("values.pol", back).written.ok);
        // Reading 0.000000013 gives the nearest float, which saves back as the same text.
        EXPECT_EQ(back.rows[2][3], row.readBack);
        // A second save of what was read gives the same text.
        ASSERT_TRUE(SavePolynomialFile("again.pol", back).ok);
        EXPECT_NE(get("again.pol").find("3=" + std::string(row.text) + "\r\n"), std::string::npos);
    }
}

TEST_F(CoefficientFilesTest, SaveKeepsOtherKeysAndReplacesValuesInPlace)
{
    put("mine.pol", "; calibration of sensor 17\r\n[WS]\r\nWS=5\r\nnote=keep me\r\n[extra]\r\nx=1\r\n");
    PolynomialSet set;
    set.WS = 2.0f;
    ASSERT_TRUE(SavePolynomialFile("mine.pol", set).ok);
    const std::string text = get("mine.pol");
    // rfind from 0 is a prefix test. The comment line, the extra key and the extra section stay in
    // place, WS is replaced where it stood, and the missing sections are appended.
    EXPECT_EQ(
        text.rfind("; calibration of sensor 17\r\n[WS]\r\nWS=2.000000000\r\nnote=keep me\r\n[extra]\r\nx=1\r\n[A]\r\n",
                   0),
        0u)
        << text;
}

TEST_F(CoefficientFilesTest, ExistingSampleIsNeverTouched)
{
    const std::string edited = "[A]\n1=100.0\ngarbage without equals\n";
    // LF line ends and a line without '=' survive byte for byte: an existing sample, even an empty
    // one, is never rewritten.
    put("250_kpa_maket.pol", edited);
    ASSERT_TRUE(EnsureSamplePolynomialFile(kSamplePolynomialFile).ok);
    EXPECT_EQ(get("250_kpa_maket.pol"), edited);
    put("250_kpa_maket.pol", "");
    ASSERT_TRUE(EnsureSamplePolynomialFile(kSamplePolynomialFile).ok);
    EXPECT_EQ(get("250_kpa_maket.pol"), "");
}

TEST_F(CoefficientFilesTest, CorrectionFileWithoutASectionReadsItsMissingDefaults)
{
    // CA is complete, CB and CD are missing, and CC holds a non-number and lacks keys 1 to 3.
    put("corr.txt", "[CA]\r\n0=2\r\n1=3\r\n2=4\r\n3=5\r\n[CC]\r\n0=abc\r\n");
    CorrectionSet set;
    ASSERT_TRUE(LoadCorrectionFile(kCorrectionFile, set).written.ok);
    EXPECT_EQ(set.groups[0][3], 5.0f);
    EXPECT_EQ(set.groups[1][0], 1.0f); // CB missing
    EXPECT_EQ(set.groups[1][1], 0.0f);
    EXPECT_EQ(set.groups[2][0], 0.0f); // not a number
    EXPECT_EQ(set.groups[3][0], 1.0f); // CD missing
    // The load rewrites the unreadable value as zero and adds the missing keys.
    EXPECT_NE(get("corr.txt").find("[CC]\r\n0=0.000000000\r\n1=0.000000000\r\n"), std::string::npos);

    set.groups[3][2] = -1.25f;
    ASSERT_TRUE(SaveCorrectionFile(kCorrectionFile, set).ok);
    CorrectionSet back;
    ASSERT_TRUE(LoadCorrectionFile(kCorrectionFile, back).written.ok);
    // The saved value of -1.25 reads back unchanged, and so do all other groups.
    EXPECT_EQ(back.groups, set.groups);
}

// Tests run as root, which ignores permission bits: a parent that is a regular
// file and the file-size limit fail for anyone.
TEST_F(CoefficientFilesTest, FailedWritesReportAndLoseNothing)
{
    put("plain", "not a folder");
    PolynomialSet set;
    set.WS = 7.0f;
    // plain is a regular file, so nothing can be made beneath it.
    const FileLoad created = LoadPolynomialFile("plain/new.pol", set);
    EXPECT_FALSE(created.taken);
    EXPECT_EQ(created.written.message, "Unable to write to plain/new.pol");
    EXPECT_EQ(set.WS, 7.0f) << "a file that could not be made gives no values";
    EXPECT_EQ(SavePolynomialFile("plain/new.pol", set).message, "Unable to write to plain/new.pol");

    // A file that lacks keys and cannot take them back: the values are taken,
    // the file stays as it was.
    const std::string old = "[A]\r\n0=3\r\n";
    put("short.pol", old);
    // A completed file far exceeds the 16-byte limit. SIGXFSZ is ignored so that an oversized
    // write fails with an error instead of ending the process.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const FileLoad load = LoadPolynomialFile("short.pol", set);
    const FileResult save = SavePolynomialFile("short.pol", set);
    // The limit and the handler are restored before any check, so a failing expectation leaves
    // neither in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(load.taken);
    EXPECT_EQ(load.written.message, "Unable to write to short.pol");
    EXPECT_EQ(set.rows[0][0], 3.0f);
    // WS was 7 before the load, and the missing WS section reads as 1, so the values were taken
    // although the write failed.
    EXPECT_EQ(set.WS, 1.0f);
    EXPECT_EQ(save.message, "Unable to write to short.pol");
    // The failed rewrites by both the load and the save left the old bytes whole.
    EXPECT_EQ(get("short.pol"), old);
}

TEST_F(CoefficientFilesTest, SaveNameGetsPolWhenNew)
{
    put("exists", "");
    put("exists.txt", "");
    struct Row
    {
        const char* chosen;
        const char* saved;
    };
    // '.pol' is added only to a name that lacks it in any case and names no existing file, so
    // calib.txt becomes calib.txt.pol while exists.txt stays.
    const Row rows[] = {
        {"calib", "calib.pol"},     {"calib.txt", "calib.txt.pol"}, {"calib.pol", "calib.pol"},
        {"CALIB.POL", "CALIB.POL"}, {"exists", "exists"},           {"exists.txt", "exists.txt"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PolynomialSaveName(QString::fromUtf8(row.chosen)).toStdString(), row.saved) << row.chosen;
}

} // namespace
} // namespace kve
