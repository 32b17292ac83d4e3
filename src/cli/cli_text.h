// SPDX-License-Identifier: MIT
#pragma once

// kvectl's own messages are written in Russian like every text of the tool;
// outside a Russian locale main() installs the English translation, and
// these give it. lupdate finds the texts by their QT_TRANSLATE_NOOP("kvectl", …).

#include <QCoreApplication>
#include <QString>

#include <string>

namespace kve::cli {

// The text in the run's language, its %1, %2 … replaced by args in one pass
// (an argument holding "%1" stays as it is).
template <typename... Args>
std::string cliText(const char* text, const Args&... args)
{
    QString translated = QCoreApplication::translate("kvectl", text);
    if constexpr (sizeof...(args) > 0)
        translated = translated.arg(QString::fromStdString(std::string(args))...);
    return translated.toStdString();
}

} // namespace kve::cli
