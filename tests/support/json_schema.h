// SPDX-License-Identifier: MIT
#pragma once

// kvectl's JSON documents checked against the schemas kept in docs/schema, by
// an independent validator (Python's jsonschema, Debian's python3-jsonschema).

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace kve::test {

// "" when every document validates against docs/schema/SCHEMA; otherwise the
// validator's complaints. With oneLine, each line of json is one document
// (kvectl measure --watch --json).
inline std::string schemaErrors(const QByteArray& json, const QString& schema, bool oneLine = false)
{
    QProcess python;
    QStringList args{QStringLiteral(KVE_VALIDATE_JSON), QStringLiteral(KVE_SCHEMA_DIR "/") + schema};
    if (oneLine)
        args << QStringLiteral("--lines");
    python.start(QStringLiteral("python3"), args);
    if (!python.waitForStarted(30000))
        return "python3 did not start";
    python.write(json);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000))
        return "python3 did not finish";
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return (python.readAllStandardError() + python.readAllStandardOutput()).toStdString() + "\nin:\n"
               + json.toStdString();
    return {};
}

} // namespace kve::test
