// SPDX-License-Identifier: MIT
#include "link/device_entry.h"

#include <algorithm>
#include <cctype>

namespace kve {

namespace {

// Each char is cast to uint8_t before isspace, because a byte above 127 would otherwise reach it
// as a negative value.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(uint8_t(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(uint8_t(text.back())))
        text.remove_suffix(1);
    return text;
}

// Sizes are compared first so std::equal never reads past b. Case is folded byte by byte.
bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

} // namespace

// Worked example: "/dev/ttyS1 ; RS485;; x;y" gives path "/dev/ttyS1", rs485 true and unknownOption
// "x". The empty option is skipped, and "y" is dropped because only the first unknown option is
// kept.
DeviceEntry parseDeviceEntry(std::string_view entry)
{
    DeviceEntry parsed;
    size_t cut = entry.find(';');
    parsed.path = std::string(trimmed(entry.substr(0, cut)));
    while (cut != std::string_view::npos) {
        entry.remove_prefix(cut + 1);
        cut = entry.find(';');
        const std::string_view option = trimmed(entry.substr(0, cut));
        if (option.empty())
            continue;
        if (equalNoCase(option, "rs485"))
            parsed.rs485 = true;
        else if (parsed.unknownOption.empty())
            parsed.unknownOption = std::string(option);
    }
    return parsed;
}

} // namespace kve
