// SPDX-License-Identifier: MIT
#pragma once

// The tool keeps its files (dev.dat, the profile, the logs) in the working
// folder, so a test that runs the tool gives it a folder of its own: for the
// guard's life the process works in it, and the folder before is put back
// when the guard goes, whatever way the test leaves. Made without a folder,
// the guard makes a fresh temporary one and removes it after the old working
// folder is back.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace kve::test {

class WorkingFolder
{
public:
    WorkingFolder() : m_old(QDir::currentPath()), m_temporary(std::in_place)
    {
        if (m_temporary->isValid())
            enter(m_temporary->path());
    }
    explicit WorkingFolder(const QString& folder) : m_old(QDir::currentPath()) { enter(folder); }
    ~WorkingFolder() { QDir::setCurrent(m_old); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    // Whether the folder exists and is the working folder now.
    bool isValid() const { return m_entered; }
    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    void enter(const QString& folder)
    {
        m_path = QDir(folder).absolutePath();
        m_entered = QDir::setCurrent(m_path);
    }

    QString m_old;
    // Removed after the destructor's body has put the old folder back.
    std::optional<QTemporaryDir> m_temporary;
    QString m_path;
    bool m_entered = false;
};

} // namespace kve::test
