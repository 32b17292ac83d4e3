// SPDX-License-Identifier: MIT
#include "cli/printable.h"

#include <algorithm>
#include <cstdint>

namespace kve::cli {

namespace {

// "\x1b", or "\u009b" for a C1 code.
std::string escaped(const char* prefix, uint8_t code)
{
    // The high nibble and then the low nibble give two lower-case hex digits: 0x1B becomes "1b"
    // after the prefix.
    static const char kDigits[] = "0123456789abcdef";
    return std::string(prefix) + kDigits[code >> 4] + kDigits[code & 0xF];
}

// Length of the UTF-8 sequence at text[at], or 0 when it is not one.
size_t sequenceLength(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(at);
    // Lead bytes C2..DF start 2-byte sequences, E0..EF 3-byte, F0..F4 4-byte; C0, C1, the
    // continuation bytes 80..BF and F5..FF give 0.
    const size_t length = lead < 0x80                             ? 1
                          : (lead & 0xE0) == 0xC0 && lead >= 0xC2 ? 2
                          : (lead & 0xF0) == 0xE0                 ? 3
                          : (lead & 0xF8) == 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
    // A sequence cut short by the end of the text counts as no sequence, so only its lead byte is
    // escaped and the bytes after it are examined one at a time.
    if (length == 0 || at + length > text.size())
        return 0;
    // Every byte after the lead must have the form 10xxxxxx.
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

std::string PrintableLines(std::string_view text)
{
    std::string out;
    // The condition is <= so that the text after the last '\n' is still handled: "a\n" yields "a",
    // then "\n", then an empty piece. Empty text runs once and gives "".
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        out += Printable(text.substr(at, end - at));
        // Only a '\n' that was found in the text is written back, so the output never gains a
        // trailing break.
        if (end < text.size())
            out += '\n';
        at = end + 1;
    }
    return out;
}

std::string Printable(std::string_view text)
{
    std::string out;
    // This is only a starting size; escapes make the output longer than the input.
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const uint8_t lead = uint8_t(text[at]);
        const size_t length = sequenceLength(text, at);
        // A tab becomes "\x09" and a stray 0xFF becomes "\xff". Only one byte is used, so a broken
        // sequence costs only its lead byte.
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            out += escaped("\\x", lead);
            ++at;
        } else if (length == 2 && lead == 0xC2 && uint8_t(text[at + 1]) < 0xA0) {
            // U+0080..U+009F: some terminals take these as CSI, OSC and the like.
            out += escaped("\\u00", uint8_t(text[at + 1]));
            at += 2;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

} // namespace kve::cli
