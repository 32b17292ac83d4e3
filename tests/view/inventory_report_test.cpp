// SPDX-License-Identifier: MIT
// The inventory's reports and folders without a line: texts from a device
// cannot add markup, numbers keep their point in a Russian locale, the CSV
// opens with its BOM, a new run never writes into an earlier folder, and the
// matching of devices between two inventories.
#include "view/inventory.h"
#include "view/inventory_compare.h"
#include "view/inventory_report.h"

#include "link/link_codes.h"
#include "link/transport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

using namespace kve;

namespace {

// A device read whole, with the given user text and design text.
InventoryDevice readDevice(uint16_t address, const std::string& userText, const std::string& designText)
{
    // Builds the dump so the image's serial words and the SERIAL_AND_DATE text agree. High word 1
    // and low word 4465 give 1 × 65536 + 4465 = 70001, the same split the compare test makes with
    // serial >> 16 and the low 16 bits.
    InventoryDevice d;
    d.link = {kBaudIndex19200, address, kParityNone};
    DeviceDump dump;
    dump.image.params.exchange.fack_num_new_hi = 1;
    dump.image.params.exchange.fack_num_new_lo = 4465;
    dump.sections.push_back({"SERIAL_AND_DATE", {{"fack_num_new", "70001"}, {"date", "15.06.2024"}}, true});
    // The SENSOR section brings Cyrillic unit text and a negative range minimum, so every report
    // must carry non-ASCII text and "-0.5" through unchanged. usr_txt and konstr_txt are the two
    // fields the tests fill with markup or CSV separators.
    dump.sections.push_back({"SENSOR",
                             {{"unit_text", "кПа"},
                              {"diap_min", "-0.5"},
                              {"diap_max", "250"},
                              {"usr_txt", userText},
                              {"konstr_txt", designText}},
                             true});
    d.dump = dump;
    return d;
}

Inventory inventoryOf(std::vector<InventoryDevice> devices)
{
    Inventory inventory;
    inventory.started = QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9));
    inventory.seconds = 12.5;
    inventory.searchSeconds = 1.25;
    inventory.request.operatorName = "Петров & сын";
    inventory.devices = std::move(devices);
    return inventory;
}

TEST(InventoryReport, HtmlEscapesEveryTextFromTheDevice)
{
    const Inventory inventory = inventoryOf({readDevice(1, "<script>alert(1)</script>", "A&B \"x\"")});
    // The third argument is passed empty here, and the file list comes from InventoryDumpFiles on
    // the same inventory.
    const QString html = QString::fromUtf8(InventoryHtml(inventory, InventoryDumpFiles(inventory), {}));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("A&amp;B &quot;x&quot;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Петров &amp; сын")));
    // The whole page is searched, so one unescaped copy of the device text anywhere fails the
    // test.
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    // One file for a browser without a network, printed on A4.
    EXPECT_TRUE(html.contains(QStringLiteral("@page { size: A4")));
    EXPECT_FALSE(html.contains(QStringLiteral("http")));
    EXPECT_FALSE(html.contains(QStringLiteral("src=")));
}

