// SPDX-License-Identifier: MIT
#include "view/language.h"

#include <QStringList>
#include <QTranslator>

namespace kve {

// Only the language part of the locale is compared, so Russian in any country variant gives
// Russian and every other language gives English.
Language LanguageOfLocale(const QLocale& locale)
{
    return locale.language() == QLocale::Russian ? Language::Russian : Language::English;
}

QLocale SystemLanguageLocale()
{
    // uiLanguages lists the user's preferred display languages, most preferred first. When it is
    // empty, the system locale itself is used.
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QLocale::system() : QLocale(languages.first());
}

bool LoadEnglishTranslation(QTranslator& translator)
{
    return translator.load(QStringLiteral(":/i18n/kveconf_en.qm"));
}

} // namespace kve
