// SPDX-License-Identifier: MIT
// The one table of the 67 polynomial coefficients: the name, the file's
// section and key, the registers and the page's field of each, as the device,
// the polynomial files and the page know them.
#include "device/polynomial_coefficients.h"

#include <gtest/gtest.h>

#include <string>

namespace kve {
namespace {

const Coefficient* named(const std::string& name)
{
    for (const Coefficient& c : kCoefficients)
        if (c.name() == name)
            return &c;
    return nullptr;
}

TEST(PolynomialCoefficients, EachInItsPlaces)
{
    // field: Edit19 + field; member: the value of PolynomialSet it is.
    using Member = float& (*)(PolynomialSet&);
    struct Row
    {
        const char* name;
        const char* section;
        const char* key;
        uint16_t address;
        int field;
        Member member;
    };
    const Row rows[] = {
        {"A0", "A", "0", 1341, 0, [](PolynomialSet& s) -> float& { return s.rows[0][0]; }},
        {"A9", "A", "9", 1359, 9, [](PolynomialSet& s) -> float& { return s.rows[0][9]; }},
        {"B0", "B", "0", 1361, 10, [](PolynomialSet& s) -> float& { return s.rows[1][0]; }},
        {"E2", "E", "2", 1425, 42, [](PolynomialSet& s) -> float& { return s.rows[4][2]; }}, // across two read blocks
        {"F9", "F", "9", 1459, 59, [](PolynomialSet& s) -> float& { return s.rows[5][9]; }},
        {"S0", "S", "0", 1461, 63, [](PolynomialSet& s) -> float& { return s.S[0]; }},
        {"S3", "S", "3", 1467, 66, [](PolynomialSet& s) -> float& { return s.S[3]; }},
        {"M1", "M", "1", 1469, 61, [](PolynomialSet& s) -> float& { return s.M1; }},
        {"M2", "M", "2", 1471, 62, [](PolynomialSet& s) -> float& { return s.M2; }},
        {"WS", "WS", "WS", 1473, 60, [](PolynomialSet& s) -> float& { return s.WS; }}, // the page's field "X"
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Coefficient* c = named(row.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->section, row.section);
        EXPECT_EQ(c->key(), row.key);
        EXPECT_EQ(c->address, row.address);
        EXPECT_EQ(c->field, row.field);
        EXPECT_EQ(&kCoefficients[kPageOrder[row.field]], c);
        PolynomialSet set;
        EXPECT_EQ(&CoefficientValue(set, *c), &row.member(set));
    }
}

TEST(PolynomialCoefficients, InThePolynomialFilesOrder)
{
    std::string names;
    for (const Coefficient& c : kCoefficients)
        names += c.name() + ' ';
    EXPECT_EQ(names, "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 B0 B1 B2 B3 B4 B5 B6 B7 B8 B9 "
                     "C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 D0 D1 D2 D3 D4 D5 D6 D7 D8 D9 "
                     "E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 "
                     "M1 M2 S0 S1 S2 S3 WS ");
}

} // namespace
} // namespace kve