TEST(InventoryReport, NumbersKeepTheirPointInARussianLocale)
{
    // Querying with nullptr leaves the locale as it is. The name is copied into a std::string
    // because the pointer setlocale returns may be overwritten by the next setlocale call.
    const char* before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    // When the locale is missing the test is skipped rather than run in the C locale, where points
    // would appear anyway and prove nothing.
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8"))
        GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
    // The user text holds the CSV separator ';' and two double quotes, which a quoted field must
    // double and keep inside it.
    const Inventory inventory = inventoryOf({readDevice(1, "x;\"y\"", "")});
    const std::vector<std::string> files = InventoryDumpFiles(inventory);
    const QByteArray csv = InventoryCsv(inventory, files);
    const QByteArray json = InventoryJson(inventory, files, {});
    const QByteArray html = InventoryHtml(inventory, files, {});
    // The locale is put back before any check runs. Every report is built while it is active, and
    // a failing expectation cannot leave later tests in the Russian locale.
    std::setlocale(LC_ALL, saved.c_str());

    // The expected bytes are EF BB BF, the UTF-8 byte order mark, followed by quoted fields split
    // by ';', CRLF line ends and the start time as yyyy-MM-dd hh:mm:ss. The first 80 bytes are
    // printed on failure.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF\"Дата и время\";\"2025-01-31 14:05:09\"\r\n"))
        << csv.left(80).toStdString();
    // The run time has three decimals and a point, although the locale's separator is a comma.
    EXPECT_TRUE(csv.contains("\"12.500 (поиск 1.250)\""));
    EXPECT_TRUE(csv.contains("\"-0.5\";\"250\""));
    // A separator and quotes inside a field stay inside it.
    EXPECT_TRUE(csv.contains("\"x;\"\"y\"\"\""));
    // The JSON writes the run time as 12.5, not with the three decimals the CSV and HTML use.
    EXPECT_TRUE(json.contains("\"seconds\": 12.5"));
    EXPECT_TRUE(html.contains("12.500"));
    // "12,5" is what comma-locale formatting of 12.5 would produce.
    EXPECT_FALSE(html.contains("12,5"));
}

// Both calls use the same moment, so the second cannot reuse the first name and gets the suffix
// _2. "lines/north" does not yet exist in the fresh temporary folder, so the first call must also
// create the missing parents.
TEST(InventoryFolder, ANewFolderEveryRunNeverAnEarlierOne)
{
    QTemporaryDir dir;
    const QDateTime when(QDate(2025, 1, 31), QTime(14, 5, 9));
    const QString inventories = dir.filePath(QStringLiteral("lines/north"));
    const Gathered<QString> first = MakeInventoryFolder(inventories, when);
    const Gathered<QString> second = MakeInventoryFolder(inventories, when);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    ASSERT_TRUE(second.ok()) << second.error.toStdString();
    EXPECT_EQ(QDir(first.value).dirName(), QStringLiteral("2025-01-31_140509"));
    EXPECT_EQ(QDir(second.value).dirName(), QStringLiteral("2025-01-31_140509_2"));

    // An ordinary file named "plain" stands where the folder's parent must be, so creating a
    // folder under it has to fail. The failure comes back in error, whose text starts with "Не
    // удалось создать папку".
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const Gathered<QString> refused = MakeInventoryFolder(dir.filePath(QStringLiteral("plain")), when);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.startsWith(QStringLiteral("Не удалось создать папку"))) << refused.error.toStdString();
}

// NewestInventoryFolder looks only at run folders that hold inventory.json and ignores "notes".
// Given a second path it skips that folder, so a run can find the one before itself.
TEST(InventoryFolder, TheNewestEarlierInventoryIsComparedWith)
{
    QTemporaryDir dir;
    for (const char* name :
         {"2025-01-31_140509", "2025-01-31_140509_2", "2025-01-31_140509_10", "2025-02-01_090000", "notes"}) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(name)));
        // Every folder except the newest one gets inventory.json. Opening it for writing creates
        // it empty, and its contents play no part.
        if (QLatin1String(name) != QLatin1String("2025-02-01_090000")) {
            QFile json(QDir(dir.filePath(QLatin1String(name))).filePath(QStringLiteral("inventory.json")));
            ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        }
    }
    // The newest folder has no inventory.json (a run that could not finish);
    // "_10" is newer than "_2".
    EXPECT_EQ(QDir(NewestInventoryFolder(dir.path())).dirName(), QStringLiteral("2025-01-31_140509_10"));
    // With _10 excluded, the next newest is _2, ranked above the unsuffixed name of the same
    // second.
    EXPECT_EQ(QDir(NewestInventoryFolder(dir.path(), dir.filePath(QStringLiteral("2025-01-31_140509_10")))).dirName(),
              QStringLiteral("2025-01-31_140509_2"));
}

