// SPDX-License-Identifier: MIT
// kvectl inventory against kvesim: a line with devices at several rates,
// parities and reply delays, two devices sharing an address, a foreign one and
// one that falls silent halfway; the reports against kvesim's registers, the
// dumps against the devices, and a second run that reports what changed.
#include "support/full_disk.h"
#include "support/kvectl_run.h"
#include "support/kvesim_process.h"
#include "support/working_folder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace kve;
using namespace kve::test;

namespace {

// An ASSERT in a void helper returns only from the helper. The calling test goes on, with the
// fatal failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives an empty array when the file cannot be opened, so comparisons fail instead of throwing.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A text as kvesim's set command takes it: two characters a word, the first
// in the high byte, padded with zeros to `words` words.
std::string textWords(const std::string& text, size_t words)
{
    // Example: "<b>&x</b>" in 8 words is nine characters. They fill words 1 to 4 two at a time;
    // word 5 holds '>' in the high byte and zero in the low byte; words 6 to 8 are zero.
    std::string out;
    for (size_t i = 0; i < words; ++i) {
        // Going through uint8_t keeps bytes above 127 from turning into negative ints.
        const unsigned hi = 2 * i < text.size() ? uint8_t(text[2 * i]) : 0;
        const unsigned lo = 2 * i + 1 < text.size() ? uint8_t(text[2 * i + 1]) : 0;
        // Each value carries its leading space, so the result can be appended straight after "set
        // 1038".
        out += ' ' + std::to_string(hi << 8 | lo);
    }
    return out;
}

// The inventory folders in dir, oldest first.
QStringList inventoryFolders(const QString& dir)
{
    // Full paths, sorted by name.
    QStringList names = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (QString& name : names)
        name = QDir(dir).filePath(name);
    return names;
}

QJsonObject readJson(const QString& folder)
{
    // A missing or unparsable file gives an empty object, so later lookups return defaults instead
    // of failing here.
    return QJsonDocument::fromJson(readFile(QDir(folder).filePath(QStringLiteral("inventory.json")))).object();
}

// Devices of inventory.json by address.
std::map<int, QJsonObject> devicesByAddress(const QJsonObject& root)
{
    // Devices sharing an address collapse to one entry, the last one read.
    std::map<int, QJsonObject> devices;
    for (const QJsonValue& d : root.value(QStringLiteral("devices")).toArray())
        devices[d.toObject().value(QStringLiteral("address")).toInt()] = d.toObject();
    return devices;
}

std::string fact(const QJsonObject& device, const char* key)
{
    // Gives an empty string when the device has no facts or no such key.
    return device.value(QStringLiteral("facts")).toObject().value(QLatin1String(key)).toString().toStdString();
}

// The CSV's device rows as fields, the BOM checked and the header rows skipped.
std::vector<QStringList> csvRows(const QByteArray& bytes)
{
    // The UTF-8 byte order mark is checked here and cut off before decoding.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    // The header rows end at the first blank line, and the device table starts after it.
    const qsizetype table = text.indexOf(QStringLiteral("\r\n\r\n"));
    std::vector<QStringList> rows;
    // SkipEmptyParts drops the empty piece after the last CR LF.
    for (const QString& line : text.mid(table + 4).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        QStringList fields;
        // Every field is quoted; a quote inside is doubled.
        for (qsizetype i = 0; i < line.size();) {
            EXPECT_EQ(line[i], u'"') << line.toStdString();
            QString field;
            for (++i; i < line.size(); ++i) {
                // Example: the line "a""b";"c", each field in its own quotes, gives the fields a"b
                // and c.
                if (line[i] == u'"' && i + 1 < line.size() && line[i + 1] == u'"')
                    field += line[++i];
                else if (line[i] == u'"')
                    break;
                else
                    field += line[i];
            }
            fields << field;
            // The separator is taken to be one character. After the last field i passes the end of
            // the line, which ends the loop.
            i += 2; // the closing quote and the ';'
        }
        rows.push_back(fields);
    }
    return rows;
}

// The JSON against the schema kept in the repository, by an independent validator.
std::string schemaErrors(const QString& json)
{
    // Checks the schema itself first, then the document against it. Returns an empty text on
    // success, otherwise the validator's stderr.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, jsonschema\n"
                                 "jsonschema.Draft202012Validator.check_schema(json.load(open(sys.argv[2])))\n"
                                 "jsonschema.validate(json.load(open(sys.argv[1], encoding='utf-8')), "
                                 "json.load(open(sys.argv[2])), cls=jsonschema.Draft202012Validator)\n"),
                  json, QStringLiteral(INVENTORY_SCHEMA)});
    if (!python.waitForFinished(60000))
        return "python3 did not finish";
    if (python.exitCode() != 0)
        return python.readAllStandardError().toStdString();
    return {};
}

