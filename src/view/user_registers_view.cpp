// SPDX-License-Identifier: MIT
#include "view/user_registers_view.h"

#include "view/numeric.h"

#include <QCoreApplication>

namespace kve {
namespace {

// Turns keys and cell texts of the user-register grid into characters and 16-bit values.
// TypeIntoUserRegister sends each typed character through latinKey, then lets through only hex
// digits, Enter and backspace. UserRegisterText and UserRegisterValue convert between a value and
// its four-character cell. ParseUserRegisterFields reads the eight cells in order and stops at the
// first one that holds no value.
constexpr char32_t kEnter = 13;
constexpr char32_t kBackspace = 8;

// The keys that carry A to F in the Latin layout, in the Russian one.
struct CyrillicKey
{
    char32_t upper;
    char32_t lower;
    char32_t latin;
};
constexpr CyrillicKey kCyrillicKeys[] = {
    {U'Ф', U'ф', U'A'}, {U'И', U'и', U'B'}, {U'С', U'с', U'C'},
    {U'В', U'в', U'D'}, {U'У', U'у', U'E'}, {U'А', U'а', U'F'},
};

// Cyrillic keys are checked first, so 'с' gives 'C' and Latin 'c' gives 'C' by its offset from
// 'a'; any other character comes back unchanged.
char32_t latinKey(char32_t typed)
{
    for (const CyrillicKey& key : kCyrillicKeys)
        if (typed == key.upper || typed == key.lower)
            return key.latin;
    if (typed >= U'a' && typed <= U'f')
        return typed - U'a' + U'A';
    return typed;
}

bool isHexDigit(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'F');
}

} // namespace

UserRegisterKey TypeIntoUserRegister(char32_t typed, qsizetype cellLength)
{
    const char32_t key = latinKey(typed);
    const bool editing = key == kEnter || key == kBackspace;
    // Any other key gives an empty result: no character, and the row stays unmarked.
    if (!isHexDigit(key) && !editing)
        return {};
    // A full cell drops the digit but still marks the row; Enter and backspace pass at any length,
    // so a full cell can still be edited.
    if (cellLength >= kUserRegisterDigits && !editing)
        return {std::nullopt, true};
    return {key, true};
}

QString UserRegisterText(uint16_t value)
{
    return QString::number(value, 16).toUpper().rightJustified(kUserRegisterDigits, QLatin1Char(' '));
}

std::optional<uint16_t> UserRegisterValue(const QString& text)
{
    // Blank or all-whitespace text gives 0 before any parsing, so an empty cell is never a
    // failure.
    if (text.trimmed().isEmpty())
        return 0;
    const Parsed<uint32_t> value = ParseFieldHex(text.toStdString(), 0xFFFF);
    if (value.failed)
        return std::nullopt;
    return static_cast<uint16_t>(value.value);
}

Gathered<std::array<uint16_t, kUserRegisterCount>>
ParseUserRegisterFields(const std::array<QString, kUserRegisterCount>& cells)
{
    using Result = Gathered<std::array<uint16_t, kUserRegisterCount>>;
    std::array<uint16_t, kUserRegisterCount> values{};
    for (size_t i = 0; i < kUserRegisterCount; ++i) {
        const std::optional<uint16_t> value = UserRegisterValue(cells[i]);
        // The message names the register at kFirstUserRegister + i, so the fourth cell (i = 3) is
        // reported as 0xFFFB.
        if (!value)
            return Result::failure(
                QCoreApplication::translate("kve::UserRegistersView",
                                            "Значение регистра 0x%1 не удается представить шестнадцатеричным "
                                            "числом от 0 до FFFF. Проверьте поле ввода.")
                    .arg(QString::number(kFirstUserRegister + i, 16).toUpper()));
        values[i] = *value;
    }
    return {values, {}};
}

} // namespace kve
