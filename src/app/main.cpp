// SPDX-License-Identifier: MIT
#include "app/command_line.h"
#include "app/form1.h"
#include "app/language.h"
#include "app/quit_signals.h"
#include "view/profile.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Read before the application object exists, so --help and a bad option
    // answer without a display and before any window.
    const kve::CommandLine line = kve::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::fprintf(stderr, "%s\nTry 'kveconf --help'.\n", line.error.c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(kve::CommandLineHelp().c_str(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kveconf"));
    QApplication::setApplicationVersion(QString::fromLatin1(kve::kVersionText));

    // The locale's language until the working folder's profile may choose another.
    kve::InstallLanguage(kve::LanguageFor(kve::LanguageChoice::System, kve::SystemLanguageLocale()));

    // The working folder first: every file of the tool is read and written there.
    if (!line.folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(line.folder, error);
        if (!error)
            std::filesystem::current_path(line.folder, error);
        if (error) {
            const QString text = QCoreApplication::translate("kve::Main", "Не удалось открыть рабочую папку\n%1:\n%2")
                                     .arg(QString::fromStdString(line.folder), QString::fromStdString(error.message()));
            std::fprintf(stderr, "kveconf: %s\n", text.toLocal8Bit().constData());
            // Started from the desktop menu there is no terminal to read stderr.
            QMessageBox::critical(nullptr, QStringLiteral("kveconf"), text);
            return 1;
        }
    }

    kve::InstallLanguage(kve::LanguageFor(kve::ReadLanguageChoice(kve::kRecentProfile), kve::SystemLanguageLocale()));

    // Listen for the signals before start-up, so a logout during the splash
    // also ends in an orderly shut-down once the window is there.
    kve::QuitSignals quit;
    kve::TForm1 form(nullptr, nullptr, line.page, kve::TForm1::StartMode::AfterFirstFrame);
    QObject::connect(&quit, &kve::QuitSignals::quitRequested, &form, &QWidget::close, Qt::QueuedConnection);
    if (quit.requested())
        QMetaObject::invokeMethod(&form, &QWidget::close, Qt::QueuedConnection);
    form.show();
    return QApplication::exec();
}
