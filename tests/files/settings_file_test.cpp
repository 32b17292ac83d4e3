// SPDX-License-Identifier: MIT
#include "files/settings_file.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <clocale>
#include <csignal>
#include <string>
#include <vector>

namespace kve {
namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QString str(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// One writeString call, given as UTF-8 literals that str() turns into QString; the file itself
// stores the windows-1251 form.
struct Write
{
    const char* section;
    const char* key;
    const char* value;
};

// Each test gets a fresh temporary folder in m_dir, which goes away with the fixture, so file
// names can repeat across tests.
class SettingsFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Writes raw bytes with no conversion, so tests can plant bare LF lines, NUL bytes, a
    // byte-order mark or bytes that are invalid in any encoding. A failing ASSERT here ends only
    // this helper, not the test.
    void put(const QString& name, const QByteArray& content)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    // Returns "<missing>" for a file that cannot be opened, so an absent file can be told apart
    // from an empty one.
    QByteArray get(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Uses EXPECT rather than ASSERT so every write of a row is tried. A failure names its
    // section, its key and the message of the FileResult.
    static void apply(SettingsFile& file, const std::vector<Write>& writes)
    {
        for (const Write& w : writes) {
            const FileResult result = file.writeString(str(w.section), str(w.key), str(w.value));
            EXPECT_TRUE(result.ok) << w.section << "/" << w.key << ": " << result.message.toStdString();
        }
    }

    QTemporaryDir m_dir;
};

// The order of first writes decides the layout; a batch leaves the same bytes.
TEST_F(SettingsFileTest, LayoutOfANewFile)
{
    struct Row
    {
        const char* what;
        std::vector<Write> writes;
        QByteArray expected;
    };
    // Worked through "order of first writes": S1 and S2 appear in the order they were first
    // written. c joins S1 after a, not at the end of the file. Then s1/A matches S1/a ignoring
    // case, so a gets the value 4 while the spelling already in the file stays. The last row shows
    // that a name the code page cannot hold is matched after its conversion to '?', so the second
    // write replaces k instead of adding another section.
    const Row rows[] = {
        {"one key", {{"S", "a", "1"}}, "[S]\r\na=1\r\n"},
        {"order of first writes",
         {{"S1", "a", "1"}, {"S2", "b", "2"}, {"S1", "c", "3"}, {"s1", "A", "4"}},
         "[S1]\r\na=4\r\nc=3\r\n[S2]\r\nb=2\r\n"},
        {"cyrillic names match in any case",
         {{"Раздел", "Ключ", "портов нет"}, {"РАЗДЕЛ", "КЛЮЧ", "да"}},
         hex("5B D0 E0 E7 E4 E5 EB 5D 0D 0A CA EB FE F7 3D E4 E0 0D 0A")},
        {"value in windows-1251",
         {{"S", "k", "портов нет"}},
         hex("5B 53 5D 0D 0A 6B 3D EF EE F0 F2 EE E2 20 ED E5 F2 0D 0A")},
        {"blanks of a value are written", {{"S", "k", "  x  "}}, "[S]\r\nk=  x  \r\n"},
        {"line break in a value becomes a blank", {{"S", "k", "a\r\nb"}}, "[S]\r\nk=a  b\r\n"},
        {"character outside the code page", {{"S", "k", "漢"}}, "[S]\r\nk=?\r\n"},
        {"name outside the code page finds its own line", {{"漢", "k", "1"}, {"漢", "k", "2"}}, "[?]\r\nk=2\r\n"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row is run twice, once write by write and once inside a batch, and both files must
        // end with the same bytes.
        const QString oneByOne = QString("single%1.dat").arg(n);
        const QString batched = QString("batch%1.dat").arg(n++);
        {
            SettingsFile file(path(oneByOne));
            apply(file, row.writes);
            // bytes() is the in-memory image; without a batch each write has also gone to disk, as
            // the check after the scope shows.
            EXPECT_EQ(file.bytes(), row.expected);
        }
        EXPECT_EQ(get(oneByOne), row.expected);
        {
            SettingsFile file(path(batched));
            // The batch keeps every write in memory until commit; the check below shows the file
            // is not even created before then.
            SettingsBatch batch(file);
            apply(file, row.writes);
            EXPECT_EQ(get(batched), "<missing>") << "nothing on disk before the commit";
            EXPECT_TRUE(batch.commit().ok);
        }
        EXPECT_EQ(get(batched), row.expected);
    }
}

TEST_F(SettingsFileTest, EditKeepsEveryOtherByte)
{
    // Both pieces contain NUL bytes, so they are taken with explicit lengths; sizeof counts the
    // terminating NUL, hence the minus one.
    static const char kJunkHead[] = "\0\xFF\xFE junk \x98\n[S]\r\n";
    static const char kJunkTail[] = "\n\x01\x02=\x03\r\n\0";
    // The 100000 x's and the leading "\n" of the tail form one long line under [S] with no '=' in
    // it. It is followed by the key line "\x01\x02=\x03" and a last line holding only a NUL byte
    // with no line end.
    const QByteArray junk = QByteArray(kJunkHead, sizeof kJunkHead - 1) + QByteArray(100000, 'x')
                            + QByteArray(kJunkTail, sizeof kJunkTail - 1);
    struct Row
    {
        const char* what;
        QByteArray before;
        std::vector<Write> writes;
        QByteArray after;
    };
    // These rows pin down the editing rules. A replaced line is rewritten as key=value with the
    // file's spelling of the key, no blanks and its own line end. Every added line ends in CR LF.
    // A new key goes right after the last key line of the first matching section, or right under
    // the header when the section has no keys. A new section goes at the end, after a CR LF is
    // added if the last line lacks one.
    const Row rows[] = {
        {"replace in place, foreign lines kept",
         "; note\r\n[Other]\r\nx=1\r\n\r\n[S]\r\n  Key = old \r\nz=9\r\n",
         {{"s", "KEY", "new"}},
         "; note\r\n[Other]\r\nx=1\r\n\r\n[S]\r\nKey=new\r\nz=9\r\n"},
        {"LF-only lines stay, replaced line keeps its end",
         "[A]\nx=1\n[S]\nk=1\n",
         {{"S", "k", "2"}},
         "[A]\nx=1\n[S]\nk=2\n"},
        {"LF-only file gets a CR LF key line",
         "[A]\nx=1\n[S]\nk=1\n",
         {{"S", "new", "3"}},
         "[A]\nx=1\n[S]\nk=1\nnew=3\r\n"},
        {"new key after the last key, above the blank line",
         "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n",
         {{"S", "c", "3"}},
         "[S]\r\na=1\r\nc=3\r\n\r\n[T]\r\nb=2\r\n"},
        {"a note after the last key stays below the new key",
         "[S]\r\na=1\r\n; note\r\n[T]\r\n",
         {{"S", "c", "3"}},
         "[S]\r\na=1\r\nc=3\r\n; note\r\n[T]\r\n"},
        {"section without keys takes the key under its header",
         "[S]\r\n; note\r\n[T]\r\nb=2\r\n",
         {{"S", "c", "3"}},
         "[S]\r\nc=3\r\n; note\r\n[T]\r\nb=2\r\n"},
        {"no final line end: new key is not glued on", "[S]\r\na=1", {{"S", "b", "2"}}, "[S]\r\na=1\r\nb=2\r\n"},
        {"no final line end: new section is not glued on",
         "[S]\r\na=1",
         {{"T", "b", "2"}},
         "[S]\r\na=1\r\n[T]\r\nb=2\r\n"},
        {"no final line end: replaced last key", "[S]\r\na=1", {{"S", "a", "22"}}, "[S]\r\na=22"},
        {"no final line end after a note", "[S]\r\na=1\r\nnote", {{"S", "b", "2"}}, "[S]\r\na=1\r\nb=2\r\nnote"},
        {"new section after trailing blank lines",
         "[S]\r\na=1\r\n\r\n",
         {{"T", "b", "2"}},
         "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n"},
        {"duplicate key: the first is replaced", "[S]\r\na=1\r\na=2\r\n", {{"S", "a", "3"}}, "[S]\r\na=3\r\na=2\r\n"},
        {"duplicate section: the first is used",
         "[S]\r\na=1\r\n[s]\r\nb=2\r\n",
         {{"S", "b", "3"}},
         "[S]\r\na=1\r\nb=3\r\n[s]\r\nb=2\r\n"},
        {"byte-order mark stays", "\xEF\xBB\xBF[S]\r\na=1\r\n", {{"S", "a", "2"}}, "\xEF\xBB\xBF[S]\r\na=2\r\n"},
        {"a key above every section belongs to none", "a=1\r\n[S]\r\n", {{"S", "a", "2"}}, "a=1\r\n[S]\r\na=2\r\n"},
        {"binary junk, NUL bytes and a long line",
         junk,
         {{"S", "k", "v"}, {"T", "k", "v"}},
         junk.first(junk.size() - 1) + "k=v\r\n" + QByteArray(1, '\0') + "\r\n[T]\r\nk=v\r\n"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString name = QString("edit%1.dat").arg(n++);
        put(name, row.before);
        // Constructing reads the whole file: exists() is true and bytes() equals the planted bytes
        // exactly.
        SettingsFile file(path(name));
        EXPECT_TRUE(file.exists());
        EXPECT_EQ(file.bytes(), row.before);
        apply(file, row.writes);
        // Without a batch each write reaches the disk at once, and the image in memory stays equal
        // to it.
        EXPECT_EQ(get(name), row.after);
        EXPECT_EQ(file.bytes(), row.after);
        // A fresh object parses the written bytes, so every value must read back. In the junk row
        // the expected bytes trace as follows: k=v goes after the "\x01\x02" key line and before
        // the NUL line. That NUL line lacks a line end, so it gets a CR LF before [T] is appended.
        const SettingsFile reread(path(name));
        for (const Write& w : row.writes)
            EXPECT_EQ(reread.readString(str(w.section), str(w.key), u"-"), str(w.value));
    }
}

TEST_F(SettingsFileTest, LiberalReading)
{
    // Reading accepts a byte-order mark, mixed LF and CR LF, blanks inside brackets with text
    // after them, lines without '=', NUL bytes in values and a second [Main] section.
    static const char kLiberal[] = "\xEF\xBB\xBF[Main]\n"
                                   "  key1 =  value with blanks \t \n"
                                   "line without equals\n"
                                   "KEY1=second\n"
                                   "empty=\n"
                                   "\n"
                                   "[ \xD0\xE0\xE7\xE4\xE5\xEB ]  trailing text\r\n"            // [ Раздел ]
                                   "\xCA\xEB\xFE\xF7=\xEF\xEE\xF0\xF2\xEE\xE2 \xED\xE5\xF2\r\n" // Ключ=портов нет
                                   "nul=a\0b\r\n"
                                   "eq=a=b\r\n"
                                   "[Main]\r\n"
                                   "late=1\r\n"
                                   "[End]\r\n"
                                   "tail=last";
    // Taken with an explicit length because the text holds a NUL byte.
    put("liberal.dat", QByteArray(kLiberal, sizeof kLiberal - 1));
    const SettingsFile file(path("liberal.dat"));
    struct Row
    {
        const char* what;
        const char* section;
        const char* key;
        QString defaultValue;
        QString expected;
    };
    // Values and defaults are trimmed differently: a value loses blanks on both sides, while a
    // default keeps its leading blanks and loses only trailing blanks and tabs. Only the first
    // [Main] is searched, so late is not found, and only the first key1 counts, so KEY1=second is
    // never returned.
    const Row rows[] = {
        {"blanks around = and value", "Main", "key1", "-", "value with blanks"},
        {"first of duplicate keys, any case", "MAIN", "Key1", "-", "value with blanks"},
        {"present but empty is not the default", "Main", "empty", "d", ""},
        {"missing key: default without trailing blanks", "Main", "missing", "  def \t ", "  def"},
        {"missing section", "Nowhere", "key1", "x", "x"},
        {"cyrillic in another case", "РАЗДЕЛ", "кЛЮЧ", "-", "портов нет"},
        {"NUL byte inside a value", "раздел", "nul", "-", QString::fromLatin1("a\0b", 3)},
        {"= inside a value", "Раздел", "eq", "-", "a=b"},
        {"second section of a name is not looked at", "Main", "late", "none", "none"},
        {"last line without line end", "End", "tail", "-", "last"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(file.readString(str(row.section), str(row.key), row.defaultValue), row.expected);
    }
}

TEST_F(SettingsFileTest, ValuesAreReadUpTo2047Characters)
{
    // The three blanks after '=' are skipped before counting, so the result is the first 2047 v's
    // and "tail" is cut off.
    const QByteArray longValue = QByteArray(2047, 'v') + "tail";
    put("long.dat", "[S]\r\nk=   " + longValue + "\r\n");
    const SettingsFile file(path("long.dat"));
    EXPECT_EQ(file.readString(u"S", u"k", u""), QString(2047, 'v'));
    // A default longer than the limit is cut to 2047 characters as well.
    EXPECT_EQ(file.readString(u"S", u"missing", QString(3000, 'd')), QString(2047, 'd'));

    // The cut never leaves a blank at the end.
    put("cut.dat", "[S]\r\nk=" + QByteArray(2046, 'v') + " tail\r\n");
    // Here characters 1 to 2046 are v and character 2047 is the blank, so the cut ends on it and
    // that trailing blank is then dropped, giving 2046 v's.
    EXPECT_EQ(SettingsFile(path("cut.dat")).readString(u"S", u"k", u""), QString(2046, 'v'));
}

TEST_F(SettingsFileTest, Integers)
{
    struct Row
    {
        const char* what;
        const char* text;
        int32_t expected;
    };
    // Accepted forms are decimal with an optional sign, hex with 0x or 0X and digits of any case,
    // and blanks around either. Hex is taken as 32 bits, so 0xFFFFFFFF gives -1. Everything else
    // yields the default, here 77; this includes overflow, text after the digits, a sign before
    // hex and a comma.
    const Row rows[] = {
        {"decimal", "42", 42},
        {"negative", "-42", -42},
        {"plus sign", "+7", 7},
        {"hex", "0x1F", 31},
        {"hex, capital X, small digits", "0X1f", 31},
        {"hex carries the bits", "0xFFFFFFFF", -1},
        {"largest", "2147483647", 2147483647},
        {"smallest", "-2147483648", INT32_MIN},
        {"one past the largest", "2147483648", 77},
        {"hex too long", "0x100000000", 77},
        {"blanks around", " 12 ", 12},
        {"leading number only", "12abc", 77},
        {"letters", "abc", 77},
        {"empty", "", 77},
        {"sign alone", "-", 77},
        {"hex prefix alone", "0x", 77},
        {"bad hex digit", "0x1G", 77},
        {"signed hex", "-0x1", 77},
        {"blank inside", "1 2", 77},
        {"decimal comma", "1,5", 77},
    };
    // Row i is stored as key k<i> under [I], one line each.
    QByteArray content = "[I]\r\n";
    for (size_t i = 0; i < std::size(rows); ++i)
        content += "k" + QByteArray::number(qulonglong(i)) + "=" + rows[i].text + "\r\n";
    put("int.dat", content);
    const SettingsFile file(path("int.dat"));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        // Looked up as section "i" and key "K<i>", so ASCII names also match in any case.
        EXPECT_EQ(file.readInteger(u"i", QString("K%1").arg(i), 77), rows[i].expected);
    }
    EXPECT_EQ(file.readInteger(u"I", u"missing", -5), -5);
}

TEST_F(SettingsFileTest, IntegersAreWrittenAsPlainDigitsUnderARussianLocale)
{
    // The name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next call.
    const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    // setlocale leaves the locale unchanged when it fails, so an ASSERT here has nothing to undo.
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr) << "ru_RU.UTF-8 is not installed";
    const QLocale oldQtLocale;
    // Both the C locale and Qt's default locale are switched, so the expected bytes check the
    // writer against either one.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    {
        SettingsFile file(path("locale.dat"));
        EXPECT_TRUE(file.writeInteger(u"S", u"big", 1234567).ok);
        EXPECT_TRUE(file.writeInteger(u"S", u"neg", -1234567).ok);
        EXPECT_TRUE(file.writeInteger(u"S", u"min", INT32_MIN).ok);
        // Reading back under the same locale must parse the written text.
        EXPECT_EQ(file.readInteger(u"S", u"neg", 0), -1234567);
    }
    // Both locales are restored before the file is checked; EXPECT failures above do not return
    // early, so this always runs.
    QLocale::setDefault(oldQtLocale);
    std::setlocale(LC_ALL, oldLocale.c_str());
    // The expected bytes hold only digits and a minus sign, with no group separators.
    EXPECT_EQ(get("locale.dat"), "[S]\r\nbig=1234567\r\nneg=-1234567\r\nmin=-2147483648\r\n");
}

// Tests run as root, which ignores permission bits: these targets fail for anyone.
TEST_F(SettingsFileTest, UnwritableTargetReportsAndLosesNothing)
{
    // "plain" is a regular file, so nothing can be created under plain/.
    put("plain", "not a folder");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.dat"));
    struct Row
    {
        const char* what;
        QString target;
        bool existing;
    };
    // existing says whether the target holds a readable file; the folder counts as not existing.
    const Row rows[] = {
        {"parent is a regular file", path("plain/dev.dat"), false},
        {"target is a folder", path("folder.dat"), false},
        {"file in a folder nobody can add to", "/proc/version", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QFile onDisk(row.target);
        // The bytes on disk beforehand, compared at the end for the one target that is a file.
        const QByteArray before = onDisk.open(QIODevice::ReadOnly) ? onDisk.readAll() : QByteArray();
        onDisk.close();
        // The exact message every failed write must report.
        const QString message = "Unable to write to " + row.target;

        SettingsFile file(row.target);
        EXPECT_EQ(file.exists(), row.existing);
        const QByteArray held = file.bytes();
        FileResult result = file.writeString(u"S", u"k", u"v");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, message);
        // A failed write leaves the in-memory image as it was, so the value cannot be read
        // afterwards either.
        EXPECT_EQ(file.bytes(), held);
        EXPECT_EQ(file.readString(u"S", u"k", u"default"), "default");

        // The results of the writes inside the batch are not checked; the failure is reported
        // once, by endBatch, with the same message.
        file.beginBatch();
        file.writeInteger(u"S", u"a", 1);
        file.writeInteger(u"S", u"b", 2);
        result = file.endBatch();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, message);
        EXPECT_EQ(file.bytes(), held);
        // The failed commit does not change exists(): it stays true only for the file that was
        // there before.
        EXPECT_EQ(file.exists(), row.existing);

        // Only a file that existed can be reread to show its bytes are untouched.
        if (row.existing) {
            ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
            EXPECT_EQ(onDisk.readAll(), before);
        }
    }
}

// A full disk, made with the file-size limit, which binds root too.
TEST_F(SettingsFileTest, FullDiskLeavesTheOldFile)
{
    const QByteArray old = "[S]\r\na=1\r\n";
    put("dev.dat", old);
    SettingsFile file(path("dev.dat"));

    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring the
    // signal makes the write fail with an error instead. A limit of 4 bytes is below the 10 bytes
    // of the old content, so any rewrite fails.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const FileResult result = file.writeString(u"S", u"b", u"2");
    // The limit and the handler are restored before any check, so nothing after the write is bound
    // by them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Unable to write to " + path("dev.dat"));
    EXPECT_EQ(get("dev.dat"), old);
    EXPECT_EQ(file.bytes(), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"dev.dat"}) << "no temporary file left";

