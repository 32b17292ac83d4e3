// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kve {

// A field as CSV wants it: quoted, with its quotes doubled, when it holds a
// separator, a quote or a line break; as it is otherwise.
inline QString CsvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace kve
