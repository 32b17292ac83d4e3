// SPDX-License-Identifier: MIT
#pragma once

#include "view/report_exchange.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace kve {

enum class DialogIcon
{
    Information,
    Warning,
    Error,
};

// Every modal box the window shows goes through this interface, so each
// handler can be tested with scripted answers and a record of what was shown.
class Dialogs : public MessageSink
{
public:
    // A Yes/No box; true for Yes.
    virtual bool ask(const QString& title, const QString& text, DialogIcon icon) = 0;
    // A box with a single OK button.
    virtual void tell(const QString& title, const QString& text, DialogIcon icon) = 0;
    // File dialogs; an empty result means the user cancelled.
    virtual QString openFileName(const QString& title, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& filter) = 0;
    // A folder to write into (created by the dialog if the user makes one);
    // empty when the user cancelled.
    virtual QString folderName(const QString& title) = 0;
    // Shows a file the tool wrote in the program the desktop opens it with
    // (a report in the browser); false when none could be started.
    virtual bool openFile(const QString& path) = 0;

    // The conventions every page follows.
    bool confirm(const QString& text)
    {
        return ask(QCoreApplication::translate("kve::Dialogs", "Подтвердите действие"), text, DialogIcon::Warning);
    }
    void result(const QString& text)
    {
        tell(QCoreApplication::translate("kve::Dialogs", "Результат операции"), text, DialogIcon::Information);
    }
    void inputError(const QString& text)
    {
        tell(QCoreApplication::translate("kve::Dialogs", "Ошибка ввода"), text, DialogIcon::Warning);
    }
    // What a reader did to typed values besides converting them (a limit
    // applied, a sign dropped), all in one box; nothing when it did nothing.
    void inputWarnings(const QStringList& warnings)
    {
        if (!warnings.isEmpty())
            tell(QCoreApplication::translate("kve::Dialogs", "Предупреждение при вводе ввода"), warnings.join(u'\n'),
                 DialogIcon::Warning);
    }
    bool critical(const QString& text) { return ask(CriticalTitle(), text, DialogIcon::Warning); }
    // The title of critical()'s question, in the language shown, by which
    // kvectl tells the question from another.
    static QString CriticalTitle() { return QCoreApplication::translate("kve::Dialogs", "Критическое значение"); }
    void error(const QString& text)
    {
        tell(QCoreApplication::translate("kve::Dialogs", "Ошибка"), text, DialogIcon::Error);
    }
    // The box of a failed transaction (ReportExchange).
    void showWarning(const QString& title, const QString& text) override { tell(title, text, DialogIcon::Warning); }
};

} // namespace kve
