// SPDX-License-Identifier: MIT
#include "view/line_log.h"

#include "view/line_trend.h"
#include "view/measurement_view.h"
#include "view/numeric.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace kve {

namespace {

std::string trimmed(const std::string& text)
{
    // Only spaces are stripped, not tabs. An empty or all-space text gives an empty string; "
    // 1.50 " gives "1.50".
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // find_last_not_of cannot miss here, because first already found a non-space character.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string hexWord(uint16_t value)
{
    return "0x" + FormatHex4(value);
}

} // namespace

std::string LineLogHeader(const std::vector<LineDevice>& devices)
{
    std::string header = "time";
    for (const LineDevice& d : devices) {
        const std::string n = std::to_string(d.address);
        // The six suffixes must stay in the same order as the fields that LineLogLine writes for
        // each device, or the values land under the wrong columns.
        for (const char* column : {"_value", "_unit", "_percent", "_temperature", "_IZMERR", "_status"})
            header += ',' + n + column;
    }
    return header;
}

std::string LineLogLine(qint64 cycleTime, const std::vector<LineReading>& readings)
{
    std::string line = IsoMilliseconds(cycleTime).toStdString();
    for (const LineReading& r : readings) {
        if (!r.good) {
            // Six commas give five empty fields (value, unit, percent, temperature, IZMERR) and
            // then the status. This keeps a failed device's group six columns wide, like the
            // header.
            line += ",,,,,," + hexWord(r.status);
            continue;
        }
        const MeasurementRecord& m = r.record;
        const MeasurementView v = ViewMeasurement(m, m.IZMERR, m.STATP, r.status);
        line += ',' + trimmed(v.value) + ',' + v.unit + ',' + trimmed(FormatFixed2(r.percent())) + ','
                + trimmed(v.temperature) + ',' + hexWord(m.IZMERR) + ',' + hexWord(r.status);
    }
    return line;
}

LineLog::LineLog(QString folder) : m_folder(std::move(folder)) {}

AppendOutcome LineLog::write(const std::vector<LineDevice>& devices, qint64 cycleTime,
                             const std::vector<LineReading>& readings)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(cycleTime);
    // A new file is chosen when none is open, when the cycle's local date differs from the file's,
    // or when the device list is not equal to the one the file's header was written for.
    if (m_fileName.isEmpty() || at.date() != m_day || devices != m_devices) {
        const QString stem = QStringLiteral("line_") + at.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        QString name = QDir(m_folder).filePath(stem + QStringLiteral(".csv"));
        // The time stamp has a resolution of one second, so a name that is already taken gets
        // "_2", "_3" and so on until a free one is found.
        for (int n = 2; QFileInfo::exists(name); ++n)
            name = QDir(m_folder).filePath(stem + u'_' + QString::number(n) + QStringLiteral(".csv"));
        m_fileName = name;
        m_day = at.date();
        m_devices = devices;
    }
    const std::string header = LineLogHeader(devices) + "\r\n";
    const std::string line = LineLogLine(cycleTime, readings) + "\r\n";
    // The header goes in only when the file is still empty before this append; every later cycle
    // adds just its own line.
    return AppendToFile(m_fileName, [&](qint64 sizeBefore) {
        return QByteArray::fromStdString(sizeBefore == 0 ? header + line : line);
    });
}

} // namespace kve