class KvectlInventory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // One attempt and short time-outs: a device that falls silent costs
        // little, and the fast search waits on its own terms anyway.
        writeFile(cwd.filePath(QStringLiteral("dev.dat")),
                  "[SETTINGS]\r\nReask_val=1\r\nTimeOut=100\r\n[DEVICE]\r\nNetAdrr=1\r\n");
        writeFile(cwd.filePath(QStringLiteral("to.dat")), "[TIME_OUTS]\r\nRTTM19200=1\r\nRTTM38400=1\r\n");
    }

    // Gives the device at address (the nth sharing it) the serial number serial.
    void setSerial(KvesimProcess& sim, int address, unsigned serial, int nth = 1)
    {
        // "device A N" selects the Nth device at an address for the commands that follow. The
        // serial is written from 1025 as a high word then a low word; 70001 gives 1 and 4465.
        ASSERT_EQ(sim.control("device " + std::to_string(address) + " " + std::to_string(nth)).rfind("ok", 0), 0u);
        ASSERT_EQ(sim.control("set 1025 " + std::to_string(serial >> 16) + " " + std::to_string(serial & 0xFFFF)),
                  "ok");
    }

    CliRun inventory(KvesimProcess& sim, const std::vector<std::string>& extra)
    {
        // --fast and the operator name come first; the test's own options are appended after them.
        std::vector<std::string> args{"--port",          sim.pty(), "inventory",  "--output",
                                      out.toStdString(), "--fast",  "--operator", "Иванов И. И."};
        args.insert(args.end(), extra.begin(), extra.end());
        return kvectl(args);
    }

    QTemporaryDir dir;
    WorkingFolder cwd{dir.path()};
    // A folder inside the temporary directory. Each run adds one inventory folder beneath it.
    QString out = dir.filePath(QStringLiteral("inventories"));
};

