// SPDX-License-Identifier: MIT
#pragma once

// kvectl run in-process, with its exit code and both output streams. In
// process no translator is installed: kvectl speaks its Russian whatever the
// locale. The binary chooses by the locale, so a child runs in the one given.

#include "cli/cli.h"

#include <QProcessEnvironment>
#include <QString>

#include <sstream>
#include <string>
#include <vector>

namespace kve::test {

struct CliRun
{
    int code;
    std::string out;
    std::string err;
};

inline CliRun kvectl(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::runKvectl(args, out, err);
    return {code, out.str(), err.str()};
}

// The environment for a kvectl child in the locale given ("ru_RU.UTF-8",
// "C.UTF-8"): LC_ALL decides, and LANGUAGE, which would come before it,
// is dropped.
inline QProcessEnvironment kvectlEnvironment(const QString& locale = QStringLiteral("ru_RU.UTF-8"))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    return environment;
}

} // namespace kve::test
