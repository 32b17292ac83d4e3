// SPDX-License-Identifier: MIT
#pragma once

#include "link/transport.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kve {

// Local time with milliseconds, as the log stamps it.
struct LogTime
{
    unsigned day = 1, month = 1, year = 2000;
    unsigned hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The byte-by-byte exchange log. Every block is appended to
// <current working directory>/<file name> with the file opened and closed for
// that block alone; a block whose file cannot be opened is skipped. A name
// that is no regular file (a FIFO, a device) is never waited for: its blocks
// are skipped and the notice hears of it once per name. Text is Windows-1251
// with CR LF line ends.
class ExchangeLog
{
public:
    using Clock = std::function<LogTime()>;
    using Notice = std::function<void(const QString& message)>;
    explicit ExchangeLog(Clock clock = {}); // empty: the local clock

    // Where the refusal of a log that is not a regular file is told.
    void setNotice(Notice notice) { m_notice = std::move(notice); }

    void readSend(const QString& fileName, unsigned attempt, const uint8_t* bytes, size_t count);
    void readAnswer(const QString& fileName, const uint8_t* bytes, size_t count);
    void writeSend(const QString& fileName, QStringView label, const uint8_t* bytes, size_t count);
    void writeAnswer(const QString& fileName, unsigned attempt, const uint8_t* bytes, size_t count);
    void writeError(const QString& fileName, ExchangeStatus status, uint16_t exception);
    // After an answer block whose answer came behind stray bytes: how many
    // of its first bytes were not the answer.
    void strayBytes(const QString& fileName, size_t count);

    static LogTime localNow();

private:
    QString stamp(char timeSeparator) const;
    void append(const QString& fileName, const QString& text);

    Clock m_clock;
    Notice m_notice;
    QString m_refusedName; // told once; told again only for another name
};

} // namespace kve