TEST_F(KvectlInventory, LineWithTroubleIsListedAndEachDumpDiffsClean)
{
    // Address 2 uses even parity and a reply delay, two devices share address 3, and address 6
    // runs at another rate and parity. The search therefore has to try each rate and parity.
    KvesimProcess sim{KVESIM_PATH,
                      {"--device", "address=1,baud=19200,parity=none", "--device",
                       "address=2,baud=19200,parity=even,dely=20", "--device", "address=3,baud=19200,parity=none",
                       "--device", "address=3,baud=19200,parity=none,shared", "--device",
                       "address=4,baud=19200,parity=none", "--device", "address=5,baud=19200,parity=none", "--device",
                       "address=6,baud=38400,parity=odd"}};
    ASSERT_TRUE(sim.ready()) << sim.pty();
    // Address 3 gets no serial: its two devices collide and are never identified.
    for (int address : {1, 2, 4, 5, 6})
        setSerial(sim, address, 70000 + unsigned(address));
    ASSERT_EQ(sim.control("device 4"), "ok 4@19200/none");
    ASSERT_EQ(sim.control("set 1152 0 0 0"), "ok"); // not our identity words
    ASSERT_EQ(sim.control("device 5"), "ok 5@19200/none");
    // Address 5 answers until register 1341 and then stays silent, after its serial has already
    // been read.
    ASSERT_EQ(sim.control("fault silence@1341"), "ok"); // gone at the polynomial
    ASSERT_EQ(sim.control("device 6"), "ok 6@38400/odd");
    // A user text with markup characters, to check escaping in the HTML and its plain copy in the
    // CSV.
    ASSERT_EQ(sim.control("set 1038" + textWords("<b>&x</b>", 8)), "ok");

    const CliRun r = inventory(sim, {"--bauds", "19200,38400", "--parities", "all", "--from", "1", "--to", "6"});
    ASSERT_EQ(r.code, 0) << r.err;
    const QStringList folders = inventoryFolders(out);
    ASSERT_EQ(folders.size(), 1);
    const QString folder = folders[0];
    // Each line gives rate, parity, address, state and serial. A collision or a foreign device has
    // no serial; the lost device keeps the serial read before it went silent.
    EXPECT_EQ(r.out, "inventory written to " + folder.toStdString()
                         + "\n19200,none,1,identified,70001\n19200,even,2,identified,70002\n19200,none,3,collision,\n"
                           "19200,none,4,foreign,\n19200,none,5,lost,70005\n38400,odd,6,identified,70006\n"
                           "no earlier inventory to compare with\n");

    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Dumps are named by serial and the foreign device by its address. The collision at address 3
    // has no dump.
    EXPECT_EQ(files.join(u' ').toStdString(),
              "70001.txt 70002.txt 70005.txt 70006.txt address_4.txt inventory.csv inventory.html inventory.json");

    const QJsonObject root = readJson(folder);
    EXPECT_EQ(schemaErrors(QDir(folder).filePath(QStringLiteral("inventory.json"))), "");
    const QJsonObject header = root.value(QStringLiteral("header")).toObject();
    EXPECT_EQ(header.value(QStringLiteral("operator")).toString(), QStringLiteral("Иванов И. И."));
    EXPECT_EQ(header.value(QStringLiteral("port")).toString().toStdString(), sim.pty());
    std::map<int, QJsonObject> devices = devicesByAddress(root);
    ASSERT_EQ(devices.size(), 6u);
    // What the reports say against what kvesim holds.
    for (int address : {1, 2, 6}) {
        ASSERT_EQ(sim.control("device " + std::to_string(address)).rfind("ok", 0), 0u);
        const std::string serialWords = sim.control("get 1025 2");
        const QJsonObject& d = devices[address];
        // The words from 1025: 70000 / 65536 = 1 high, and 70000 % 65536 = 4464 plus the address
        // low, e.g. 4465 for address 1. Adding the address cannot carry into the high word here.
        EXPECT_EQ(serialWords, "ok " + std::to_string(70000 / 65536) + " " + std::to_string(70000 % 65536 + address));
        EXPECT_EQ(fact(d, "serial"), std::to_string(70000 + address));
        // The reported reply delay must equal what register 1050 of the selected device holds.
        EXPECT_EQ("ok " + fact(d, "reply_delay"), sim.control("get 1050"));
        EXPECT_EQ(fact(d, "range_max"), "250");
        EXPECT_EQ(fact(d, "accuracy_class"), "0.1");
        EXPECT_EQ(d.value(QStringLiteral("state")).toString(), QStringLiteral("identified"));
    }
    EXPECT_EQ(fact(devices[2], "reply_delay"), "20");
    EXPECT_EQ(fact(devices[6], "user_text"), "<b>&x</b>");
    EXPECT_EQ(devices[3].value(QStringLiteral("state")).toString(), QStringLiteral("collision"));
    // The foreign device's identity words are kept exactly as read.
    EXPECT_EQ(devices[4].value(QStringLiteral("identity")).toArray(), QJsonArray({0, 0, 0}));
    EXPECT_EQ(devices[5].value(QStringLiteral("state")).toString(), QStringLiteral("lost"));
    // The trouble text names the group at which the device went silent.
    EXPECT_TRUE(devices[5].value(QStringLiteral("trouble")).toString().contains(QStringLiteral("[POLYNOMIAL]")));

    const std::vector<QStringList> rows = csvRows(readFile(QDir(folder).filePath(QStringLiteral("inventory.csv"))));
    ASSERT_EQ(rows.size(), 7u); // titles and six devices
    EXPECT_EQ(rows[1].mid(0, 5).join(u'|').toStdString(), "1|19200|none|identified|70001");
    EXPECT_EQ(rows[2].mid(0, 5).join(u'|').toStdString(), "2|19200|even|identified|70002");
    // The user-text column is found by its title rather than by position.
    EXPECT_EQ(rows[6][rows[0].indexOf(QStringLiteral("Текст пользователя"))].toStdString(), "<b>&x</b>");

    const QByteArray html = readFile(QDir(folder).filePath(QStringLiteral("inventory.html")));
    // In the HTML the markup is escaped, and the raw text appears nowhere.
    EXPECT_TRUE(html.contains("&lt;b&gt;&amp;x&lt;/b&gt;"));
    EXPECT_FALSE(html.contains("<b>&x"));

    // Each dump is the device as it stands: diff finds nothing.
    const std::vector<std::vector<std::string>> links{
        {"--address", "1", "diff", "70001.txt"},
        {"--parity", "even", "--address", "2", "diff", "70002.txt"},
        {"--baud", "38400", "--parity", "odd", "--address", "6", "diff", "70006.txt"}};
    // Each dump is compared against the device at the rate, parity and address it was found with.
    // args is a copy, so its file name can be turned into a full path.
    for (std::vector<std::string> args : links) {
        args.back() = QDir(folder).filePath(QString::fromStdString(args.back())).toStdString();
        args.insert(args.begin(), {"--port", sim.pty()});
        const CliRun diff = kvectl(args);
        EXPECT_EQ(diff.code, 0) << args.back() << ": " << diff.out << diff.err;
        EXPECT_EQ(diff.out, "");
    }
}