    // Once there is room again the same object writes as if nothing had happened.
    EXPECT_TRUE(file.writeString(u"S", u"b", u"2").ok);
    // The new bytes show that the second write started from the old image, not from the write that
    // failed.
    EXPECT_EQ(get("dev.dat"), "[S]\r\na=1\r\nb=2\r\n");
}

TEST_F(SettingsFileTest, Batches)
{
    // Returns the inode number, or 0 if the file is missing. A changed number shows the file was
    // replaced by another one rather than left alone.
    const auto inode = [this](const char* name) {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path(name)).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };

    // Nested batches commit once, at the outermost end.
    {
        // The file does not exist yet, and exists() tracks the disk, not the writes held in
        // memory.
        SettingsFile file(path("nested.dat"));
        EXPECT_FALSE(file.exists());
        file.beginBatch();
        file.beginBatch();
        file.writeInteger(u"S", u"a", 1);
        // The inner endBatch only lowers the nesting and reports success without writing.
        EXPECT_TRUE(file.endBatch().ok);
        EXPECT_EQ(get("nested.dat"), "<missing>");
        EXPECT_FALSE(file.exists());
        EXPECT_TRUE(file.endBatch().ok);
        EXPECT_EQ(get("nested.dat"), "[S]\r\na=1\r\n");
        EXPECT_TRUE(file.exists());
    }

    // Writing back the values a file already holds leaves the file alone.
    put("same.dat", "[S]\r\na=1\r\nb=x\r\n");
    const ino_t original = inode("same.dat");
    {
        SettingsFile file(path("same.dat"));
        SettingsBatch batch(file);
        // Both writes repeat what the file already holds, the second one through other spellings
        // of the section and key. Commit then writes nothing, so the inode stays the same.
        file.writeInteger(u"S", u"a", 1);
        file.writeString(u"s", u"B", u"x");
        EXPECT_TRUE(batch.commit().ok);
    }
    EXPECT_EQ(inode("same.dat"), original);
    {
        SettingsFile file(path("same.dat"));
        SettingsBatch batch(file);
        // A real change makes the commit replace the file.
        file.writeInteger(u"S", u"a", 2);
        EXPECT_TRUE(batch.commit().ok);
    }
    EXPECT_NE(inode("same.dat"), original);
    EXPECT_EQ(get("same.dat"), "[S]\r\na=2\r\nb=x\r\n");

    // A batch still open when the object goes still reaches the disk.
    {
        // The object is destroyed with its batch still open, and the destructor commits it anyway.
        SettingsFile file(path("open.dat"));
        file.beginBatch();
        file.writeInteger(u"S", u"a", 3);
    }
    EXPECT_EQ(get("open.dat"), "[S]\r\na=3\r\n");
}

} // namespace
} // namespace kve
