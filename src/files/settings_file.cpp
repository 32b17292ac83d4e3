// SPDX-License-Identifier: MIT
#include "files/settings_file.h"

#include "files/cp1251.h"
#include "files/whole_file.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace kve {
namespace {

// Values are read up to this many characters, as the tool always did.
constexpr qsizetype kMaxValueLength = 2047;

QByteArray crLf()
{
    return QByteArrayLiteral("\r\n");
}

constexpr QByteArrayView kUtf8Bom = "\xEF\xBB\xBF";

bool isBlank(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isBlank(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.sliced(begin, end - begin);
}

QStringView trimmedRight(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text[end - 1].unicode()))
        --end;
    return text.first(end);
}

QString foldName(QByteArrayView bytes)
{
    return fromCp1251(trimmed(bytes)).toCaseFolded();
}

// A caller's name is matched the way it will stand in the file, so a name the
// code page cannot hold finds the line it was written as instead of adding a
// new one on every write.
QString foldName(QStringView name)
{
    return foldName(QByteArrayView(toCp1251(name)));
}

std::optional<int32_t> parseInteger(QStringView text)
{
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        uint64_t value = 0;
        for (const QChar qc : text.sliced(2)) {
            const char16_t c = qc.unicode();
            uint64_t digit = 0;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else
                return std::nullopt;
            value = value * 16 + digit;
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // Eight hex digits carry the 32 bits as they are: 0xFFFFFFFF is -1.
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > int64_t(1) << 31)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace

FileResult FileResult::failure(const QString& fileName)
{
    return FileResult{false, QStringLiteral("Unable to write to %1").arg(fileName), {}};
}

// The file is kept as its lines, each with its own line end, so that a write
// changes only the line it replaces or inserts and every other byte stays.
struct SettingsFile::Impl
{
    enum class Kind
    {
        Other,
        Section,
        Key
    };
    struct Line
    {
        QByteArray text; // without its line end
        QByteArray end;  // "\r\n", "\n", or empty for a last line without one
        Kind kind = Kind::Other;
        QString name;          // case-folded section or key name
        qsizetype equals = -1; // position of "=" in a key line
    };
    using Lines = std::vector<Line>;

    Lines lines;
    bool existed = false;
    // The path exists but could not be read as a file: writing would throw its
    // content away, so every write is refused.
    bool unreadable = false;

    int batchDepth = 0;
    Lines batchStart;
    FileResult batchFailure;
    bool dirty = false; // memory differs from what was last written

    static Line makeLine(QByteArray text, QByteArray end, bool firstLine);
    void parse(const QByteArray& bytes);
    std::optional<size_t> findSection(const QString& folded) const;
    size_t sectionEnd(size_t header) const;
    std::optional<size_t> findKey(std::optional<size_t> section, const QString& folded) const;
    void terminateLine(size_t index);
    QByteArray join() const;
    bool save(const QString& path);
};

SettingsFile::Impl::Line SettingsFile::Impl::makeLine(QByteArray text, QByteArray end, bool firstLine)
{
    Line line{std::move(text), std::move(end), Kind::Other, {}, -1};
    QByteArrayView content(line.text);
    if (firstLine && content.startsWith(kUtf8Bom))
        content = content.sliced(kUtf8Bom.size());
    const QByteArrayView body = trimmed(content);
    if (body.startsWith('[')) {
        const qsizetype close = body.indexOf(']');
        line.kind = Kind::Section;
        line.name = foldName(close < 0 ? body.sliced(1) : body.sliced(1, close - 1));
    } else if (const qsizetype eq = line.text.indexOf('='); eq >= 0) {
        line.kind = Kind::Key;
        line.equals = eq;
        const qsizetype skipped = line.text.size() - content.size();
        line.name = foldName(QByteArrayView(line.text).sliced(skipped, eq - skipped));
    }
    return line;
}

void SettingsFile::Impl::parse(const QByteArray& bytes)
{
    lines.clear();
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', pos);
        QByteArray text, end;
        if (lf < 0) {
            text = bytes.sliced(pos);
            pos = bytes.size();
        } else {
            const bool cr = lf > pos && bytes[lf - 1] == '\r';
            text = bytes.sliced(pos, lf - pos - (cr ? 1 : 0));
            end = cr ? crLf() : QByteArray("\n");
            pos = lf + 1;
        }
        lines.push_back(makeLine(std::move(text), std::move(end), lines.empty()));
    }
}

// The first section of a name wins, as does the first key of a name in it.
std::optional<size_t> SettingsFile::Impl::findSection(const QString& folded) const
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Kind::Section && lines[i].name == folded)
            return i;
    }
    return std::nullopt;
}

size_t SettingsFile::Impl::sectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != Kind::Section)
        ++i;
    return i;
}

std::optional<size_t> SettingsFile::Impl::findKey(std::optional<size_t> section, const QString& folded) const
{
    if (!section)
        return std::nullopt;
    const size_t end = sectionEnd(*section);
    for (size_t i = *section + 1; i < end; ++i) {
        if (lines[i].kind == Kind::Key && lines[i].name == folded)
            return i;
    }
    return std::nullopt;
}

// A line that will have another after it needs a line end of its own,
// otherwise the next line would be glued onto it.
void SettingsFile::Impl::terminateLine(size_t index)
{
    if (index < lines.size() && lines[index].end.isEmpty())
        lines[index].end = crLf();
}

