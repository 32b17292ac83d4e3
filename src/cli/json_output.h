// SPDX-License-Identifier: MIT
#pragma once

#include "link/port_identity.h"
#include "link/transport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <ostream>
#include <string>

namespace kve {
struct DeviceDump;
}

namespace kve::cli {

struct CommandContext;

// The shortest text that reads back to the same float, "." as the point
// whatever the locale: 0.1f is "0.1", not "0.100000001". For CSV.
std::string shortestText(float value);

// kvectl --json: one document per run on stdout (one object per line with
// --watch), so a script reads one thing whatever happened. Every document
// carries the command, whether it succeeded and the exit code the run ends
// with; a failure adds "error". The schemas are docs/schema/kvectl/*.json.
namespace json {

// The envelope: {"command": NAME, "ok": exit == 0, "exit": exit}.
QJsonObject document(const std::string& command, int exitCode);

// Sets ok and exit of a document built before the run's outcome was known.
void setExit(QJsonObject& document, int exitCode);

// The names of the status word's bits, low bit first ("retried" included).
QJsonArray statusBits(ExchangeStatus status);

// A failed exchange: {"status", "bits", "exception", "title", "message"},
// the message being the one the text mode prints.
QJsonObject exchangeError(ExchangeStatus status, uint16_t exception, const PortIdentity& port = {});

// Any other failure (the port, a file, the arguments): {"message"}.
QJsonObject messageError(const std::string& message);

// A device's float at full precision: the shortest decimal that reads back to
// the same float; null when it is not a finite number.
QJsonValue real(float value);
// A computed figure (a mean, a share); null when it is not a finite number.
QJsonValue real(double value);

// A text of the tool (UTF-8).
QJsonValue text(const std::string& value);

// A dump's sections as the dump writes them, every value the text of its
// line: {"SECTION": {"key": "value", ...}, ...}, the [DUMP] header included.
QJsonObject dumpSections(const DeviceDump& dump);

// Prints the document: indented, or on one line for a stream of them.
void print(std::ostream& out, const QJsonObject& document, bool oneLine = false);

} // namespace json

// The failure of a command's only exchange: its message on err as text, or,
// with --json, the command's document with the error on out. Returns the exit code.
int fail(CommandContext& context, const std::string& command, ExchangeStatus status, uint16_t exception);

// The end of a run with --json: the document with its ok, exit and (when not
// empty) error, printed on out. Does nothing without --json. Returns exitCode.
int finish(CommandContext& context, QJsonObject document, int exitCode, const QJsonObject& error = {});

} // namespace kve::cli
