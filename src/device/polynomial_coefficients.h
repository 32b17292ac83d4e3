// SPDX-License-Identifier: MIT
#pragma once

// The 67 coefficients of the calibration polynomial in one table: their
// names, their keys in the polynomial files, their words in the device's
// registers and their fields on the polynomial page. The page, the files, the
// polynomial read and write, the dump and the restore all go through it.

#include "device/device_params.h"
#include "device/registers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kve {

inline constexpr size_t kCoefficientCount = 67;

struct Coefficient
{
    std::string_view section; // of the polynomial files: "A" ... "F", "M", "S", "WS"
    char digit;               // the key within it, '0' ... '9'; none ('\0') for WS, whose key is "WS"
    uint16_t address;         // the first of its two registers, the high half of the float first
    uint8_t field;            // the page's field Edit19 + field; the page reads its fields in this order

    // "A0" ... "F9", "M1", "M2", "S0" ... "S3", "WS": the name the files,
    // the page's messages and a dump use.
    std::string name() const { return digit ? std::string(section) + digit : std::string(section); }
    std::string key() const { return digit ? std::string(1, digit) : std::string(section); }
    // Its first word in the polynomial area, counted from 1341.
    constexpr size_t word() const { return size_t(address - reg::kPolynomials); }
};

namespace coefficients_detail {

// A run of coefficients: consecutive keys of one file section in consecutive
// register pairs and consecutive page fields. The "X" field of the page, the
// key WS of the files, is one value of its own.
struct Run
{
    std::string_view section;
    char firstDigit; // '\0': the key is the section's name
    uint8_t count;
    uint16_t firstAddress;
    uint8_t firstField;
};

// In the order of the polynomial files: every load, save and dump goes
// through the keys in this order, which is the layout of a new file.
inline constexpr Run kRuns[] = {
    {"A", '0', 10, 1341, 0},  {"B", '0', 10, 1361, 10}, {"C", '0', 10, 1381, 20},
    {"D", '0', 10, 1401, 30}, {"E", '0', 10, 1421, 40}, {"F", '0', 10, 1441, 50},
    {"M", '1', 2, 1469, 61},  {"S", '0', 4, 1461, 63},  {"WS", '\0', 1, 1473, 60},
};

constexpr std::array<Coefficient, kCoefficientCount> expand()
{
    std::array<Coefficient, kCoefficientCount> all{};
    size_t i = 0;
    for (const Run& run : kRuns)
        for (uint8_t j = 0; j < run.count; ++j)
            all[i++] = {run.section, run.firstDigit ? char(run.firstDigit + j) : '\0',
                        uint16_t(run.firstAddress + 2 * j), uint8_t(run.firstField + j)};
    return all;
}

} // namespace coefficients_detail

// A0..F9, M1, M2, S0..S3, WS: the polynomial files' order.
inline constexpr std::array<Coefficient, kCoefficientCount> kCoefficients = coefficients_detail::expand();

// The coefficients fill 1341..1474 and the page's fields Edit19..Edit85, each
// place once.
inline constexpr bool kCoefficientPlacesOnce = [] {
    std::array<bool, kCoefficientCount> words{};
    std::array<bool, kCoefficientCount> fields{};
    for (const Coefficient& c : kCoefficients) {
        if (c.address < reg::kPolynomials || c.address + 2 > reg::kPolynomialsAfterCoefficients || c.word() % 2 != 0
            || words[c.word() / 2] || c.field >= kCoefficientCount || fields[c.field])
            return false;
        words[c.word() / 2] = fields[c.field] = true;
    }
    return true;
}();
static_assert(kCoefficientPlacesOnce);
static_assert(2 * kCoefficientCount == reg::kPolynomialsAfterCoefficients - reg::kPolynomials);

// The coefficients in the page's field order: kCoefficients[kPageOrder[f]] is
// the one in Edit19 + f (A0..F9, then "X" (WS), M1, M2, S0..S3).
inline constexpr std::array<uint8_t, kCoefficientCount> kPageOrder = [] {
    std::array<uint8_t, kCoefficientCount> order{};
    for (size_t i = 0; i < kCoefficientCount; ++i)
        order[kCoefficients[i].field] = uint8_t(i);
    return order;
}();

// Where a coefficient is kept in memory.
float& CoefficientValue(PolynomialSet& set, const Coefficient& coefficient);
float CoefficientValue(const PolynomialSet& set, const Coefficient& coefficient);

} // namespace kve
