#include "app/command_line.h"
#include "app/form1.h"
#include "app/quit_signals.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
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

    // Standard buttons and file dialogs in Russian, like the rest of the window.
    QTranslator qtRussian;
    if (qtRussian.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtRussian);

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
