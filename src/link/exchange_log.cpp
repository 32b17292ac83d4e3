// SPDX-License-Identifier: MIT
#include "link/exchange_log.h"

#include "files/append_file.h"
#include "files/cp1251.h"

#include <QDateTime>
#include <QDir>

namespace kve {

namespace {

const QString kEol = QStringLiteral("\r\n");
const QString kRule = QStringLiteral("____________________________");

// Attempt 0 is written bare. Later attempts carry 40 spaces and 13 asterisks after the number, so
// retries stand out in the log.
QString attemptLine(unsigned attempt)
{
    QString line = QStringLiteral("Attempt:%1").arg(attempt);
    if (attempt > 0)
        line += QString(40, u' ') + QString(13, u'*');
    return line;
}

// Each byte becomes a space and two lowercase hex digits, so {0x01, 0xA3} gives " 01 a3". That is
// exactly three characters per byte, as reserved.
QString hexBytes(const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    QString text;
    text.reserve(int(count * 3));
    for (size_t i = 0; i < count; ++i) {
        text += u' ';
        text += QLatin1Char(kDigits[bytes[i] >> 4]);
        text += QLatin1Char(kDigits[bytes[i] & 0xF]);
    }
    return text;
}

// Pads only to two places: 7 becomes "07", while a four-digit year keeps all four digits.
QString two(unsigned v)
{
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

// An empty clock falls back to localNow, so m_clock is always callable.
ExchangeLog::ExchangeLog(Clock clock) : m_clock(clock ? std::move(clock) : Clock(&ExchangeLog::localNow)) {}

LogTime ExchangeLog::localNow()
{
    // Reads the clock once, so the date and the time parts come from the same instant.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {unsigned(d.day()),    unsigned(d.month()),  unsigned(d.year()), unsigned(t.hour()),
            unsigned(t.minute()), unsigned(t.second()), unsigned(t.msec())};
}

// "dd mm yyyy hh-mm-ss.mmm " (colons in the write answer block)
QString ExchangeLog::stamp(char sep) const
{
    // One clock call per stamp. With hour 9, minute 5, second 7 and 42 ms and '-' as the
    // separator, the time part reads "09-05-07.042 ", trailing space included.
    const LogTime t = m_clock();
    const QChar s = QLatin1Char(sep);
    return two(t.day) + u' ' + two(t.month) + u' ' + two(t.year) + u' ' + two(t.hour) + s + two(t.minute) + s
           + two(t.second) + u'.' + QString::number(t.millisecond).rightJustified(3, u'0') + u' ';
}

void ExchangeLog::append(const QString& fileName, const QString& text)
{
    // Built anew each time: a change of the working directory moves the log.
    const AppendOutcome outcome = AppendToFile(QDir::current().filePath(fileName), toCp1251(text));
    // Only the NotRegularFile outcome is reported; any other failure leaves no trace. Only the
    // last refused name is remembered, so refusals alternating between two names are told each
    // time.
    if (outcome == AppendOutcome::NotRegularFile && fileName != m_refusedName) {
        m_refusedName = fileName;
        if (m_notice)
            m_notice(NotRegularFileMessage(fileName));
    }
}

void ExchangeLog::readSend(const QString& fileName, unsigned attempt, const uint8_t* bytes, size_t count)
{
    // A read block opens with the rule, the stamp and the attempt line. readAnswer then adds to
    // the same block without a rule.
    append(fileName, kEol + kRule + kEol + stamp('-') + kEol + attemptLine(attempt) + kEol + QStringLiteral("Send:")
                         + hexBytes(bytes, count));
}

void ExchangeLog::readAnswer(const QString& fileName, const uint8_t* bytes, size_t count)
{
    append(fileName, kEol + stamp('-') + kEol + QStringLiteral("Answ:") + hexBytes(bytes, count));
}

void ExchangeLog::writeSend(const QString& fileName, QStringView label, const uint8_t* bytes, size_t count)
{
    // A write block puts its label and a blank line where a read block has the attempt line.
    // writeAnswer follows with a ':'-separated stamp.
    append(fileName, kEol + kRule + kEol + stamp('-') + kEol + label.toString() + kEol + kEol + QStringLiteral("Send:")
                         + hexBytes(bytes, count));
}

void ExchangeLog::writeAnswer(const QString& fileName, unsigned attempt, const uint8_t* bytes, size_t count)
{
    append(fileName, kEol + kEol + stamp(':') + kEol + attemptLine(attempt) + kEol + QStringLiteral("Answ:")
                         + hexBytes(bytes, count));
}

void ExchangeLog::writeError(const QString& fileName, ExchangeStatus status, uint16_t exception)
{
    static const struct
    {
        ExchangeStatus bit;
        const char16_t* text;
    } kLines[] = {
        {kLineError, u"ошибка паритета"},
        {kWrongLength, u"принято не сколько ожидалось"},
        {kWrongAddress, u"в ответе другой адрес"},
        {kWrongFunction, u"в ответе не номер команды"},
        {kDeviceException, u"прибор отвечает с ошибкой modbus_err"},
        {kCrcMismatch, u"не сошлась контрольная сумма"},
        {kNothingReceived, u"совсем ничего не пришло"},
        {kPortGone, u"последовательный порт недоступен"},
        {kWrongTransaction, u"в ответе другой номер транзакции"},
        {kBadMbapHeader, u"заголовок MBAP не сходится с ответом"},
    };
    // The whole status is printed in hex, then one line for each set bit the table knows, in table
    // order. A bit missing from the table shows only in the out= number.
    QString text = kEol + QStringLiteral("out=") + QString::number(status, 16);
    for (const auto& line : kLines)
        if (status & line.bit)
            text += kEol + QString::fromUtf16(line.text);
    // The device's exception code is printed, in hex, only when the exception bit is set.
    if (status & kDeviceException)
        text += kEol + QStringLiteral("modbus_err=") + QString::number(exception, 16);
    append(fileName, text);
}

void ExchangeLog::strayBytes(const QString& fileName, size_t count)
{
    append(fileName, kEol + QStringLiteral("лишних байт перед ответом: %1").arg(count));
}

} // namespace kve
