#pragma once

#include "link/port_identity.h"
#include "link/transport.h"

#include <QJsonArray>
#include <QJsonObject>

#include <ostream>
#include <string>

namespace kve::cli {

struct CommandContext;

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

// Prints the document: indented, or on one line for a stream of them.
void print(std::ostream& out, const QJsonObject& document, bool oneLine = false);

} // namespace json

// The failure of a command's only exchange: its message on err as text, or,
// with --json, the command's document with the error on out. Returns the exit code.
int fail(CommandContext& context, const std::string& command, ExchangeStatus status, uint16_t exception);

} // namespace kve::cli
