// SPDX-License-Identifier: MIT
#include "view/calibration_record.h"

#include "files/append_file.h"
#include "link/link_codes.h"
#include "view/csv_field.h"

#include <QStringList>

#include <charconv>

namespace kve {

namespace {

// The shortest text that reads back as the same 32-bit value, with "." for
// the point whatever the process locale says.
QString number(float value)
{
    char buffer[64];
    // to_chars without a format gives the shortest form that round-trips and ignores the locale;
    // 64 bytes hold any float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QString CalibrationRecordHeader()
{
    return QStringLiteral("Дата и время,Порт,Адрес,Заводской номер,Подстройка,Требуемое значение,"
                          "Среднее показание до подстройки,Единица,SHIFT_USR (кПа),DIAP,DIAP_USR");
}

QString CalibrationRecordLine(const CalibrationRecord& record)
{
    // The kind of adjustment decides the last three columns: a zero fills SHIFT_USR and leaves
    // DIAP and DIAP_USR empty, a span the reverse.
    const bool zero = record.adjustment == Adjustment::Zero;
    QStringList fields;
    fields << record.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << PortName(record.portNumber)
           << QString::number(record.address)
           << (record.serialNumber ? QString::number(*record.serialNumber) : QString())
           << (zero ? QStringLiteral("ноль") : QStringLiteral("диапазон")) << number(record.target)
           << (record.averageBefore ? number(*record.averageBefore) : QString()) << record.unit
           << (zero ? number(record.shiftUsr) : QString()) << (zero ? QString() : number(record.diap))
           << (zero ? QString() : number(record.diapUsr));
    // Every field goes through CsvField, so a port name or unit holding a comma or quote cannot
    // shift the columns.
    for (QString& f : fields)
        f = CsvField(f);
    return fields.join(u',');
}

bool AppendCalibrationRecord(const QString& path, const CalibrationRecord& record)
{
    // AppendToFile passes the file's size before writing; the header goes in only when that size
    // is 0, so an existing file gets just the new line.
    const auto bytes = [&](qint64 sizeBefore) {
        QByteArray text;
        if (sizeBefore == 0)
            text += CalibrationRecordHeader().toUtf8() + "\r\n";
        return text + CalibrationRecordLine(record).toUtf8() + "\r\n";
    };
    // Any outcome other than Written counts as failure.
    return AppendToFile(path, bytes) == AppendOutcome::Written;
}

} // namespace kve
