// SPDX-License-Identifier: MIT
#pragma once

// Texts kept in registers: two Windows-1251 characters per register.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace kve {

// The characters of the registers in address order, high byte first, up to the
// first zero character.
QString DecodeRegisterText(std::span<const uint16_t> words);
// The text in Windows-1251, filled up with blanks or cut to two characters per
// register, first character in the high byte.
void EncodeRegisterText(const QString& text, std::span<uint16_t> words);

// The accuracy class: each register gives its LOW byte first; the text ends at
// the first zero byte of its four characters.
QString DecodeAccuracyClass(const std::array<uint16_t, 2>& words);

// The Metran text as shown: the first 16 of the 32 characters.
QString DecodeMetranText(const std::array<uint16_t, 16>& mdat);

} // namespace kve
