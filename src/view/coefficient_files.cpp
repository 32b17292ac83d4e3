// SPDX-License-Identifier: MIT
#include "view/coefficient_files.h"

#include "device/polynomial_coefficients.h"
#include "view/numeric.h"

#include <QFileInfo>

#include <vector>

namespace kve {
namespace {

// One value of a coefficient file: where it sits, the text a new file gets,
// the text a missing key reads as, and which value of its set it is.
struct FileKey
{
    QString section;
    QString key;
    QString created;
    QString missing;
    size_t slot;
};

float& slot(PolynomialSet& set, size_t index)
{
    return CoefficientValue(set, kCoefficients[index]);
}
float slot(const PolynomialSet& set, size_t index)
{
    return CoefficientValue(set, kCoefficients[index]);
}
float& slot(CorrectionSet& set, size_t index)
{
    return set.groups[index / 4][index % 4];
}
float slot(const CorrectionSet& set, size_t index)
{
    return set.groups[index / 4][index % 4];
}

const QString kOne = QStringLiteral("1.0");
const QString kZero = QStringLiteral("0.0");
const QString kBareZero = QStringLiteral("0");

// Every operation on a polynomial file goes through the keys in the table's
// order, which is the layout of a new file. A new file has 1.0 in the first
// key of each section (A0..F0, M1, S0, WS). The defaults of a missing key
// differ from a new file's values (keys 7 to 9 of a row read as 1.0, S0 as
// 0); files in use were made with both, so both stay.
const std::vector<FileKey>& polynomialKeys()
{
    static const std::vector<FileKey> keys = [] {
        std::vector<FileKey> k;
        for (size_t i = 0; i < kCoefficients.size(); ++i) {
            const Coefficient& c = kCoefficients[i];
            const bool first = i == 0 || kCoefficients[i - 1].section != c.section;
            const bool missingOne = c.section != "S" && (first || c.digit >= '7');
            k.push_back({QString::fromLatin1(c.section.data(), qsizetype(c.section.size())),
                         QString::fromStdString(c.key()), first ? kOne : kZero, missingOne ? kOne : kBareZero, i});
        }
        return k;
    }();
    return keys;
}

// CA 0..3, CB 0..3, CC 0..3, CD 0..3. A new file has 1.0 in CA and CC, a file
// without the keys reads 1.0 in CB and CD; each applies only in its own case.
const std::vector<FileKey>& correctionKeys()
{
    static const std::vector<FileKey> keys = [] {
        std::vector<FileKey> k;
        const char* const sections[] = {"CA", "CB", "CC", "CD"};
        for (size_t group = 0; group < 4; ++group) {
            const bool createdOne = group == 0 || group == 2;
            for (size_t j = 0; j < 4; ++j) {
                const QString created = j == 0 && createdOne ? kOne : kZero;
                const QString missing = j == 0 ? (createdOne ? kZero : kOne) : kBareZero;
                k.push_back(
                    {QString::fromLatin1(sections[group]), QString::number(j), created, missing, group * 4 + j});
            }
        }
        return k;
    }();
    return keys;
}

QString fixed9(float value)
{
    return QString::fromStdString(FormatFixed9(value));
}

// Writes one text per key, in key order, as one replacement of the file.
template <class TextOf>
FileResult writeTexts(SettingsFile& file, const std::vector<FileKey>& keys, TextOf textOf)
{
    SettingsBatch batch(file);
    for (const FileKey& key : keys)
        file.writeString(key.section, key.key, textOf(key));
    return batch.commit();
}

template <class Set>
FileLoad loadValues(const QString& fileName, const std::vector<FileKey>& keys, Set& set)
{
    SettingsFile file(fileName);
    if (!file.exists()) {
        if (FileResult created = writeTexts(file, keys, [](const FileKey& key) { return key.created; }); !created)
            return {false, created};
    }
    Set loaded = set;
    for (const FileKey& key : keys)
        slot(loaded, key.slot) = ParseFloat(file.readString(key.section, key.key, key.missing).toStdString()).value;
    // The values are taken even when the file cannot take them back.
    set = loaded;
    return {true, writeTexts(file, keys, [&](const FileKey& key) { return fixed9(slot(loaded, key.slot)); })};
}

template <class Set>
FileResult saveValues(const QString& fileName, const std::vector<FileKey>& keys, const Set& set)
{
    SettingsFile file(fileName);
    return writeTexts(file, keys, [&](const FileKey& key) { return fixed9(slot(set, key.slot)); });
}

} // namespace

FileLoad LoadPolynomialFile(const QString& fileName, PolynomialSet& set)
{
    return loadValues(fileName, polynomialKeys(), set);
}

FileResult SavePolynomialFile(const QString& fileName, const PolynomialSet& set)
{
    return saveValues(fileName, polynomialKeys(), set);
}

FileResult EnsureSamplePolynomialFile(const QString& fileName)
{
    SettingsFile file(fileName);
    if (file.exists())
        return {};
    // The sample keeps its own short texts: A1 "340.55", every other value "0.0".
    return writeTexts(file, polynomialKeys(), [](const FileKey& key) {
        return key.section == QLatin1String("A") && key.key == QLatin1String("1") ? QStringLiteral("340.55") : kZero;
    });
}

FileLoad LoadCorrectionFile(const QString& fileName, CorrectionSet& set)
{
    return loadValues(fileName, correctionKeys(), set);
}

FileResult SaveCorrectionFile(const QString& fileName, const CorrectionSet& set)
{
    return saveValues(fileName, correctionKeys(), set);
}

QString PolynomialSaveName(const QString& chosen)
{
    if (QFileInfo::exists(chosen) || chosen.endsWith(QStringLiteral(".pol"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".pol");
}

} // namespace kve
