#include "app/qt_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace kve {
namespace {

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
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::tell(const QString& title, const QString& text, DialogIcon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

// Files are taken relative to the working directory, where the tool keeps all
// of its own files, so the dialogs start there.
QString QtDialogs::openFileName(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(m_parent, title, QDir::currentPath(), filter);
}

QString QtDialogs::saveFileName(const QString& title, const QString& filter)
{
    return QFileDialog::getSaveFileName(m_parent, title, QDir::currentPath(), filter);
}

} // namespace kve
