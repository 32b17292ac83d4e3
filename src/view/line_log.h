// SPDX-License-Identifier: MIT
#pragma once

// The line poll's log: a CSV file per run in the working folder, one line per
// cycle with a group of columns per device. Each line is appended and the
// file closed again at once, so a process killed in the middle of a run
// loses at most the cycle it was reading; a new file begins at midnight and
// whenever the list of devices changes, so every file has one header that
// fits all its lines.

#include "files/append_file.h"
#include "view/line_poll.h"

#include <QDate>
#include <QString>

#include <string>
#include <vector>

namespace kve {

// "time" and, per device, "N_value,N_unit,N_percent,N_temperature,N_IZMERR,N_status".
std::string LineLogHeader(const std::vector<LineDevice>& devices);
// The cycle's time as ISO 8601 with milliseconds, then each device's group;
// a read that brought nothing leaves its values empty and gives its status.
// Numbers with "." whatever the locale.
std::string LineLogLine(qint64 cycleTime, const std::vector<LineReading>& readings);

class LineLog
{
public:
    explicit LineLog(QString folder = QStringLiteral("."));

    // The next cycle begins a new file (a new run).
    void restart() { m_fileName.clear(); }
    // Appends the cycle, opening a new file first when none is open for this
    // run, the day has changed or the devices differ from the file's.
    AppendOutcome write(const std::vector<LineDevice>& devices, qint64 cycleTime,
                        const std::vector<LineReading>& readings);
    // The file written last, with its folder; empty before the first cycle.
    const QString& fileName() const { return m_fileName; }

private:
    QString m_folder;
    QString m_fileName;
    QDate m_day;
    std::vector<LineDevice> m_devices;
};

} // namespace kve
