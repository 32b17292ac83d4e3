// SPDX-License-Identifier: MIT
#include "cli/cli.h"
#include "print/pdf_loader.h"
#include "view/language.h"

#include <QCoreApplication>
#include <QTranslator>

#include <algorithm>
#include <clocale>
#include <iostream>
#include <optional>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // The texts are written in Russian and a Russian locale reads them as
    // they stand; any other gets the English translation, which needs an
    // application object to hold the translator.
    if (kve::LanguageOfLocale(kve::SystemLanguageLocale()) == kve::Language::Russian)
        return kve::cli::runKvectl(args, std::cout, std::cerr);
    int qtArgc = 1;
    // A run that writes a certificate prints with Qt Gui, whose application
    // object must be the process's one: the PDF module makes it then.
    std::optional<kve::PdfApplication> gui;
    if (std::any_of(args.begin(), args.end(), [](const std::string& a) { return a.starts_with("--certificate"); }))
        gui.emplace();
    std::optional<QCoreApplication> core;
    if (!gui || !gui->begun())
        core.emplace(qtArgc, argv);
    // The application object takes the locale's categories from the
    // environment; numbers kvectl writes stay in the C locale's form.
    std::setlocale(LC_NUMERIC, "C");
    QTranslator english;
    if (kve::LoadEnglishTranslation(english))
        QCoreApplication::installTranslator(&english);
    return kve::cli::runKvectl(args, std::cout, std::cerr);
}