TEST_F(KvectlInventory, SecondRunReportsExactlyWhatChanged)
{
    KvesimProcess sim{
        KVESIM_PATH,
        {"--device", "address=1,baud=19200,parity=none", "--device", "address=2,baud=19200,parity=even,dely=5"}};
    ASSERT_TRUE(sim.ready()) << sim.pty();
    setSerial(sim, 1, 70001);
    setSerial(sim, 2, 70002);
    // The search reaches address 7, so the moved device is found again.
    const std::vector<std::string> search{"--bauds", "19200", "--parities", "none,even", "--to", "7"};
    const CliRun first = inventory(sim, search);
    ASSERT_EQ(first.code, 0) << first.err;

    ASSERT_EQ(sim.control("device 1"), "ok 1@19200/none");
    ASSERT_EQ(sim.control("set 1038" + textWords("changed", 8)), "ok");
    ASSERT_EQ(sim.control("device 2"), "ok 2@19200/even");
    // Writing 7 to register 1032 moves device 2, which then counts as moved and also as changed,
    // since its Net_num_new differs.
    ASSERT_EQ(sim.control("set 1032 7"), "ok"); // the device moves to address 7
    const CliRun second = inventory(sim, search);
    ASSERT_EQ(second.code, 0) << second.err;
    const QStringList folders = inventoryFolders(out);
    ASSERT_EQ(folders.size(), 2);
    // "2 with" counts device 1 for its user text and device 2 for its address word.
    EXPECT_NE(second.out.find("compared with " + folders[0].toStdString() + ": 0 added, 0 gone, 1 moved, 2 with"),
              std::string::npos)
        << second.out;

    // The changes are read from the newer folder, the second in name order.
    const QJsonObject changes = readJson(folders[1]).value(QStringLiteral("changes")).toObject();
    const QJsonObject moved = changes.value(QStringLiteral("moved")).toArray().at(0).toObject();
    EXPECT_EQ(moved.value(QStringLiteral("serial")).toInt(), 70002);
    EXPECT_EQ(moved.value(QStringLiteral("from")).toObject().value(QStringLiteral("address")).toInt(), 2);
    EXPECT_EQ(moved.value(QStringLiteral("to")).toObject().value(QStringLiteral("address")).toInt(), 7);
    std::vector<std::string> differences;
    for (const QJsonValue& c : changes.value(QStringLiteral("changed")).toArray())
        for (const QJsonValue& d : c.toObject().value(QStringLiteral("differences")).toArray()) {
            const QJsonObject o = d.toObject();
            differences.push_back(std::to_string(c.toObject().value(QStringLiteral("serial")).toInt()) + " ["
                                  + o.value(QStringLiteral("section")).toString().toStdString() + "] "
                                  + o.value(QStringLiteral("key")).toString().toStdString() + ": "
                                  + o.value(QStringLiteral("before")).toString().toStdString() + " -> "
                                  + o.value(QStringLiteral("now")).toString().toStdString());
        }
    EXPECT_EQ(differences, (std::vector<std::string>{"70001 [SENSOR] usr_txt: kvesim -> changed",
                                                     "70002 [EXCHANGE] Net_num_new: 2 -> 7"}));
    // People read the changes first.
    const QByteArray html = readFile(QDir(folders[1]).filePath(QStringLiteral("inventory.html")));
    // In the HTML, the changes section must come before the list of devices.
    EXPECT_LT(html.indexOf("Изменения с прошлой инвентаризации"), html.indexOf("Приборы на линии"));
    EXPECT_TRUE(html.contains("usr_txt"));
}

TEST_F(KvectlInventory, AFailedWriteLeavesTheEarlierInventoryAndSaysSo)
{
    KvesimProcess sim{KVESIM_PATH, {"--device", "address=1,baud=19200,parity=none"}};
    ASSERT_TRUE(sim.ready()) << sim.pty();
    const std::vector<std::string> search{"--bauds", "19200", "--parities", "none", "--to", "1"};
    // A first good run whose files are snapshot byte for byte below.
    ASSERT_EQ(inventory(sim, search).code, 0);
    const QString earlier = inventoryFolders(out).value(0);
    std::map<QString, QByteArray> before;
    for (const QString& name : QDir(earlier).entryList(QDir::Files))
        before[name] = readFile(QDir(earlier).filePath(name));

    CliRun failed;
    {
        const FullDisk disk(64); // no report fits
        failed = inventory(sim, search);
    }
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("Не удалось записать"), std::string::npos) << failed.err;
    const QStringList folders = inventoryFolders(out);
    // The failed run leaves a second folder next to the earlier one, and the earlier one stays
    // first in name order.
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], earlier);
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(readFile(QDir(earlier).filePath(name)), bytes) << name.toStdString();

    // A DIR that cannot hold a folder: nothing is asked of the line.
    writeFile(dir.filePath(QStringLiteral("plain")), "a file");
    // The output's parent path is a plain file, so no folder can be made there.
    const CliRun refused = kvectl({"--port", sim.pty(), "inventory", "--output",
                                   dir.filePath(QStringLiteral("plain/inventories")).toStdString(), "--fast"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("Не удалось создать папку"), std::string::npos) << refused.err;
    // Nothing is printed on stdout when the folder cannot be created.
    EXPECT_EQ(refused.out, "");
}

} // namespace
