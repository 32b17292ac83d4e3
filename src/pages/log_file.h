#pragma once

#include "link/exchange_log.h"

#include <QString>

#include <string>

class QDateTime;

namespace kve {

// Appends one line to a log in the current working directory, opening and
// closing the file for it, so that another program can follow the log as it
// grows. A file that cannot be opened is skipped without a word: a log must
// never stop the reading it records.
void AppendLogLine(const QString& fileName, const std::string& line);

// The local time as the log lines stamp it.
LogTime LogTimeOf(const QDateTime& localTime);

} // namespace kve
