// SPDX-License-Identifier: MIT
#pragma once

#include "link/exchange_log.h"

#include <QString>

#include <functional>
#include <string>

class QDateTime;

namespace kve {

// Appends one line to a log in the current working directory, opening and
// closing the file for it, so that another program can follow the log as it
// grows. A file that cannot be opened is skipped without a word: a log must
// never stop the reading it records. A name that is no regular file (a FIFO,
// a device) is skipped without waiting for it, and `notice`, when given,
// hears why.
void AppendLogLine(const QString& fileName, const std::string& line,
                   const std::function<void(const QString&)>& notice = {});

// The local time as the log lines stamp it.
LogTime LogTimeOf(const QDateTime& localTime);

} // namespace kve
