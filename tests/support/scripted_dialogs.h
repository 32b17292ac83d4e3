// SPDX-License-Identifier: MIT
#pragma once

#include "view/dialogs.h"

#include <QList>
#include <QString>

namespace kve::test {

// Dialogs that answer from a script and keep every box shown, so a handler
// runs without a person and the test sees exactly what the user would have.
class ScriptedDialogs final : public Dialogs
{
public:
    struct Box
    {
        QString title;
        QString text;
        DialogIcon icon;
        bool question;
    };

    QList<Box> shown;
    QList<bool> answers;      // taken in order by ask(); Yes when the script runs out
    QList<QString> fileNames; // taken in order by the file dialogs; cancel when empty

    bool ask(const QString& title, const QString& text, DialogIcon icon) override
    {
        shown.append({title, text, icon, true});
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    void tell(const QString& title, const QString& text, DialogIcon icon) override
    {
        shown.append({title, text, icon, false});
    }
    QStringList fileFilters; // the filter of every file dialog opened, in order

    QString openFileName(const QString&, const QString& filter) override
    {
        fileFilters << filter;
        return nextFile();
    }
    QString saveFileName(const QString&, const QString& filter) override
    {
        fileFilters << filter;
        return nextFile();
    }

    QString folderName(const QString&) override { return nextFile(); }
    // The files the code asked the desktop to open.
    QStringList opened;
    bool openFile(const QString& path) override
    {
        opened << path;
        return true;
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Box& box : shown)
            out << box.text;
        return out;
    }

private:
    QString nextFile() { return fileNames.isEmpty() ? QString() : fileNames.takeFirst(); }
};

} // namespace kve::test
