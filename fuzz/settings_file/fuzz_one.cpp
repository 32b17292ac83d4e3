// SPDX-License-Identifier: MIT
#include "fuzz_one.h"

#include "files/cp1251.h"
#include "files/settings_file.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace kve {
namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "settings file invariant broken: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

// tmpfs where there is one: the atomic replace syncs to disk, which on a real
// disk would cost milliseconds per write.
const QTemporaryDir& workDir()
{
    static const QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/kve_fuzz_XXXXXX")
                                                             : QDir::tempPath() + "/kve_fuzz_XXXXXX");
    if (!dir.isValid())
        fail("no temporary folder");
    return dir;
}

QByteArray readDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("written file cannot be read back");
    return file.readAll();
}

void writeDisk(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot prepare the input file");
}

// The first bracketed name of the input, whether or not it heads a section,
// so that writes go into existing sections as often as into new ones.
QString sectionOfInput(const QByteArray& input)
{
    const qsizetype open = input.indexOf('[');
    if (open < 0)
        return QStringLiteral("S");
    qsizetype end = open + 1;
    while (end < input.size() && input[end] != ']' && input[end] != '\n' && input[end] != '\r')
        ++end;
    // Trimmed, as the file matches it, so that the folded name identifies the
    // section here too. Another letter case must find the same section.
    return fromCp1251(input.sliced(open + 1, end - open - 1)).trimmed().toUpper();
}

struct Value
{
    QString written;
    QString readBack; // trimmed, line breaks as blanks, code page applied, cut at 2047
};

const std::vector<Value>& values()
{
    static const std::vector<Value> table = {
        {"1", "1"},
        {"", ""},
        {"  spaced  ", "spaced"},
        {QString::fromUtf8("портов нет"), QString::fromUtf8("портов нет")},
        {"a=b", "a=b"},
        {"x\r\ny", "x  y"},
        {QString::fromUtf8("漢€"), QString::fromUtf8("?€")},
        {QString(3000, 'v'), QString(2047, 'v')},
        {"\t0x1F ", "0x1F"},
        {"[T]", "[T]"},
    };
    return table;
}

// Plain names: a key name never holds "=" and never starts with "[".
const QStringList kKeys = {"K1", "key", QString::fromUtf8("Ключ"), "Tail"};

std::vector<QByteArray> splitLines(const QByteArray& bytes)
{
    std::vector<QByteArray> lines;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', pos);
        if (lf < 0)
            lf = bytes.size();
        lines.push_back(bytes.sliced(pos, lf - pos));
        pos = lf + 1;
    }
    return lines;
}

} // namespace

void fuzzOne(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString pathA = workDir().filePath("a.dat");
    const QString pathB = workDir().filePath("b.dat");
    writeDisk(pathA, input);
    writeDisk(pathB, input);

    SettingsFile a(pathA);
    SettingsFile b(pathB);
    check(a.exists(), "existing file not seen");
    check(a.bytes() == input, "reading changed the bytes");

    const QStringList sections = {sectionOfInput(input), "S", QString::fromUtf8("Раздел")};
    for (const QString& section : sections) {
        for (const QString& key : kKeys) {
            const QString value = a.readString(section, key, u"-");
            check(value.size() <= 2047, "value longer than 2047");
            if (!value.isEmpty()) {
                check(value.front() != u' ' && value.front() != u'\t', "leading blank in a value");
                check(value.back() != u' ' && value.back() != u'\t', "trailing blank in a value");
            }
            (void)a.readInteger(section, key, 0);
        }
    }

    // The plan of writes comes from the input, so that the fuzzer steers it.
    // Expected values are keyed by the folded names; the names last written
    // are the ones read back with.
    struct Expected
    {
        QString section, key, value;
    };
    std::map<std::pair<QString, QString>, Expected> expected;
    const size_t hash = qHash(input);
    SettingsBatch batch(b);
    for (int i = 0; i < 4; ++i) {
        const size_t h = hash >> (i * 8);
        const QString& section = sections[qsizetype(h % 3)];
        const QString& key = kKeys[qsizetype((h >> 2) % kKeys.size())];
        const Value& value = values()[(h >> 4) % values().size()];
        check(a.writeString(section, key, value.written).ok, "write failed");
        check(b.writeString(section, key, value.written).ok, "batched write failed");
        expected[{section.toCaseFolded(), key.toCaseFolded()}] = {section, key, value.readBack};
    }
    check(batch.commit().ok, "batch commit failed");

    const QByteArray after = a.bytes();
    check(readDisk(pathA) == after, "disk differs from memory");
    check(readDisk(pathB) == after, "batch bytes differ from key-by-key bytes");
    check(a.exists(), "written file not seen");

    const SettingsFile reread(pathA);
    for (const auto& [folded, want] : expected) {
        check(a.readString(want.section, want.key, u"-") == want.value, "written value not read back");
        check(reread.readString(want.section, want.key, u"-") == want.value, "written value not read back from disk");
    }

    // Every line that names none of the written keys is still there, byte for
    // byte and in order; only a last line without a line end may gain one.
    const std::vector<QByteArray> before = splitLines(input);
    const std::vector<QByteArray> now = splitLines(after);
    const bool lastUnterminated = !input.isEmpty() && !input.endsWith('\n');
    size_t next = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const QString folded = fromCp1251(before[i]).toCaseFolded();
        bool namesWrittenKey = false;
        for (const auto& entry : expected)
            namesWrittenKey = namesWrittenKey || folded.contains(entry.first.second);
        if (namesWrittenKey)
            continue;
        const bool mayGainCr = lastUnterminated && i + 1 == before.size();
        while (next < now.size() && now[next] != before[i] && !(mayGainCr && now[next] == before[i] + '\r'))
            ++next;
        check(next < now.size(), "an untouched line was lost or moved");
        ++next;
    }

    // libFuzzer ends without running destructors; leave no data in /dev/shm.
    QFile::remove(pathA);
    QFile::remove(pathB);
}

} // namespace kve