TEST(InventoryCompare, DevicesAreMatchedBySerialThenByLink)
{
    // A listed device is a previous run's entry: serial, link, state as text and an empty last
    // field.
    const auto listed = [](std::optional<uint32_t> serial, uint16_t address, const char* state) {
        return ListedDevice{serial, {kBaudIndex19200, address, kParityNone}, state, ""};
    };
    // A device without a serial gets no dump at all. With one, the serial is split into high and
    // low 16-bit words.
    const auto device = [](std::optional<uint32_t> serial, uint16_t address, InventoryState state) {
        InventoryDevice d;
        d.link = {kBaudIndex19200, address, kParityNone};
        d.state = state;
        if (serial) {
            DeviceDump dump;
            dump.image.params.exchange.fack_num_new_hi = uint16_t(*serial >> 16);
            dump.image.params.exchange.fack_num_new_lo = uint16_t(*serial);
            // The section has no fields, so the serial found for these devices can only come from
            // the image words.
            dump.sections.push_back({"SERIAL_AND_DATE", {}, true});
            d.dump = dump;
        }
        return d;
    };
    PreviousInventory previous;
    // Traced: 70001 stays at address 1, 70002 moves from 2 to 12, and 70003 is absent now. The
    // collision at 9 has no serial and meets its match at the same link. 70005 sits at 5 and at 6
    // both then and now, so neither entry counts as moved.
    previous.devices = {listed(70001, 1, "identified"), listed(70002, 2, "identified"),
                        listed(70003, 3, "identified"), listed(std::nullopt, 9, "collision"),
                        listed(70005, 5, "identified"), listed(70005, 6, "identified")};
    Inventory now = inventoryOf(
        {device(70001, 1, InventoryState::Identified), device(70002, 12, InventoryState::Identified),
         device(std::nullopt, 9, InventoryState::Collision), device(70005, 6, InventoryState::Identified),
         device(70005, 5, InventoryState::Identified), device(70004, 4, InventoryState::Foreign),
         device(70008, 8, InventoryState::Identified)});
    const InventoryChanges changes = CompareInventories(previous, now, {});
    // 70003 is gone; a foreign device's number is not trusted, so address 4 is new.
    ASSERT_EQ(changes.gone.size(), 1u);
    EXPECT_EQ(changes.gone[0].serial, 70003u);
    ASSERT_EQ(changes.added.size(), 2u);
    // Added devices come in the order of the current inventory, so the foreign device at address 4
    // precedes 70008, and its serial is left empty.
    EXPECT_EQ(changes.added[0].link.address, 4);
    EXPECT_FALSE(changes.added[0].serial);
    EXPECT_EQ(changes.added[1].serial, 70008u);
    // The same number twice (two sensors cloned) stays at its own address.
    ASSERT_EQ(changes.moved.size(), 1u);
    EXPECT_EQ(changes.moved[0].serial, 70002u);
    EXPECT_EQ(changes.moved[0].from.address, 2);
    EXPECT_EQ(changes.moved[0].to.address, 12);
}

// Each row is three probe statuses, and trouble needs two garbled ones. A CRC mismatch or a wrong
// length counts, retried or not, but not together with nothing received. A device exception counts
// as an answer.
TEST(InventoryProbes, TwoGarbledOfThreeMakeTrouble)
{
    struct Row
    {
        const char* what;
        std::vector<ExchangeStatus> probes;
        bool trouble;
    };
    const Row rows[] = {
        {"CRC twice", {kCrcMismatch, kCrcMismatch, 0}, true},
        {"length and retried CRC", {kWrongLength, 0, kCrcMismatch | kRetried}, true},
        {"one garbled, one silent", {kCrcMismatch, kNothingReceived | kWrongLength, 0}, false},
        {"an exception is an answer", {kDeviceException, kDeviceException, kCrcMismatch}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MostlyGarbled(row.probes), row.trouble) << row.what;
}

} // namespace
