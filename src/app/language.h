// SPDX-License-Identifier: MIT
#pragma once

// The window's language: Russian, the language every text is written in, or
// English from the translation built into the program. It follows the
// system's locale unless the user chose one in "Вид" → "Язык"; the choice is
// kept in the settings profile in a section of its own, which no other part
// of the profile reads, so a profile stays the same in either language.

#include "files/settings_file.h"
#include "view/language.h"

#include <QLocale>
#include <QString>

namespace kve {

enum class LanguageChoice
{
    System,
    Russian,
    English,
};

inline const QString kLanguageSection = QStringLiteral("LANGUAGE");
inline const QString kLanguageKey = QStringLiteral("Name");

// The chosen language, or the locale's (view/language.h) for System.
Language LanguageFor(LanguageChoice choice, const QLocale& system);

// The choice a profile keeps: "ru" or "en"; anything else, or none, follows
// the system.
LanguageChoice ReadLanguageChoice(const QString& profilePath);
FileResult WriteLanguageChoice(const QString& profilePath, LanguageChoice choice);

// Puts the program's texts and Qt's own (standard buttons, file dialogs) into
// the language for the windows made from now on. Called again, it replaces
// the earlier language.
void InstallLanguage(Language language);
Language InstalledLanguage();

} // namespace kve
