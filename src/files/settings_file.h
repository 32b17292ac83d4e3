// SPDX-License-Identifier: MIT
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
    QString reason;  // the system's word on why, where one was given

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
//
// Details every caller may rely on:
// - Layout: a new key goes right after the last key line of its section, so
//   blank lines and comments that close the section stay below it; a new
//   section goes at the end of the file, with no blank line before it. New
//   lines end in CR LF; every untouched line keeps its bytes and its own line
//   end (an LF-only line stays LF-only), and a last line without a line end
//   gets one only when a line is added after it.
// - Reading is liberal: LF-only files, a UTF-8 byte-order mark (skipped, kept
//   on disk), blanks around "=", lines without "=", NUL bytes. Of duplicate
//   sections the first is used, of duplicate keys in it the first.
// - A value that holds a line break is written with blanks in its place, so a
//   text can never forge other lines. Section and key names are the program's
//   own: they must not hold "=", "]" or line breaks.
// - Integers: the whole trimmed value must be the number, "12abc" gives the
//   default; hexadecimal takes up to 32 bits as they are (0xFFFFFFFF is -1)
//   and no sign; a decimal outside int32 gives the default.
// - A failed write (unwritable folder or file, full disk, a path that exists
//   but is no readable file) returns "Unable to write to <path as given>" and
//   is rolled back in memory too: bytes() always matches the disk. A failed
//   batch rolls back the whole batch.
// - A write, batched or not, that leaves the bytes as they are on disk does not
//   touch the disk, so loading a complete file does not need it writable.
// - exists() is true when the file existed at construction or has been
//   written since.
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
