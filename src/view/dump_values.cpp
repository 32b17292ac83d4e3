// SPDX-License-Identifier: MIT
#include "view/dump_values.h"

#include "files/cp1251.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kve {

// Writes device texts into a dump and reads a saved section's values back for a restore.
// SectionWriter::text makes each value one line, while unsignedText and floatValue do the parsing
// that SectionReader's private readers share. Each reader first looks its key up through find,
// which notes the key as used in SavedKeys, and returns an empty string on success or a message
// naming the key. A reader sets its output only when the text was accepted, except that list may
// leave earlier entries written when a later key fails.
void SectionWriter::text(const std::string& key, const QString& value)
{
    std::string utf8 = value.toStdString();
    for (char& c : utf8)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    // For an empty or all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole string is erased.
    utf8.erase(utf8.find_last_not_of(' ') + 1);
    add(key, std::move(utf8));
}

std::optional<uint64_t> unsignedText(const std::string& text, uint64_t max)
{
    int base = 10;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // "0x" alone has size 2 and stays decimal, so from_chars stops at the 'x' and the text is
    // refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        first += 2;
    }
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, base);
    // No sign is taken, since from_chars for an unsigned type accepts neither '-' nor '+'; a value
    // beyond uint64_t fails as out of range. Example: "0x1F" with max 0xFFFF gives 31.
    if (text.empty() || first == last || ec != std::errc() || end != last || value > max)
        return std::nullopt;
    return value;
}

// A float of a saved dump, as it will be sent: the dump writes the shortest
// text of the float widened to double, and reading it as a double and
// narrowing gives the float back. A value that is not finite, or that
// narrowing would turn into an infinity, is refused: the device would take
// it, and measure nothing but its float error from then on.
std::string floatValue(const std::string& key, const std::string& text, float& value)
{
    double v = 0;
    // from_chars for double takes neither a leading '+' nor "0x"; "inf" and "nan" do parse and are
    // refused by the next check.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return key + ": \"" + text + "\" не число";
    if (!std::isfinite(v))
        return key + ": \"" + text + "\" не конечное число; такое значение в прибор не записывается";
    // Example: 1e39 is finite as a double but above float's maximum of about 3.4e38, so it is
    // refused instead of narrowed to infinity.
    if (std::fabs(v) > std::numeric_limits<float>::max())
        return key + ": \"" + text + "\" больше по модулю, чем вмещает число прибора (3.4e38)";
    value = static_cast<float>(v);
    return {};
}

const std::string* SectionReader::find(const std::string& key, std::string& error) const
{
    const std::string* found = m_section.find(key);
    if (!found)
        error = key + ": нет значения";
    return found;
}

std::string SectionReader::number(const std::string& key, uint64_t max, uint64_t& value) const
{
    std::string error;
    const std::string* text = find(key, error);
    if (!text)
        return error;
    const auto parsed = unsignedText(*text, max);
    // The message shows max cut to 32 bits; the limits passed in this class, 0xFFFF and
    // 0xFFFFFFFF, fit in it.
    if (!parsed)
        return key + ": \"" + *text + "\" не число от 0 до " + FormatUnsigned(uint32_t(max));
    value = *parsed;
    return {};
}

std::string SectionReader::signedNumber(const std::string& key, int32_t& value) const
{
    std::string error;
    const std::string* text = find(key, error);
    if (!text)
        return error;
    int32_t v = 0;
    // Decimal only, with an optional '-'; a text beyond the int32_t range fails as out of range.
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    if (text->empty() || ec != std::errc() || end != text->data() + text->size())
        return key + ": \"" + *text + "\" не целое число";
    value = v;
    return {};
}

std::string SectionReader::real(const std::string& key, float& value) const
{
    std::string error;
    const std::string* text = find(key, error);
    return text ? floatValue(key, *text, value) : error;
}

std::string SectionReader::text(const std::string& key, std::span<uint16_t> words) const
{
    std::string error;
    const std::string* text = find(key, error);
    if (!text)
        return error;
    const QString decoded = QString::fromStdString(*text);
    // A character the encoding lacks does not come back the same through Windows-1251, so the
    // round trip differs from the decoded text.
    const QByteArray bytes = toCp1251(decoded);
    if (fromCp1251(bytes) != decoded)
        return key + ": в тексте есть знаки, которых нет в кодировке прибора (Windows-1251)";
    // Two bytes per register: 8 words hold at most 16 Windows-1251 characters.
    if (bytes.size() > qsizetype(2 * words.size()))
        return key + ": текст длиннее " + FormatUnsigned(unsigned(2 * words.size())) + " знаков";
    EncodeRegisterText(decoded, words);
    return {};
}

std::string SectionReader::list(const std::string& key, unsigned firstSuffix, std::span<uint16_t> values) const
{
    for (size_t i = 0; i < values.size(); ++i) {
        uint64_t v = 0;
        // Keys are the name plus a running suffix: with key "w" and firstSuffix 100, three values
        // read w100, w101 and w102, each 0 to 0xFFFF.
        if (std::string error = number(key + FormatUnsigned(unsigned(firstSuffix + i)), 0xFFFF, v); !error.empty())
            return error;
        values[i] = uint16_t(v);
    }
    return {};
}

} // namespace kve
