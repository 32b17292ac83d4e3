// SPDX-License-Identifier: MIT
#include "app/qt_dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>
#include <QUrl>

namespace kve {
namespace {

// Maps the program's icon kinds onto QMessageBox's, with Error shown as Critical. The final return
// covers a value outside the enumeration.
QMessageBox::Icon toQt(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Information:
        return QMessageBox::Information;
    case DialogIcon::Warning:
        return QMessageBox::Warning;
    case DialogIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

bool QtDialogs::ask(const QString& title, const QString& text, DialogIcon icon)
{
    // Yes and No only, with No as the default, so Enter alone does not confirm. Any way of closing
    // other than Yes returns false.
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::tell(const QString& title, const QString& text, DialogIcon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

namespace {

// Files are taken relative to the working directory, where the tool keeps all
// of its own files, so the dialogs start there. The dialog opens wide enough
// that the list's name, size, type and date columns are not cut.
QString chooseFile(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title, const QString& filter)
{
    QFileDialog dialog(parent, title, QDir::currentPath(), filter);
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving also allows a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::Detail);
    // expandedTo keeps the larger of each dimension: a size hint of 700×600 becomes 860×600.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(860, 520)));
    // The name column takes the spare width and the others fit their contents. If no QTreeView is
    // found, the header setup is skipped.
    if (auto* list = dialog.findChild<QTreeView*>()) {
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < list->header()->count(); ++column)
            list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // Cancel or an empty selection returns an empty string, which callers such as
    // TrafficMonitor::save take as nothing chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtDialogs::openFileName(const QString& title, const QString& filter)
{
    return chooseFile(m_parent, QFileDialog::AcceptOpen, title, filter);
}

QString QtDialogs::saveFileName(const QString& title, const QString& filter)
{
    return chooseFile(m_parent, QFileDialog::AcceptSave, title, filter);
}

QString QtDialogs::folderName(const QString& title)
{
    // Starts in the same folder with the same minimum size as chooseFile, but shows and returns
    // directories only.
    QFileDialog dialog(m_parent, title, QDir::currentPath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.resize(dialog.sizeHint().expandedTo(QSize(860, 520)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool QtDialogs::openFile(const QString& path)
{
    // A relative path is resolved against the working directory and handed to the desktop's
    // default application. The result tells whether it could be opened.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(path)));
}

} // namespace kve
