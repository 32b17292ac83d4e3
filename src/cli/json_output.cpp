// SPDX-License-Identifier: MIT
#include "cli/json_output.h"

#include "cli/cli.h"
#include "cli/command.h"
#include "view/device_dump.h"
#include "view/report_exchange.h"

#include <QJsonDocument>

#include <charconv>
#include <cmath>

namespace kve::cli {

// std::to_chars with no precision gives the shortest text that reads back to the same float. An
// error, which only a too-small buffer could cause, yields an empty string.
std::string shortestText(float value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace kve::cli

namespace kve::cli::json {

namespace {

// Pairs one status bit with the stable name that statusBits emits for it.
struct BitName
{
    ExchangeStatus bit;
    const char* name;
};

// Stable names: scripts test them, so they never change with the messages.
constexpr BitName kBitNames[] = {
    {kLineError, "line_error"},
    {kWrongLength, "wrong_length"},
    {kWrongAddress, "wrong_address"},
    {kWrongFunction, "wrong_function"},
    {kDeviceException, "device_exception"},
    {kCrcMismatch, "crc_mismatch"},
    {kNothingReceived, "nothing_received"},
    {kPortGone, "port_gone"},
    {kBroadcastRefused, "broadcast_refused"},
    {kWrongTransaction, "wrong_transaction"},
    {kBadMbapHeader, "bad_mbap_header"},
    {kRetried, "retried"},
};

QString qtext(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

QJsonValue real(float value)
{
    if (!std::isfinite(value))
        return QJsonValue(QJsonValue::Null);
    // The double nearest the float's shortest text, which QJsonDocument
    // writes back as that same text.
    const std::string shortest = shortestText(value);
    // Starting from the float's exact double means that if shortestText came back empty and
    // from_chars parses nothing, the exact value is still returned. For example, 0.1f gives "0.1",
    // which parses to the double 0.1; QJsonDocument then writes it as 0.1 rather than
    // 0.10000000149011612.
    double widened = value;
    std::from_chars(shortest.data(), shortest.data() + shortest.size(), widened);
    return widened;
}

QJsonValue real(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QJsonValue text(const std::string& value)
{
    return qtext(value);
}

QJsonObject dumpSections(const DeviceDump& dump)
{
    // Read back from the text itself, so the document holds what the dump
    // writes and nothing written twice.
    QJsonObject sections;
    // Only the parsed value is used, and anything else the Gathered result carries is ignored.
    // Keys and values stay strings exactly as they appear on the dump's lines.
    const Gathered<SavedDump> parsed = ParseDump(QByteArray::fromStdString(DumpText(dump)));
    for (const auto& [name, values] : parsed.value.sections) {
        QJsonObject section;
        for (const auto& [key, value] : values)
            section.insert(qtext(key), qtext(value));
        sections.insert(qtext(name), section);
    }
    return sections;
}

QJsonObject document(const std::string& command, int exitCode)
{
    QJsonObject d;
    d.insert(QStringLiteral("command"), qtext(command));
    // Sharing setExit with finish keeps ok and exit written by the same code whether the outcome
    // is known now or later.
    setExit(d, exitCode);
    return d;
}

void setExit(QJsonObject& document, int exitCode)
{
    // ok is true only when the exit code is kExitOk; any other code makes it false.
    document.insert(QStringLiteral("ok"), exitCode == kExitOk);
    document.insert(QStringLiteral("exit"), exitCode);
}

QJsonArray statusBits(ExchangeStatus status)
{
    QJsonArray bits;
    // The array follows the table's order, and bits with no entry in the table are left out. For
    // example, kCrcMismatch together with kRetried gives ["crc_mismatch", "retried"].
    for (const BitName& b : kBitNames)
        if (status & b.bit)
            bits.append(QString::fromLatin1(b.name));
    return bits;
}

QJsonObject exchangeError(ExchangeStatus status, uint16_t exception, const PortIdentity& port)
{
    QJsonObject e;
    e.insert(QStringLiteral("status"), int(status));
    e.insert(QStringLiteral("bits"), statusBits(status));
    e.insert(QStringLiteral("exception"), int(exception));
    // With no known message, title is empty and the status is padded to four hex digits: 0x12
    // becomes "exchange failed, status 0x0012".
    if (const auto message = exchangeMessage(status, exception, port)) {
        e.insert(QStringLiteral("title"), message->title);
        e.insert(QStringLiteral("message"), message->text);
    } else {
        e.insert(QStringLiteral("title"), QString());
        e.insert(QStringLiteral("message"),
                 QStringLiteral("exchange failed, status 0x%1").arg(status, 4, 16, QLatin1Char('0')));
    }
    return e;
}

QJsonObject messageError(const std::string& message)
{
    QJsonObject e;
    e.insert(QStringLiteral("message"), qtext(message));
    return e;
}

void print(std::ostream& out, const QJsonObject& document, bool oneLine)
{
    const QByteArray bytes = QJsonDocument(document).toJson(oneLine ? QJsonDocument::Compact : QJsonDocument::Indented);
    out.write(bytes.constData(), bytes.size());
    // Compact output has no trailing newline, so one is added to keep each streamed document on
    // its own line. Indented output already ends with a newline.
    if (oneLine)
        out << '\n';
    // Flushing lets a script reading the stream see each document as soon as it is printed.
    out.flush();
}

} // namespace kve::cli::json

namespace kve::cli {

int fail(CommandContext& context, const std::string& command, ExchangeStatus status, uint16_t exception)
{
    // In text mode, reportFailure writes the message to err and its return value becomes the exit
    // code.
    if (!context.json)
        return reportFailure(context.err, status, exception, context.port);
    QJsonObject d = json::document(command, kExitFailed);
    d.insert(QStringLiteral("error"), json::exchangeError(status, exception, context.port));
    json::print(context.out, d);
    return kExitFailed;
}

int finish(CommandContext& context, QJsonObject document, int exitCode, const QJsonObject& error)
{
    if (!context.json)
        return exitCode;
    json::setExit(document, exitCode);
    // An empty error object is left out, so a successful run's document has no "error" key.
    if (!error.isEmpty())
        document.insert(QStringLiteral("error"), error);
    json::print(context.out, document);
    return exitCode;
}

} // namespace kve::cli
