// SPDX-License-Identifier: MIT
// The settings profile and the design lists: a new profile byte for byte, the
// defaults of missing keys, the corrections, and a save that reads back.
#include "files/cp1251.h"
#include "support/link_test_support.h"
#include "support/working_folder.h"
#include "view/profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kve {
namespace {

using test::WorkingFolder;

// A file that cannot be opened reads as empty bytes, so a missing file fails a byte comparison
// instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate replaces whatever the file held. If the open fails, the ASSERT returns from this helper
// only, but the test is still marked failed.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The lines as the file holds them in Windows-1251, from UTF-8 lines.
QByteArray cp1251Lines(const char* text)
{
    // toCp1251 turns the UTF-8 source text into the profile's one-byte encoding. LF endings then
    // become CR LF, so the result compares byte for byte with what the load and the save write.
    QByteArray bytes = toCp1251(QString::fromUtf8(text));
    bytes.replace("\n", "\r\n");
    return bytes;
}

// Each Loaded runs LoadProfile once in its constructor over fresh params, values and design lists.
// It keeps the result together with every page the load asked to select and every notice it gave.
struct Loaded
{
    DeviceParams params;
    ProfileValues values;
    DesignLists design;
    std::vector<int> pagesSelected;
    QStringList notices;
    FileResult result;

