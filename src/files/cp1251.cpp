// SPDX-License-Identifier: MIT
#include "files/cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace kve {
namespace {

// U+FFFD is never stored in kReverse, so decoding byte 0x98 and encoding the result gives "?", not
// 0x98.
constexpr char16_t kUnassigned = 0xFFFD;

// Upper half of Windows-1251, bytes 0x80 to 0xFF. 0x98 has no character.
constexpr std::array<char16_t, 128> kUpperHalf = {
    // 0x80
    0x0402,
    0x0403,
    0x201A,
    0x0453,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x20AC,
    0x2030,
    0x0409,
    0x2039,
    0x040A,
    0x040C,
    0x040B,
    0x040F,
    // 0x90
    0x0452,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    kUnassigned,
    0x2122,
    0x0459,
    0x203A,
    0x045A,
    0x045C,
    0x045B,
    0x045F,
    // 0xA0
    0x00A0,
    0x040E,
    0x045E,
    0x0408,
    0x00A4,
    0x0490,
    0x00A6,
    0x00A7,
    0x0401,
    0x00A9,
    0x0404,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x0407,
    // 0xB0
    0x00B0,
    0x00B1,
    0x0406,
    0x0456,
    0x0491,
    0x00B5,
    0x00B6,
    0x00B7,
    0x0451,
    0x2116,
    0x0454,
    0x00BB,
    0x0458,
    0x0405,
    0x0455,
    0x0457,
    // 0xC0 to 0xFF: А to я in alphabetical order
    0x0410,
    0x0411,
    0x0412,
    0x0413,
    0x0414,
    0x0415,
    0x0416,
    0x0417,
    0x0418,
    0x0419,
    0x041A,
    0x041B,
    0x041C,
    0x041D,
    0x041E,
    0x041F,
    0x0420,
    0x0421,
    0x0422,
    0x0423,
    0x0424,
    0x0425,
    0x0426,
    0x0427,
    0x0428,
    0x0429,
    0x042A,
    0x042B,
    0x042C,
    0x042D,
    0x042E,
    0x042F,
    0x0430,
    0x0431,
    0x0432,
    0x0433,
    0x0434,
    0x0435,
    0x0436,
    0x0437,
    0x0438,
    0x0439,
    0x043A,
    0x043B,
    0x043C,
    0x043D,
    0x043E,
    0x043F,
    0x0440,
    0x0441,
    0x0442,
    0x0443,
    0x0444,
    0x0445,
    0x0446,
    0x0447,
    0x0448,
    0x0449,
    0x044A,
    0x044B,
    0x044C,
    0x044D,
    0x044E,
    0x044F,
};

using ReversePair = std::pair<char16_t, uint8_t>;

// (character, byte) pairs of the upper half sorted by character, for encoding.
constexpr std::array<ReversePair, 127> makeReverse()
{
    // The 128 bytes minus the one unassigned byte leave exactly 127 pairs, so n ends at the
    // array's size.
    std::array<ReversePair, 127> pairs{};
    size_t n = 0;
    for (size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] != kUnassigned)
            pairs[n++] = {kUpperHalf[i], static_cast<uint8_t>(0x80 + i)};
    }
    // Pairs are sorted by character first, so lower_bound can binary-search them. The sort runs at
    // compile time because kReverse is constexpr.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

constexpr std::array<ReversePair, 127> kReverse = makeReverse();

} // namespace

QByteArray toCp1251(QStringView text)
{
    QByteArray out;
    // Each UTF-16 unit yields at most one byte, and a surrogate pair yields one, so text.size() is
    // an upper bound.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Below 0x80 the code page matches ASCII, including control characters and zero, so the
        // unit is passed through as its byte.
        if (c < 0x80) {
            out.append(static_cast<char>(c));
            continue;
        }
        // A character outside the basic plane is one "?", not two.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        // The pair {c, 0} sorts before any real pair for c, so lower_bound lands on it when it
        // exists. For example, U+0410 is found with byte 0xC0, while U+00E9 is not found and
        // becomes "?".
        const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), ReversePair{c, 0});
        out.append(it != kReverse.end() && it->first == c ? static_cast<char>(it->second) : '?');
    }
    return out;
}

QString fromCp1251(QByteArrayView bytes)
{
    // Every byte becomes exactly one UTF-16 unit, so the size is known in advance. Leaving the
    // string uninitialized is fine because the loop writes every position.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        // For b ≥ 0x80, b − 0x80 is in 0..127, within kUpperHalf.
        dst[i] = QChar(b < 0x80 ? char16_t(b) : kUpperHalf[b - 0x80]);
    }
    return out;
}

} // namespace kve