QByteArray SettingsFile::Impl::join() const
{
    qsizetype size = 0;
    for (const Line& line : lines)
        size += line.text.size() + line.end.size();
    QByteArray out;
    out.reserve(size);
    for (const Line& line : lines) {
        out.append(line.text);
        out.append(line.end);
    }
    return out;
}

bool SettingsFile::Impl::save(const QString& path)
{
    if (!SaveWholeFile(path, join()))
        return false;
    existed = true;
    return true;
}

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)), m_impl(std::make_unique<Impl>())
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return;
    QFile file(m_path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        m_impl->unreadable = true;
        return;
    }
    m_impl->parse(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        m_impl->lines.clear();
        m_impl->unreadable = true;
        return;
    }
    m_impl->existed = true;
}

SettingsFile::~SettingsFile()
{
    // A batch left open still reaches the disk; the outcome has nobody to go to.
    if (m_impl->batchDepth > 0) {
        m_impl->batchDepth = 1;
        endBatch();
    }
}

bool SettingsFile::exists() const
{
    return m_impl->existed;
}

QString SettingsFile::readString(QStringView section, QStringView key, QStringView defaultValue) const
{
    const auto index = m_impl->findKey(m_impl->findSection(foldName(section)), foldName(key));
    if (!index)
        return trimmedRight(trimmedRight(defaultValue).left(kMaxValueLength)).toString();
    const Impl::Line& line = m_impl->lines[*index];
    // Cut, then trimmed once more: a value never ends in a blank.
    const QByteArrayView value = trimmed(QByteArrayView(line.text).sliced(line.equals + 1));
    return fromCp1251(trimmed(value.first(std::min(value.size(), kMaxValueLength))));
}

int32_t SettingsFile::readInteger(QStringView section, QStringView key, int32_t defaultValue) const
{
    return parseInteger(readString(section, key, u"")).value_or(defaultValue);
}

FileResult SettingsFile::writeString(QStringView section, QStringView key, QStringView value)
{
    Impl& d = *m_impl;
    if (d.unreadable) {
        const FileResult failure = FileResult::failure(m_path);
        if (d.batchDepth > 0 && d.batchFailure.ok)
            d.batchFailure = failure;
        return failure;
    }

    // A line break in a value (a text read from the device, say) would split
    // the line and could pass for other keys; it is written as a blank.
    QByteArray valueBytes = toCp1251(value);
    valueBytes.replace('\r', ' ').replace('\n', ' ');

    Impl::Lines before;
    if (d.batchDepth == 0)
        before = d.lines;

    const auto sectionIndex = d.findSection(foldName(section));
    const auto keyIndex = d.findKey(sectionIndex, foldName(key));
    bool changed = true;
    if (keyIndex) {
        Impl::Line& line = d.lines[*keyIndex];
        QByteArray text = trimmed(QByteArrayView(line.text).first(line.equals)).toByteArray() + '=' + valueBytes;
        changed = text != line.text;
        if (changed)
            line = Impl::makeLine(std::move(text), line.end, false);
    } else {
        const QByteArray keyLine = toCp1251(key) + '=' + valueBytes;
        if (sectionIndex) {
            // After the section's last key: blank lines and comments that close
            // the section stay where they are, below the new key.
            size_t at = *sectionIndex + 1;
            for (size_t i = at; i < d.sectionEnd(*sectionIndex); ++i) {
                if (d.lines[i].kind == Impl::Kind::Key)
                    at = i + 1;
            }
            d.terminateLine(at - 1);
            d.lines.insert(d.lines.begin() + std::ptrdiff_t(at), Impl::makeLine(keyLine, crLf(), false));
        } else {
            if (!d.lines.empty())
                d.terminateLine(d.lines.size() - 1);
            const bool first = d.lines.empty();
            d.lines.push_back(Impl::makeLine('[' + toCp1251(section) + ']', crLf(), first));
            d.lines.push_back(Impl::makeLine(keyLine, crLf(), false));
        }
    }
    if (!changed)
        return {};
    d.dirty = true;
    if (d.batchDepth > 0)
        return {};

    if (d.save(m_path)) {
        d.dirty = false;
        return {};
    }
    d.lines = std::move(before);
    d.dirty = false;
    return FileResult::failure(m_path);
}

FileResult SettingsFile::writeInteger(QStringView section, QStringView key, int32_t value)
{
    std::array<char, 16> digits{};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    (void)ec; // 16 characters always hold an int32
    return writeString(section, key, QString::fromLatin1(digits.data(), end - digits.data()));
}

void SettingsFile::beginBatch()
{
    Impl& d = *m_impl;
    if (d.batchDepth++ == 0) {
        d.batchStart = d.lines;
        d.batchFailure = {};
    }
}

FileResult SettingsFile::endBatch()
{
    Impl& d = *m_impl;
    if (d.batchDepth == 0 || --d.batchDepth > 0)
        return {};

    FileResult result = d.batchFailure;
    if (result.ok && d.dirty && !d.save(m_path))
        result = FileResult::failure(m_path);
    // A failed batch leaves nothing of itself in memory either, so what is
    // held always matches the disk.
    if (!result.ok)
        d.lines = std::move(d.batchStart);
    d.batchStart.clear();
    d.dirty = false;
    return result;
}

QByteArray SettingsFile::bytes() const
{
    return m_impl->join();
}

} // namespace kve
