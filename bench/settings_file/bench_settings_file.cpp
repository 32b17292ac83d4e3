// SPDX-License-Identifier: MIT
// What a profile load costs: open a 200-key file, read every key and write
// every key back in one batch. Prints the median and the worst time.
#include "files/settings_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kSections = 20;
constexpr int kKeysPerSection = 10;

QString sectionName(int s)
{
    return s % 2 ? QStringLiteral("SECT_%1").arg(s) : QString::fromUtf8("Раздел_%1").arg(s);
}

QString keyName(int k)
{
    return QStringLiteral("key_%1").arg(k);
}

QByteArray makeProfile()
{
    QByteArray bytes;
    for (int s = 0; s < kSections; ++s) {
        bytes += "[" + QByteArray(s % 2 ? "SECT_" : "\xD0\xE0\xE7\xE4\xE5\xEB_") + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < kKeysPerSection; ++k) {
            bytes += "key_" + QByteArray::number(k) + "=";
            bytes += k % 2 ? QByteArray::number(s * 1000 + k)
                           : QByteArray("\xEF\xEE\xF0\xF2\xEE\xE2 \xED\xE5\xF2 0.125");
            bytes += "\r\n";
        }
    }
    return bytes;
}

// Reads each key and writes it back, the way the loaders keep a file complete.
// With `change` every integer is written back one higher, so the batch has to
// reach the disk.
void loadAndWriteBack(const QString& path, bool change, bool batched)
{
    kve::SettingsFile file(path);
    if (batched)
        file.beginBatch();
    for (int s = 0; s < kSections; ++s) {
        const QString section = sectionName(s);
        for (int k = 0; k < kKeysPerSection; ++k) {
            const QString key = keyName(k);
            if (k % 2) {
                const int32_t value = file.readInteger(section, key, 0);
                file.writeInteger(section, key, change ? value + 1 : value);
            } else {
                file.writeString(section, key, file.readString(section, key, u""));
            }
        }
    }
    if (batched && !file.endBatch().ok)
        std::fprintf(stderr, "write failed\n");
}

void measure(const char* what, int repeats, const std::function<void()>& operation)
{
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        operation();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s %5d runs  median %8.3f ms  max %8.3f ms\n", what, repeats, ms[ms.size() / 2], ms.back());
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("recent.prf");
    const QByteArray profile = makeProfile();
    const auto reset = [&] {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(profile);
    };
    reset();
    std::printf("file of %d keys, %lld bytes, in %s\n", kSections * kKeysPerSection,
                static_cast<long long>(profile.size()), qPrintable(dir.path()));

    measure("load, every key written back unchanged (batch)", 500, [&] { loadAndWriteBack(path, false, true); });
    measure("load, every key written back changed (batch, one commit)", 200,
            [&] { loadAndWriteBack(path, true, true); });
    reset();
    measure("same, key by key without a batch (200 commits)", 5, [&] { loadAndWriteBack(path, true, false); });
    return 0;
}
