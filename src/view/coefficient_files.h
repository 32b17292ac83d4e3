// SPDX-License-Identifier: MIT
#pragma once

// The polynomial files (".pol", the profile's "poly_res.pol", the sample
// "250_kpa_maket.pol") and the correction file "corr.txt", in the settings-file
// form. Values are written "%-11.9f" and read as "%E" texts, without regard to
// the process locale.
//
// These live beside the number formats rather than in files/, because the
// text form of a value is the same FormatFixed9/ParseFloat pair the pages use,
// and it has one home.
//
// Every load and save is one atomic replacement of the file. A write that
// fails reports "Unable to write to <name>" and leaves the file as it was.

#include "device/device_params.h"
#include "files/settings_file.h"

#include <QCoreApplication>
#include <QString>

#include <array>

namespace kve {

// What the polynomial dialogs offer: polynomial files first, any file still reachable.
inline QString PolynomialFileFilter()
{
    return QCoreApplication::translate("kve::CoefficientFiles", "Полиномы (*.pol);;Все файлы (*)");
}

// Sixteen values the tool only carries from run to run: groups CA, CB, CC, CD
// of four each.
struct CorrectionSet
{
    std::array<std::array<float, 4>, 4> groups{};
};

inline const QString kSamplePolynomialFile = QStringLiteral("250_kpa_maket.pol");
// Loaded and saved by the settings profile as its last step.
inline const QString kProfilePolynomialFile = QStringLiteral("poly_res.pol");
inline const QString kCorrectionFile = QStringLiteral("corr.txt");

// What a load did: whether the values were taken, and how writing the file
// back went.
struct FileLoad
{
    bool taken = false;
    FileResult written;
};

// Fills set from the file, creating the file with its creation values first
// when it does not exist; writes every key back in the "%-11.9f" form, so a
// missing key is added. When the write-back fails the values read are still
// taken; when the file cannot even be created, set is left as it was.
FileLoad LoadPolynomialFile(const QString& fileName, PolynomialSet& set);
// Writes every coefficient; other keys and sections of the file stay.
FileResult SavePolynomialFile(const QString& fileName, const PolynomialSet& set);
// Creates the sample file when it does not exist; an existing one is never touched.
FileResult EnsureSamplePolynomialFile(const QString& fileName);

FileLoad LoadCorrectionFile(const QString& fileName, CorrectionSet& set);
FileResult SaveCorrectionFile(const QString& fileName, const CorrectionSet& set);

// The name "в файл" saves under: a name with no file of its own gets ".pol"
// appended, unless it already ends in ".pol"; an existing file keeps its name.
QString PolynomialSaveName(const QString& chosen);

} // namespace kve
