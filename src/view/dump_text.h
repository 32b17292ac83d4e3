// SPDX-License-Identifier: MIT
#pragma once

// The text of a dump as a whole: the [DUMP] header and a section per group,
// written for a terminal or a file and read back from either.

#include "view/dump_groups.h"
#include "view/gathered.h"

#include <QByteArray>

#include <map>
#include <string>
#include <string_view>

namespace kve {

// The [DUMP] section's format key. A saved dump of another format is refused:
// its keys may mean something else. The header's other keys (date, time,
// port, version, serial) came later and are optional: they say where the
// file came from and change nothing in how it is read.
inline constexpr const char* kDumpFormat = "1";

// The settings-file text (UTF-8, LF): the [DUMP] header (format, date, time,
// port, tool version, serial number), then a section per group. `escape`,
// when given, is applied to every value (for a terminal: a device's texts may
// hold control characters).
std::string DumpText(const DeviceDump& dump, std::string (*escape)(std::string_view) = nullptr);
// The same as a file holds it, like every settings file of the tool:
// Windows-1251 with CR LF.
QByteArray DumpFileBytes(const DeviceDump& dump);

// A dump read back from its text. Sections and keys keep their spelling.
struct SavedDump
{
    std::map<std::string, std::map<std::string, std::string>> sections;

    const std::string* value(const std::string& section, const std::string& key) const;
};

// The text of a dump file: Windows-1251 as `kvectl dump -o` writes it, or
// UTF-8 as its standard output is. A text without the format key, or with
// another format, is refused with the reason; so is a section or a key given
// twice (names compared without regard to case, as in every settings file),
// which would leave it to chance which value is written.
Gathered<SavedDump> ParseDump(const QByteArray& bytes);

} // namespace kve
