// SPDX-License-Identifier: MIT
#pragma once

// The certificate of a calibration check: its text as HTML (made into a PDF
// by print/), the CSV of every raw reading it was computed from, where both
// files go, and what the settings profile keeps for the next check.

#include "view/check_run.h"
#include "view/profile.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <span>

namespace kve {

struct ReferenceInstrument
{
    QString name;
    QString serial;
    QString certificate; // its own calibration certificate
    QString due;         // until when that is valid, as typed
};

struct CertificateInfo
{
    QString number;
    QDate date;
    CheckDevice device;
    ReferenceInstrument reference;
    QString conditions; // ambient conditions, as typed
    QString technician;
    int intervalMonths = 12;
};
// The date the next check is due.
QDate NextDueDate(const QDate& date, int intervalMonths);

// The certificate, every text from the device or the user escaped.
QString CertificateHtml(const CertificateInfo& info, std::span<const CheckRecord> checks);

// One line per reading, with the point and the check it belongs to repeated
// on it, so every figure of the certificate follows from this file alone:
// the mean and spread of the readings marked used, the error against the
// reference, its share of upper - lower, the variation between the two
// strokes and the verdicts against the limits.
inline constexpr const char* kCertificateCsvHeader =
    "number,stage,point,percent,stroke,nominal,reference,reading,value,IZMERR,rejected,used,"
    "unit,lower,upper,permitted_error,permitted_variation,readings,stable_limit";
QByteArray CertificateCsv(const CertificateInfo& info, std::span<const CheckRecord> checks);

// The files of the next certificate for a device: a folder per serial number
// inside the working folder, "<serial>-<n>.pdf" and ".csv" with n one above
// the highest number found there, so nothing is ever overwritten.
struct CertificateFiles
{
    QString number; // "<serial>-<n>"
    QString pdf;
    QString csv;
};
inline constexpr const char* kCertificateFolder = "certificates";
CertificateFiles NextCertificateFiles(const QString& workingFolder, uint32_t serial);
// The CSV beside a PDF: the same name ending in ".csv".
QString CsvBeside(const QString& pdfPath);

// What the check page keeps in the settings profile: the reference
// instrument, the technician and the check's own settings.
inline constexpr const char* kCheckProfileSection = "POVERKA";
inline constexpr std::array<PageProfileKey, 12> kCheckProfileKeys = {{
    {kCheckProfileSection, "ref_name", ""},
    {kCheckProfileSection, "ref_serial", ""},
    {kCheckProfileSection, "ref_cert", ""},
    {kCheckProfileSection, "ref_due", ""},
    {kCheckProfileSection, "technician", ""},
    {kCheckProfileSection, "conditions", ""},
    {kCheckProfileSection, "points", "0 25 50 75 100 75 50 25 0"},
    {kCheckProfileSection, "readings", "10"},
    {kCheckProfileSection, "stable", ""},
    {kCheckProfileSection, "interval", "12"},
    {kCheckProfileSection, "class", ""},
    {kCheckProfileSection, "variation", ""},
}};

} // namespace kve
