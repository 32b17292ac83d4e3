// SPDX-License-Identifier: MIT
#pragma once

// The language the programs speak: Russian, the language every text is
// written in, or English from the translation built into the programs
// (kveconf_en.qm, a resource of this library). The window and kvectl both
// follow the locale here; the window may also keep a choice of its own.

#include <QLocale>
#include <QString>

class QTranslator;

namespace kve {

enum class Language
{
    Russian,
    English,
};

// Russian for a Russian locale (ru, ru_RU, ru_UA …), English for any other.
Language LanguageOfLocale(const QLocale& locale);
// The locale whose language the user reads (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG), rather than the one numbers are written in.
QLocale SystemLanguageLocale();

// The English translation of the programs' texts; false when it cannot be
// loaded (then the Russian source texts are shown).
bool LoadEnglishTranslation(QTranslator& translator);

} // namespace kve