    explicit Loaded(const QString& path = kRecentProfile)
    {
        // The page callback records the page asked for and answers with it for pages up to 10, and
        // with -1 above that.
        const ProfileWindow window{[this](int page) {
                                       pagesSelected.push_back(page);
                                       return page <= 10 ? page : -1;
                                   },
                                   [this](const QString& text) { notices << text; }};
        result = LoadProfile(path, params, values, design, window);
    }
};

class Profile : public ::testing::Test
{
protected:
    // dir is declared before cwd, so the folder exists when cwd is built from its path and is
    // removed only after cwd is gone. Each test starts from an empty temporary folder.
    QTemporaryDir dir;
    WorkingFolder cwd{dir.path()};
};

TEST_F(Profile, ANewProfileAsItHasAlwaysBeenMadeThenCompletedByTheLoad)
{
    // The folder is empty, so this load starts with no profile at all.
    const Loaded loaded;
    ASSERT_TRUE(loaded.result) << loaded.result.message.toStdString();
    // The created sections and keys, the load's additions in their sections,
    // and the four sections the load appends.
    EXPECT_EQ(readAll(kRecentProfile), cp1251Lines("[TAB]\n"
                                                   "num=0\n"
                                                   "ActivePageIndex=0\n"
                                                   "[Definition]\n"
                                                   "txt0=КВЕ 20 MB 0.0.19\n"
                                                   "txt1=19200\n"
                                                   "txt2=\n"
                                                   "txt3=\n"
                                                   "[TX]\n"
                                                   "INTERVAL=10\n"
                                                   "[SET_0]\n"
                                                   "SET_0_N=32\n"
                                                   "SET_0_VAL=0\n"
                                                   "[SET_DIAP]\n"
                                                   "SET_DIAP_N=32\n"
                                                   "SET_DIAP_VAL=250\n"
                                                   "[KONSTR_bound]\n"
                                                   "max=250.00\n"
                                                   "min=0.00 \n"
                                                   "[KONSTR]\n"
                                                   "konstr_line_index=0\n"
                                                   "konstr_pres_index=0\n"
                                                   "konstr_case_index=0\n"
                                                   "konstr_unit_index=0\n"
                                                   "konstr_txt=КВЕ 20MB\n"
                                                   "[USR]\n"
                                                   "usr_txt=КВЕ 20MB\n"
                                                   "[CH]\n"
                                                   "unit=2\n"
                                                   "diap_max=250.00\n"
                                                   "diap_min=0.00 \n"
                                                   "diap=1.000000     \n"
                                                   "shift=0.000000     \n"
                                                   "T90=0\n"
                                                   "diap_usr=1.000000     \n"
                                                   "shift_usr=0.000000     \n"
                                                   "shift_scale=0.000000     \n"
                                                   "[X]\n"
                                                   "XNUL=0\n"
                                                   "XBND=0\n"
                                                   "XSQR=0\n"
                                                   "XHCHK=1\n"
                                                   "XFSET=1\n"
                                                   "XEPWR=1\n"
                                                   "[CUTOFF]\n"
                                                   "NULCUTOFF=0\n"
                                                   "MAXCUTOFF=0\n"
                                                   "LINCUTOFF=0\n"
                                                   "[OVLD]\n"
                                                   "MINOVLD=0\n"
                                                   "MAXOVLD=0\n"
                                                   "[ADC]\n"
                                                   "GAIN=6\n"
                                                   "GAIN2=0\n"
                                                   "ADCCALIB=0\n"
                                                   "RATE=7\n"
                                                   "NS=0\n"
                                                   "XADC=0\n"
                                                   "ADCMAX=F00000\n"
                                                   "ADCMIN=FFFFFF\n"
                                                   "write_file=1\n"
                                                   "adc_name=adc.txt\n"
                                                   "[Seach]\n"
                                                   "1200=0\n"
                                                   "2400=0\n"
                                                   "4800=0\n"
                                                   "9600=1\n"
                                                   "19200=1\n"
                                                   "38400=0\n"
                                                   "57600=0\n"
                                                   "115200=0\n"
                                                   "beg=1\n"
                                                   "end=3\n"
                                                   "parity_non=1\n"
                                                   "parity_odd=1\n"
                                                   "parity_ev=1\n"
                                                   "[NEW_DAT]\n"
                                                   "NUM_HI=0\n"
                                                   "NUM_LO=0\n"
                                                   "MODEL=10\n"
                                                   "SOFT_NEW=0\n"
                                                   "HARD_NEW=0\n"
                                                   "YEAR_NEW=11\n"
                                                   "MONTH_NEW=6\n"
                                                   "DAY_NEW=15\n"
                                                   "LONG_NUM=1\n"
                                                   "[IZM]\n"
                                                   "izm_file_name=izm.txt\n"
                                                   "all_izm_file_name=all_izm.txt\n"
                                                   "write_file=1\n"
                                                   "write_all_izm_file=1\n"
                                                   "[NEW_COMM]\n"
                                                   "NET_NUM=1\n"
                                                   "NET_SPD=7\n"
                                                   "NET_PAR=0\n"
                                                   "NET_DELY=0\n"
                                                   "NET_FLTYPE=0\n"
                                                   "[IND]\n"
                                                   "point=3\n"
                                                   "[MTR]\n"
                                                   "msenstype=0\n"
                                                   "mox=0\n"
                                                   "mcl=0\n"
                                                   "mdest=0\n"
                                                   "mprecis=10\n"
                                                   "mmat=0\n"
                                                   "mdat=Варнек 100МП4\n"));
    // ADCMAX and ADCMIN come from the hex texts F00000 and FFFFFF. DAY_NEW gives 15, and
    // ActivePageIndex=0 is the only page the load asks to select.
    const DeviceParams& p = loaded.params;
    EXPECT_EQ(p.ADCMAX, 0xF00000u);
    EXPECT_EQ(p.ADCMIN, 0xFFFFFFu);
    EXPECT_EQ(p.unit, 2);
    EXPECT_EQ(p.diap_max, 250.0f);
    EXPECT_EQ(p.exchangeToWrite.day_new, 15);
    EXPECT_EQ(loaded.values.spanTarget, 250.0f);
    EXPECT_EQ(loaded.pagesSelected, std::vector<int>{0});
    // fastSearch stays off because the created profile holds no fast_search key.
    EXPECT_FALSE(loaded.values.fastSearch);

    // The design lists and the profile's polynomial come with it.
    EXPECT_EQ(loaded.design.types.size(), 134);
    for (const QString& type : loaded.design.types)
        EXPECT_TRUE(type.size() == 3 || type.size() == 4) << type.toStdString();
    EXPECT_EQ(loaded.design.pressures.size(), 28);
    EXPECT_EQ(loaded.design.pressures.front(), QStringLiteral("0.1"));
    EXPECT_EQ(loaded.design.pressures.back(), QStringLiteral("6000"));
    EXPECT_EQ(loaded.design.cases.size(), 2);
    EXPECT_EQ(loaded.design.units, (QStringList{QStringLiteral("кПа"), QStringLiteral("МПа")}));
    const QByteArray lists = readAll(kDesignListsFile);
    // Created with a blank after each code, written back by the load without it.
    EXPECT_TRUE(lists.startsWith("[KONSTR]\r\nkonstr_type0=110\r\n")) << lists.left(60).toStdString();
    EXPECT_TRUE(lists.contains("\r\ntype_line_val=133\r\nkonstr_pres0=0.1\r\n"));
    EXPECT_TRUE(QFile::exists(QStringLiteral("poly_res.pol")));

    // A second load changes nothing on disk.
    const QByteArray before = readAll(kRecentProfile);
    const Loaded again;
    EXPECT_EQ(readAll(kRecentProfile), before);
}

TEST_F(Profile, MissingKeysDefaultsAndCorrections)
{
    // Each key here is unreadable, out of range or a number in another spelling; the keys left out
    // show their defaults.
    writeAll(kRecentProfile, cp1251Lines("[CH]\n"
                                         "unit=letters\n"
                                         "T90=0x10\n"
                                         "[CUTOFF]\n"
                                         "NULCUTOFF=-1\n"
                                         "[ADC]\n"
                                         "ADCMAX=1234\n"
                                         "ADCMIN=zz\n"
                                         "[IND]\n"
                                         "point=5\n"
                                         "[MTR]\n"
                                         "mmat=200\n"
                                         "mprecis=300\n"
                                         "mox=2\n"
                                         "[TAB]\n"
                                         "ActivePageIndex=3\n"));
    DeviceParams params;
    params.ADCMIN = 0xABCDEF; // held before: kept when the file gives no hex digit
    ProfileValues values;
    DesignLists design;
    std::vector<int> selected;
    // The page callback hands back the page asked for unchanged, and no notice callback is given.
    const FileResult result = LoadProfile(kRecentProfile, params, values, design,
                                          {[&](int page) {
                                               selected.push_back(page);
                                               return page;
                                           },
                                           {}});
    ASSERT_TRUE(result);
    // unit=letters falls back to 2. T90=0x10 is read with its prefix as 16. NULCUTOFF -1 keeps its
    // low 16 bits, 65535. ADCMAX is hex. point=5 becomes 0, mmat=200 becomes 0 and mox=2 becomes
    // 0, while mprecis 300 stays as it is.
    EXPECT_EQ(params.unit, 2);
    EXPECT_EQ(params.NS, 16);
    EXPECT_EQ(params.NULCUTOFF, 65535);
    EXPECT_EQ(params.ADCMAX, 0x1234u);
    EXPECT_EQ(params.ADCMIN, 0xABCDEFu);
    EXPECT_EQ(params.displayDigits, 0);
    EXPECT_EQ(params.mmat, 0);
    EXPECT_EQ(params.mprecis, 300);
    EXPECT_EQ(params.mox, 0);
    EXPECT_EQ(params.XNUL, 1);                    // a profile without XNUL
    EXPECT_EQ(params.exchangeToWrite.day_new, 1); // without DAY_NEW
    // The default for a missing key is not always the value a new profile is created with: XNUL is
    // 1 here but 0 in a new file, and DAY_NEW is 1 against 15. ADCCALIB, also missing, takes 2400.
    EXPECT_EQ(params.ADCCALIB, 2400);
    EXPECT_EQ(selected, std::vector<int>{3});
    // The corrections are written back: T90 in decimal, and the unreadable ADCMIN as the held
    // ABCDEF.
    const QByteArray file = readAll(kRecentProfile);
    for (const char* line :
         {"\r\nunit=2\r\n", "\r\nT90=16\r\n", "\r\nNULCUTOFF=65535\r\n", "\r\nADCMAX=1234\r\n", "\r\nADCMIN=ABCDEF\r\n",
          "\r\npoint=0\r\n", "\r\nmmat=0\r\n", "\r\nmprecis=300\r\n", "ActivePageIndex=3\r\n"})
        EXPECT_TRUE(file.contains(line)) << line;
}

// A profile handed over from elsewhere must not point the logs outside the
// working folder: each such name gives way to its default, with a notice.
TEST_F(Profile, LogNamesThatAreNoPlainFileNameGiveWayToTheDefaults)
{
    // Both names in [IZM] lead out of the folder, one upward and one absolute. The ADC log name
    // has a blank and Cyrillic letters but no folder part, so it is kept.
    writeAll(QStringLiteral("other.prf"), cp1251Lines("[IZM]\n"
                                                      "izm_file_name=../x.txt\n"
                                                      "all_izm_file_name=/tmp/all.txt\n"
                                                      "[ADC]\n"
                                                      "adc_name=мой adc.txt\n"));
    const Loaded loaded(QStringLiteral("other.prf"));
    ASSERT_TRUE(loaded.result);
    EXPECT_EQ(loaded.values.measurementLogName, QStringLiteral("izm.txt"));
    EXPECT_EQ(loaded.values.processingLogName, QStringLiteral("all_izm.txt"));
    EXPECT_EQ(loaded.values.adcLogName, QStringLiteral("мой adc.txt"));
    // There is one notice per replaced name, in the order of the keys. The first quotes the name,
    // its key and the profile's file name.
    ASSERT_EQ(loaded.notices.size(), 2);
    EXPECT_TRUE(loaded.notices[0].contains(QStringLiteral("«../x.txt» (izm_file_name в other.prf)")))
        << loaded.notices[0].toStdString();
    EXPECT_TRUE(loaded.notices[1].contains(QStringLiteral("«/tmp/all.txt»"))) << loaded.notices[1].toStdString();
    // The defaults replace the bad names in the file too.
    const QByteArray file = readAll(QStringLiteral("other.prf"));
    EXPECT_TRUE(file.contains("\r\nizm_file_name=izm.txt\r\n"));
    EXPECT_TRUE(file.contains("\r\nall_izm_file_name=all_izm.txt\r\n"));
}

// A profile is read as it always has been, whatever a field would make of the
// same text: "1,5" ends at the comma, "2.5x" at the letter, "12G4" at the G,
// so profiles written elsewhere keep loading.
TEST_F(Profile, ValuesFromElsewhereReadLeniently)
{
    writeAll(kRecentProfile, cp1251Lines("[CH]\n"
                                         "diap_max=1,5\n"
                                         "diap=2.5x\n"
                                         "shift= 0.25 \n"
                                         "[ADC]\n"
                                         "ADCMIN=12G4\n"
                                         "ADCCALIB=70000\n"));
    // The page fields refuse 12G4 and 70000 (see the AdcView rows), but the load takes them.
    const Loaded loaded;
    ASSERT_TRUE(loaded.result);
    EXPECT_EQ(loaded.params.diap_max, 1.0f);
    EXPECT_EQ(loaded.params.DIAP, 2.5f);
    EXPECT_EQ(loaded.params.SHIFT, 0.25f);
    EXPECT_EQ(loaded.params.ADCMIN, 0x12u);
    EXPECT_EQ(loaded.params.ADCCALIB, 4464); // an integer key keeps its low 16 bits
}

TEST_F(Profile, DesignListsWithMissingEntriesAndTrailingBlanks)
{
    // type_line_val=2 asks for three types, but only the first is present, with a trailing blank.
    // There is one unit with a trailing blank and no pressure keys at all.
    writeAll(kDesignListsFile, cp1251Lines("[KONSTR]\n"
                                           "konstr_type0=1151 \n"
                                           "type_line_val=2\n"
                                           "konstr_unit0=кПа \n"
                                           "unit_line_val=0\n"));
    const Loaded loaded;
    ASSERT_TRUE(loaded.result);
    // Missing types take 1, the pressure list with no keys holds one empty entry, and trailing
    // blanks are dropped.
    EXPECT_EQ(loaded.design.types, (QStringList{"1151", "1", "1"}));
    EXPECT_EQ(loaded.design.units, QStringList{QStringLiteral("кПа")});
    EXPECT_EQ(loaded.design.pressures, QStringList{QString()});
    // The load rewrites the lists file with the blanks gone and the filled-in types written out.
    const QByteArray lists = readAll(kDesignListsFile);
    EXPECT_TRUE(lists.contains("konstr_type0=1151\r\n"));
    EXPECT_TRUE(lists.contains("konstr_type1=1\r\nkonstr_type2=1\r\n"));
}

TEST_F(Profile, SavedValuesLoadBackAndAReadOnlyFileIsSavedToo)
{
    Loaded first;
    ASSERT_TRUE(first.result);
    // Values chosen to show how each is saved: 0.1f has no exact decimal form, 0xFFFF is the top
    // of a register, and the shift is negative.
    first.values.zeroTarget = 0.1f;
    first.values.fastSearch = true;
    first.values.search.lastAddress = 17;
    first.params.USR_REG_HOLD = {1, 2, 3, 4, 5, 6, 7, 0xFFFF};
    first.params.SHIFT = -1.25f;
    // The profile is made read-only for its owner, yet the save must still succeed and write it.
    ASSERT_TRUE(QFile::setPermissions(kRecentProfile, QFileDevice::ReadOwner));
    // 4 and 2 are written as ActivePageIndex and num.
    const FileResult saved = SaveProfile(kRecentProfile, first.params, first.values, 4, 2);
    ASSERT_TRUE(saved) << saved.message.toStdString();
    const QByteArray file = readAll(kRecentProfile);
    // 0.1f is written widened to double with fifteen significant digits and reads back as the same
    // float. shift is padded with blanks to thirteen characters, like the other float keys. The
    // last held register lands in reg_15, the last search address in end, and txt0 is left empty.
    for (const char* line :
         {"\r\nSET_0_VAL=0.100000001490116\r\n", "\r\nfast_search=1\r\n", "\r\nreg_15=65535\r\n", "\r\nnum=2\r\n",
          "\r\nActivePageIndex=4\r\n", "\r\nshift=-1.250000    \r\n", "\r\nend=17\r\n", "\r\ntxt0=\r\n"})
        EXPECT_TRUE(file.contains(line)) << line;

    // Loaded again, each saved value returns, and the page written as ActivePageIndex is the one
    // selected.
    const Loaded back;
    ASSERT_TRUE(back.result);
    EXPECT_EQ(back.values.zeroTarget, 0.1f);
    EXPECT_TRUE(back.values.fastSearch);
    EXPECT_EQ(back.values.search.lastAddress, 17);
    EXPECT_EQ(back.params.USR_REG_HOLD[7], 0xFFFF);
    EXPECT_EQ(back.params.SHIFT, -1.25f);
    EXPECT_EQ(back.pagesSelected, std::vector<int>{4});
}

TEST_F(Profile, AProfileFromElsewhereLoadsUnchangedByTheFastSearchKey)
{
    // The first load creates the profile without fast_search. The second load must not add the
    // key, so a profile without it is not rewritten on its account.
    Loaded created;
    const QByteArray before = readAll(kRecentProfile);
    EXPECT_FALSE(before.contains("fast_search"));
    const Loaded again;
    EXPECT_EQ(readAll(kRecentProfile), before);
}

// A page's own keys: read without a trace at the load, written at the save,
// and read back as the page gave them.
TEST_F(Profile, APagesOwnKeysLoadQuietlyAndSaveAsThePageGaveThem)
{
    // Each page key is a section, a key and its default. The load fills pageKeys under
    // "section/key", with the default where the file lacks the key.
    const PageProfileKey keys[] = {{"JOURNAL", "depth", "100"}, {"JOURNAL", "name", "журнал.txt"}};
    const auto load = [&](ProfileValues& values) {
        DeviceParams params;
        DesignLists design;
        // ProfileWindow{} gives the load no page or notice callbacks.
        return LoadProfile(kRecentProfile, params, values, design, ProfileWindow{}, keys);
    };
    ProfileValues first;
    ASSERT_TRUE(load(first));
    EXPECT_EQ(first.pageKeys.at(QStringLiteral("JOURNAL/depth")), QStringLiteral("100"));
    EXPECT_EQ(first.pageKeys.at(QStringLiteral("JOURNAL/name")), QStringLiteral("журнал.txt"));
    // The load does not write the page's section into a profile that lacked it.
    EXPECT_FALSE(readAll(kRecentProfile).contains("JOURNAL"));

    first.pageKeys[QStringLiteral("JOURNAL/depth")] = QStringLiteral("250");
    first.pageKeys.erase(QStringLiteral("JOURNAL/name")); // a page that gave nothing: its default is kept
    // The save writes the section with the page's value for depth and the default for the erased
    // name.
    ASSERT_TRUE(SaveProfile(kRecentProfile, DeviceParams{}, first, 0, 0, keys));
    const QByteArray file = readAll(kRecentProfile);
    EXPECT_TRUE(file.contains(cp1251Lines("\n[JOURNAL]\ndepth=250\nname=журнал.txt\n"))) << file.toStdString();

    ProfileValues back;
    ASSERT_TRUE(load(back));
    EXPECT_EQ(back.pageKeys.at(QStringLiteral("JOURNAL/depth")), QStringLiteral("250"));
}

// An existing file keeps its own name even without .prf. A new name without an extension gains
// .prf, and a name already ending in .prf is not extended again, even though no such file exists.
TEST(ProfileNames, MenuSaveAppendsPrfToANewName)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("old.txt");
    writeAll(existing, "x");
    EXPECT_EQ(ProfileSaveName(existing), existing);
    EXPECT_EQ(ProfileSaveName(dir.filePath("new")), dir.filePath("new.prf"));
    EXPECT_EQ(ProfileSaveName(dir.filePath("a.prf")), dir.filePath("a.prf"));
}

} // namespace
} // namespace kve
