// SPDX-License-Identifier: MIT
#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kve {
namespace {

// These are the names stored under the profile's language key. Reading lowercases the stored text
// first, so "RU" or "En" match as well.
const QString kSystemName = QStringLiteral("system");
const QString kRussianName = QStringLiteral("ru");
const QString kEnglishName = QStringLiteral("en");

// Both translators live in one function-local static for the whole run, because installTranslator
// takes a pointer and the object must outlive its installation.
struct Translators
{
    QTranslator program; // kveconf_en, built into kve_view
    QTranslator qt;      // qtbase_ru from the system's Qt translations
    // InstallLanguage sets this even when no translation loads, so InstalledLanguage reports what
    // was asked for. It stays Russian until the first call.
    Language language = Language::Russian;
};

Translators& translators()
{
    static Translators installed;
    return installed;
}

} // namespace

Language LanguageFor(LanguageChoice choice, const QLocale& system)
{
    // Only System defers to the locale; an explicit choice ignores `system`.
    switch (choice) {
    case LanguageChoice::Russian:
        return Language::Russian;
    case LanguageChoice::English:
        return Language::English;
    case LanguageChoice::System:
        break;
    }
    return LanguageOfLocale(system);
}

LanguageChoice ReadLanguageChoice(const QString& profilePath)
{
    const SettingsFile file(profilePath);
    // A missing section or key yields "system". That matches neither name below and so gives
    // System, just as an unknown value like "de" does.
    const QString name = file.readString(kLanguageSection, kLanguageKey, kSystemName).toLower();
    if (name == kRussianName)
        return LanguageChoice::Russian;
    if (name == kEnglishName)
        return LanguageChoice::English;
    return LanguageChoice::System;
}

FileResult WriteLanguageChoice(const QString& profilePath, LanguageChoice choice)
{
    SettingsFile file(profilePath);
    // System is written out as "system" rather than by removing the key, and ReadLanguageChoice
    // reads it back as System.
    const QString name = choice == LanguageChoice::Russian   ? kRussianName
                         : choice == LanguageChoice::English ? kEnglishName
                                                             : kSystemName;
    return file.writeString(kLanguageSection, kLanguageKey, name);
}

void InstallLanguage(Language language)
{
    Translators& t = translators();
    // Removing both first means a switch from English to Russian, or back, never leaves the other
    // language's translator installed alongside.
    QCoreApplication::removeTranslator(&t.program);
    QCoreApplication::removeTranslator(&t.qt);
    t.language = language;
    if (language == Language::English) {
        // The texts are written in Russian; English is their translation.
        if (LoadEnglishTranslation(t.program))
            QCoreApplication::installTranslator(&t.program);
    } else if (t.qt.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Qt's own texts are English already; only Russian needs them.
        QCoreApplication::installTranslator(&t.qt);
    }
}

Language InstalledLanguage()
{
    return translators().language;
}

} // namespace kve
