#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace kve {

// Outcome of a write to a settings file. A failed write leaves the file on
// disk exactly as it was and carries the text shown to the user.
struct FileResult
{
    bool ok = true;
    QString message; // "Unable to write to <file name>" when !ok

    explicit operator bool() const { return ok; }
    static FileResult failure(const QString& fileName);
};

// A settings file in the form every file of the tool shares: Windows-1251
// bytes, CR LF line ends, "[SECTION]" headers and "key=value" lines. Section
// and key names match without regard to letter case, Cyrillic included.
//
// The object holds the file's bytes in memory, read once when it is made.
// Every write goes to disk at once, replacing the file atomically, unless a
// batch is open: then the writes of one operation (one load, one save) are
// committed together by endBatch(), and the bytes on disk afterwards are the
// same as key-by-key writes would have left. A crash in between leaves the old
// file whole.
class SettingsFile
{
public:
    explicit SettingsFile(QString path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const QString& path() const { return m_path; }
    // Whether the file existed when the object was made (or has been written since).
    bool exists() const;

    // Value without its leading and trailing blanks, at most 2047 characters;
    // a missing key gives the default without trailing blanks.
    QString readString(QStringView section, QStringView key, QStringView defaultValue) const;
    // Signed decimal, or hexadecimal after "0x"/"0X"; any other text gives the default.
    int32_t readInteger(QStringView section, QStringView key, int32_t defaultValue) const;

    // Replaces an existing key's value in place, appends a new key at the end of
    // its section and a new section at the end of the file.
    FileResult writeString(QStringView section, QStringView key, QStringView value);
    FileResult writeInteger(QStringView section, QStringView key, int32_t value); // decimal

    // Groups the writes that follow into one atomic commit. Nested calls count.
    void beginBatch();
    // Commits when the outermost batch ends; reports the first failure of the batch.
    FileResult endBatch();

    // The file's current bytes as they are (or would be) on disk.
    QByteArray bytes() const;

private:
    struct Impl;
    QString m_path;
    std::unique_ptr<Impl> m_impl;
};

// Opens a batch for the lifetime of the object; call commit() to learn the outcome.
class SettingsBatch
{
public:
    explicit SettingsBatch(SettingsFile& file) : m_file(file) { m_file.beginBatch(); }
    ~SettingsBatch()
    {
        if (!m_done)
            m_file.endBatch();
    }
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;
    FileResult commit()
    {
        m_done = true;
        return m_file.endBatch();
    }

private:
    SettingsFile& m_file;
    bool m_done = false;
};

} // namespace kve
