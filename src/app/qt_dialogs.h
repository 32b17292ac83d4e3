// SPDX-License-Identifier: MIT
#pragma once

#include "view/dialogs.h"

class QWidget;

namespace kve {

// The real boxes: QMessageBox and QFileDialog, modal to the main window.
class QtDialogs final : public Dialogs
{
public:
    explicit QtDialogs(QWidget* parent) : m_parent(parent) {}

    bool ask(const QString& title, const QString& text, DialogIcon icon) override;
    void tell(const QString& title, const QString& text, DialogIcon icon) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& filter) override;
    QString folderName(const QString& title) override;
    bool openFile(const QString& path) override;

private:
    QWidget* m_parent;
};

} // namespace kve
