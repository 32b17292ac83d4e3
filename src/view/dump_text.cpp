// SPDX-License-Identifier: MIT
#include "view/dump_text.h"

#include "files/cp1251.h"

#include <QCoreApplication>
#include <QString>
#include <QStringDecoder>

#include <sstream>

namespace kve {

// Turns a read dump into settings-file text and parses such text back into a SavedDump. DumpText
// writes the [DUMP] header, skipping empty header values and adding the serial only when
// DumpSerial finds one, then each section's lines in their stored order. DumpFileBytes converts
// that text to Windows-1251 and turns each LF into CR LF. ParseDump tries UTF-8 first and falls
// back to Windows-1251 on any decoding error, then refuses a section or key given twice (compared
// in lower case) and any text whose [DUMP] format is missing or differs from kDumpFormat.
std::string DumpText(const DeviceDump& dump, std::string (*escape)(std::string_view))
{
    // Only values are escaped; keys and section names are written as they are.
    const auto shown = [escape](const std::string& value) { return escape ? escape(value) : value; };
    std::string text = "[DUMP]\nformat=" + std::string(kDumpFormat) + "\n";
    const std::pair<const char*, std::string> header[] = {
        {"date", dump.date}, {"time", dump.time}, {"port", dump.port}, {"version", KVE_TOOL_VERSION}};
    for (const auto& [key, value] : header)
        if (!value.empty())
            text += std::string(key) + '=' + value + '\n';
    if (const auto serial = DumpSerial(dump))
        text += "serial=" + FormatUnsigned(*serial) + '\n';
    for (const DumpSection& section : dump.sections) {
        text += '[' + section.name + "]\n";
        for (const auto& [key, value] : section.lines)
            text += key + '=' + shown(value) + '\n';
    }
    return text;
}

QByteArray DumpFileBytes(const DeviceDump& dump)
{
    QByteArray bytes = toCp1251(QString::fromStdString(DumpText(dump)));
    // Every LF, the trailing one included, becomes CR LF; ParseDump strips the CR again when it
    // reads the file back.
    bytes.replace("\n", "\r\n");
    return bytes;
}

const std::string* SavedDump::value(const std::string& section, const std::string& key) const
{
    const auto s = sections.find(section);
    if (s == sections.end())
        return nullptr;
    const auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
}

Gathered<SavedDump> ParseDump(const QByteArray& bytes)
{
    // Standard output is UTF-8, a file from -o is Windows-1251: a text that is
    // not valid UTF-8 is the latter.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder runs over the whole buffer, so one invalid byte anywhere makes the entire text
    // be read as Windows-1251.
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = fromCp1251(bytes);
    SavedDump dump;
    std::string section;
    // Where each section and key was first seen, by its name in lower case:
    // settings files match names without regard to case.
    const auto lower = [](const std::string& name) { return QString::fromStdString(name).toLower().toStdString(); };
    std::map<std::string, size_t> sectionLines;
    std::map<std::string, std::map<std::string, size_t>> keyLines;
    std::istringstream in(text.toStdString());
    std::string line;
    for (size_t number = 1; std::getline(in, line); ++number) {
        // Drops the CR of a CR LF line so that neither a section name nor a value ends in it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A header needs at least one character between the brackets; "[]" has no '=' either, so
        // it is skipped as a line of nothing.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            if (const auto [first, fresh] = sectionLines.emplace(lower(section), number); !fresh)
                return Gathered<SavedDump>::failure(
                    QCoreApplication::translate("kve::DumpText",
                                                "Раздел [%1] встречается в файле дважды (строки %2 и %3).")
                        .arg(QString::fromStdString(section))
                        .arg(first->second)
                        .arg(number));
            // Creates the section even when no key follows, so an empty section still appears in
            // the result.
            dump.sections[section];
        } else if (const size_t eq = line.find('='); eq != std::string::npos && !section.empty()) {
            const std::string key = line.substr(0, eq);
            // Keys are tracked per lower-case section name, so [A] and [a] cannot hide a repeated
            // key between them.
            if (const auto [first, fresh] = keyLines[lower(section)].emplace(lower(key), number); !fresh)
                return Gathered<SavedDump>::failure(
                    QCoreApplication::translate("kve::DumpText",
                                                "В разделе [%1] ключ %2 задан дважды (строки %3 и %4).")
                        .arg(QString::fromStdString(section), QString::fromStdString(key))
                        .arg(first->second)
                        .arg(number));
            // The value is kept untrimmed, under the key's own spelling.
            dump.sections[section].emplace(key, line.substr(eq + 1));
        }
    }
    // This lookup is exact: a header spelled [dump] or Format passes the duplicate checks but is
    // not found here.
    const std::string* format = dump.value("DUMP", "format");
    if (!format)
        return Gathered<SavedDump>::failure(QCoreApplication::translate(
            "kve::DumpText", "Это не сохранённая конфигурация прибора: нет раздела [DUMP] с ключом format."));
    if (*format != kDumpFormat)
        return Gathered<SavedDump>::failure(
            QCoreApplication::translate("kve::DumpText",
                                        "Конфигурация сохранена в формате %1, а эта версия читает только формат %2.")
                .arg(QString::fromStdString(*format), QLatin1String(kDumpFormat)));
    return {std::move(dump), {}};
}

} // namespace kve
