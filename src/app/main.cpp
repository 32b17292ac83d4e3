#include "app/form1.h"
#include "app/quit_signals.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kveconf"));
    QApplication::setApplicationVersion(QString::fromLatin1(kve::kVersionText));

    // Standard buttons and file dialogs in Russian, like the rest of the window.
    QTranslator qtRussian;
    if (qtRussian.load(QStringLiteral("qtbase_ru"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtRussian);

    // Listen for the signals before start-up, so a logout during the splash
    // also ends in an orderly shut-down once the window is there.
    kve::QuitSignals quit;
    kve::TForm1 form;
    QObject::connect(&quit, &kve::QuitSignals::quitRequested, &form, &QWidget::close,
                     Qt::QueuedConnection);
    if (quit.requested())
        QMetaObject::invokeMethod(&form, &QWidget::close, Qt::QueuedConnection);
    form.show();
    return QApplication::exec();
}
