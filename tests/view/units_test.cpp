// SPDX-License-Identifier: MIT
// The output units: their factors, both directions, percent against the
// sensor range, and the texts the window gives each unit.
#include "view/numeric.h"
#include "view/units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kve {
namespace {

TEST(Units, FactorsOfEachCode)
{
    // One kPa in each unit, and one unit in kPa, as the maker's constants give
    // them: 64-bit k for 1, 4-10, 32-bit constants for Pa and millibar, and
    // extended-precision inverses.
    struct Row
    {
        unsigned code;
        long double oneKpa;
        long double oneUnit;
    };
    const Row rows[] = {
        {1, 0.001, 1000.0L},
        {2, 1.0L, 1.0L},
        {3, 1000.0L, 0.001f},
        {4, 0.010197162, 98.0665012480924L},
        {5, 101.97162, 0.00980665012480924L},
        {6, 0.01, 100.0L},
        {7, 0.0098692326, 101.325000689517L},
        {8, 101.9716213, 0.00980664999978774L},
        {9, 7.50063, 0.133322134274054L},
        {10, 0.145037, 6.89479236332798L},
        {11, 10.0L, 0.1f},
        {12, 1.0L, 1.0L}, // unknown: unchanged
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(KpaToUnit(1.0L, row.code, 0.0f, 250.0f), row.oneKpa);
        EXPECT_EQ(UnitToKpa(1.0L, row.code, 0.0f, 250.0f), row.oneUnit);
        // The pairs agree: a value comes back to itself within the constants' digits.
        const long double back = UnitToKpa(KpaToUnit(187.5L, row.code, 0.0f, 250.0f), row.code, 0.0f, 250.0f);
        EXPECT_NEAR(static_cast<double>(back), 187.5, 187.5 * 1e-7);
    }
    // mm of water and kgf/m2 differ in their last digits.
    EXPECT_NE(KpaToUnit(1.0L, 8, 0, 0), KpaToUnit(1.0L, 5, 0, 0));
    // The 32-bit constant of Pa: 1000 Pa is a little more than 1 kPa.
    EXPECT_EQ(UnitToKpa(1000.0L, 3, 0, 0), 1.000000047497451305389404296875L);
}

TEST(Units, PercentOfTheSensorRange)
{
    struct Row
    {
        const char* what;
        long double kpa;
        float min;
        float max;
        long double percent;
    };
    const Row rows[] = {
        {"shift of 2.5 on 0-250", 2.5L, 0.0f, 250.0f, 1.0L},
        {"middle of 50-150", 100.0L, 50.0f, 150.0f, 50.0L},
        {"below the range", 25.0L, 50.0f, 150.0f, -25.0L},
        {"range of no width", 7.0L, 10.0f, 10.0f, 0.0L},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(KpaToUnit(row.kpa, 0, row.min, row.max), row.percent);
        if (row.min != row.max) {
            EXPECT_EQ(UnitToKpa(row.percent, 0, row.min, row.max), row.kpa);
        }
    }
    EXPECT_EQ(FormatFixed6(static_cast<double>(KpaToUnit(2.5L, 0, 0.0f, 250.0f))), "1.000000     ");
}

TEST(Units, ShownValues)
{
    EXPECT_EQ(FormatFixed6(static_cast<double>(KpaToUnit(12.5f, 1, 0, 250))), "0.012500     ");
    EXPECT_EQ(FormatFixed6(static_cast<double>(KpaToUnit(12.5f, 2, 0, 250))), "12.500000    ");
    EXPECT_EQ(FormatFixed6(static_cast<double>(KpaToUnit(250.0f, 9, 0, 250))), "1875.157500  ");
}

TEST(Units, Texts)
{
    struct Row
    {
        unsigned code;
        const char* label;
        const char* sensor;
        const char* adjust;
        const char* choice;
    };
    const Row rows[] = {
        {0, "%", "%", "%", "%"},
        {4, "кгс/см2 атм техн", "кг/см2", "кг/см2", "кгс/см2 (атм тех)"},
        {5, "кгс/м2", "кг/м2", "кг/м2", "кгс/м2"},
        {8, "мм вод.ст.", "мм вод столба", "мм вод столба", "мм вод ст"},
        {9, "мм рт.ст.", "мм ртутн столба", "мм ртутн столба", "мм ртутн ст"},
        {11, "миллибар", "миллибар", "миллибар", "миллибар"},
    };
    const QStringList choices = UnitChoices();
    ASSERT_EQ(choices.size(), 12);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(UnitLabel(row.code), QString::fromUtf8(row.label));
        EXPECT_STREQ(SensorUnitText(row.code), row.sensor);
        EXPECT_STREQ(AdjustUnitText(row.code), row.adjust);
        EXPECT_EQ(choices[int(row.code)], QString::fromUtf8(row.choice));
    }
    EXPECT_EQ(UnitLabel(12), QStringLiteral(" "));
    EXPECT_STREQ(AdjustUnitText(12), "");
}

} // namespace
} // namespace kve
