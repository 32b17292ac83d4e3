// SPDX-License-Identifier: MIT
#include "device/register_text.h"

#include "files/cp1251.h"

namespace kve {

namespace {

// Cuts at the first zero byte, if there is one, and decodes only what comes before it from
// Windows-1251. Without a zero byte the whole array is decoded.
QString upToZero(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return fromCp1251(zero < 0 ? bytes : bytes.left(zero));
}

} // namespace

QString DecodeRegisterText(std::span<const uint16_t> words)
{
    QByteArray bytes;
    // Each register gives two bytes, high byte first. For example, the word 0x4142 adds 0x41 and
    // then 0x42.
    bytes.reserve(static_cast<qsizetype>(words.size() * 2));
    for (uint16_t word : words) {
        bytes.append(static_cast<char>(word >> 8));
        bytes.append(static_cast<char>(word & 0xFF));
    }
    return upToZero(bytes);
}

void EncodeRegisterText(const QString& text, std::span<uint16_t> words)
{
    QByteArray bytes = toCp1251(text);
    const auto size = static_cast<qsizetype>(words.size() * 2);
    // Shorter text is padded with blanks to fill every register. Longer text is cut: only the
    // first 2 × words.size() bytes are read.
    if (bytes.size() < size)
        bytes.append(size - bytes.size(), ' ');
    for (size_t i = 0; i < words.size(); ++i) {
        const auto high = static_cast<uint8_t>(bytes[static_cast<qsizetype>(2 * i)]);
        const auto low = static_cast<uint8_t>(bytes[static_cast<qsizetype>(2 * i + 1)]);
        words[i] = static_cast<uint16_t>(high << 8 | low);
    }
}

QString DecodeAccuracyClass(const std::array<uint16_t, 2>& words)
{
    QByteArray bytes;
    for (uint16_t word : words) {
        // The byte order here is the reverse of DecodeRegisterText, with the low byte first.
        bytes.append(static_cast<char>(word & 0xFF));
        bytes.append(static_cast<char>(word >> 8));
    }
    return upToZero(bytes);
}

QString DecodeMetranText(const std::array<uint16_t, 16>& mdat)
{
    // Only registers 0..7 are decoded, which gives 16 characters. Words 8..15 are ignored.
    return DecodeRegisterText(std::span<const uint16_t>(mdat.data(), 8));
}

} // namespace kve
