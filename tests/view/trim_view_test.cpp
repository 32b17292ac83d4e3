// SPDX-License-Identifier: MIT
// Zero and span trimming without widgets: the manual trim's limits, the
// adjustment panel's fields and the adjustment's arithmetic.
#include "view/numeric.h"
#include "view/sensor_adjustment.h"
#include "view/trim_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kve {
namespace {

// Unit code 2 is the default. The tests use 1 for MPa, 4 for kgf/cm2 and 0 for percent of the
// range, and DIAP and DIAP_USR start at 1.
DeviceParams kpaRange(float min, float max, uint16_t unit = 2)
{
    DeviceParams p;
    p.unit = unit;
    p.diap_min = min;
    p.diap_max = max;
    p.DIAP = 1.0f;
    p.DIAP_USR = 1.0f;
    return p;
}

TEST(TrimView, ManualTrimLimits)
{
    // The messages name the allowed range, in the unit typed.
    const char* zeroRange = "Данные пользовательского смещения выходят за допустимый диапазон. Проверьте значение. "
                            "Допустимо от -30 до 30 кПа (30 % диапазона датчика).";
    const char* zeroRangeMpa = "Данные пользовательского смещения выходят за допустимый диапазон. Проверьте значение. "
                               "Допустимо от -0.03 до 0.03 МПа (30 % диапазона датчика).";
    const char* factorRange = "Данные пользовательской подстройки выходят за допустимый диапазон. Проверьте значение. "
                              "Допустимо от 0.98 до 1.02.";
    struct Row
    {
        const char* what;
        DeviceParams held;
        int unit;
        const char* zero;
        const char* factor;
        const char* error;
    };
    const Row rows[] = {
        {"30.1 on 0-100 kPa passes", kpaRange(0, 100), 2, "30.1", "1", nullptr},
        {"30.2 on 0-100 kPa is refused", kpaRange(0, 100), 2, "30.2", "1", zeroRange},
        {"a negative zero counts by its size", kpaRange(0, 100), 2, "-30.2", "1", zeroRange},
        {"the share is of the width, not from 0", kpaRange(100, 200), 2, "30.1", "1", nullptr},
        {"in MPa the same limit", kpaRange(0, 100), 1, "0.0302", "1", zeroRangeMpa},
        {"in MPa within it", kpaRange(0, 100), 1, "0.0301", "1", nullptr},
        {"0.979 typed exactly is refused", kpaRange(0, 100), 2, "0", "0.979", factorRange},
        {"1.021 typed exactly is refused", kpaRange(0, 100), 2, "0", "1.021", factorRange},
        {"1.0215 is refused", kpaRange(0, 100), 2, "0", "1.0215", factorRange},
        {"1.0209 passes", kpaRange(0, 100), 2, "0", "1.0209", nullptr},
        {"1.02 passes", kpaRange(0, 100), 2, "0", "1.02", nullptr},
        {"0.9791 passes", kpaRange(0, 100), 2, "0", "0.9791", nullptr},
        {"zero not a number", kpaRange(0, 100), 2, "a", "1",
         "Данные пользовательского смещения не удается представить числом. Проверьте поле ввода."},
        {"factor not a number", kpaRange(0, 100), 2, "1", "",
         "Данные пользовательской подстройки не удается представить числом. Проверьте поле ввода."},
        {"a comma is the point", kpaRange(0, 100), 2, " 30,1 ", "1,0209", nullptr},
        {"the comma read as the point counts against the limit", kpaRange(0, 100), 2, "30,2", "1", zeroRange},
        {"zero with a letter after it", kpaRange(0, 100), 2, "2.5x", "1",
         "Данные пользовательского смещения не удается представить числом. Проверьте поле ввода."},
        {"factor with a letter after it", kpaRange(0, 100), 2, "0", "1.01x",
         "Данные пользовательской подстройки не удается представить числом. Проверьте поле ввода."},
    };
    for (const Row& row : rows) {
        // The fields are the unit, the zero text and the factor text. The error is empty on
        // success.
        const Gathered<TrimInput> g = ParseTrimFields({row.unit, row.zero, row.factor}, row.held);
        EXPECT_EQ(g.error, row.error ? QString::fromUtf8(row.error) : QString()) << row.what;
    }
    // A zero typed in MPa is stored in kPa (0.0125 MPa gives 12.5), while the factor has no unit
    // and is kept as typed.
    const Gathered<TrimInput> mpa = ParseTrimFields({1, "0.0125", "1.01"}, kpaRange(0, 100));
    EXPECT_EQ(mpa.value.unit, 1);
    EXPECT_FLOAT_EQ(mpa.value.SHIFT_USR, 12.5f);
    EXPECT_EQ(mpa.value.DIAP_USR, 1.01f);
}

// Shifts are shown in the unit held: 12.5 kPa as 0.0125 MPa and -0.7 kPa as -0.0007 MPa, each
// padded to FormatFixed6's width.
TEST(TrimView, ShownTrimFollowsTheUnit)
{
    DeviceParams p = kpaRange(0, 250);
    p.SHIFT = 12.5f;
    p.SHIFT_USR = -0.7f;
    p.DIAP = 1.0204082f;
    EXPECT_EQ(ViewTrim(p).shift, QStringLiteral("12.500000    "));
    p.unit = 1;
    const TrimView mpa = ViewTrim(p);
    EXPECT_EQ(mpa.shift, QStringLiteral("0.012500     "));
    EXPECT_EQ(mpa.diap, QStringLiteral("1.020408     ")); // factors do not follow the unit
    EXPECT_EQ(mpa.shiftUsr, QStringLiteral("-0.000700    "));
}

TEST(TrimView, AdjustmentFields)
{
    DeviceParams p = kpaRange(0, 250, 1);
    p.SHIFT_USR = 0.5f;
    const AdjustFieldsView v = ViewAdjustFields(p, AdjustSettings{});
    EXPECT_EQ(v.shiftUsr, QStringLiteral("0.000500     "));
    EXPECT_EQ(v.zeroTarget, QStringLiteral("0.000000     "));
    EXPECT_EQ(v.spanTarget, QStringLiteral("250.000000   "));
    EXPECT_EQ(v.unitLabel, QStringLiteral("МПа"));

    // The user zero goes back to kPa (0.0007 MPa gives 0.7), while both targets are kept as typed.
    const Gathered<AdjustInput> in = ParseAdjustFields({"0.0007", "1.01", "0.1", "0.25"}, p);
    ASSERT_TRUE(in.ok());
    EXPECT_FLOAT_EQ(in.value.SHIFT_USR, 0.7f); // back in kPa
    EXPECT_EQ(in.value.DIAP_USR, 1.01f);
    EXPECT_EQ(in.value.zeroTarget, 0.1f);
    EXPECT_EQ(in.value.spanTarget, 0.25f);

    struct Row
    {
        AdjustFields f;
        const char* message;
    };
    // Fields are checked in order (shift, factor, zero target, span target), and the first bad one
    // names the error. A zero target of 1e39, past the float range, counts as not a number.
    const Row rows[] = {
        {{"x", "y", "z", "w"}, "Данные смещения не удается представить числом. Проверьте поле ввода."},
        {{"0", "y", "z", "w"}, "Данные подстройки не удается представить числом. Проверьте поле ввода."},
        {{"0", "1", "z", "w"}, "Данные для подстройки смещения не удается представить числом. Проверьте поле ввода."},
        {{"0", "1", "0", "w"}, "Данные для подстройки не удается представить числом. Проверьте поле ввода."},
        {{"0,5", "1", "0", "250x"}, "Данные для подстройки не удается представить числом. Проверьте поле ввода."},
        {{"0", "1", "1e39", "250"},
         "Данные для подстройки смещения не удается представить числом. Проверьте поле ввода."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParseAdjustFields(row.f, p).error, QString::fromUtf8(row.message));
    const Gathered<AdjustInput> comma = ParseAdjustFields({"0", "1,01", "0", " 0,25 "}, p);
    ASSERT_TRUE(comma.ok());
    EXPECT_EQ(comma.value.DIAP_USR, 1.01f);
    EXPECT_EQ(comma.value.spanTarget, 0.25f);
}

TEST(TrimView, AdjustValue)
{
    // A reading of 1.2 with unit code 0x0400 is shown to four decimals in kgf/cm2. The second
    // argument 0x0002 marks an error, while 0x1000 does not, and the unit code 0x0C00 gives no
    // unit text.
    const AdjustValueView v = ViewAdjustValue(1.2f, 0x1000, 0x0400);
    EXPECT_EQ(v.value, QStringLiteral("1.2000     "));
    EXPECT_FALSE(v.error);
    EXPECT_EQ(v.unit, QStringLiteral("кг/см2"));
    EXPECT_TRUE(ViewAdjustValue(0, 0x0002, 0x0200).error);
    EXPECT_EQ(ViewAdjustValue(0, 0, 0x0C00).unit, QString());
}

TEST(TrimView, Smoothing)
{
    // Weight 1/N: with N = 4 a step moves a quarter of the way.
    EXPECT_EQ(SmoothedAverage(1.0f, 5.0f, 4), 2.0f);
    // A count of 0 or 1 takes the new reading alone.
    EXPECT_EQ(SmoothedAverage(1.0f, 5.0f, 1), 5.0f);
    // 1 + (5 - 1) / 4 = 2 for N = 4; a count of 0 behaves like 1.
    EXPECT_EQ(SmoothedAverage(1.0f, 5.0f, 0), 5.0f);
    // A steady input keeps the average exactly, with no drift over 32 steps.
    float average = 10.0f;
    for (int i = 0; i < 32; ++i)
        average = SmoothedAverage(average, 10.0f, 32);
    EXPECT_EQ(average, 10.0f);
}

// Factors outside 0.8..1.2 each raise a question: diap_usr first, then diap. With limit set, a Yes
// clamps that value to the nearer bound (1.3 to 1.2, 0.7 to 0.8). Without limit, values only get
// asked about. A No returns false, keeping any clamp made before it. As floats, 0.8 is not too
// low, while 1.2 is too high and clamps to itself.
TEST(TrimView, FactorQuestions)
{
    struct Row
    {
        const char* what;
        float diap;
        float diapUsr;
        bool limit;
        std::vector<bool> answers;
        std::vector<QString> asked;
        bool goOn;
        float diapAfter;
        float diapUsrAfter;
    };
    const QString usrLow = QStringLiteral("Величина diap_usr слишком мала.");
    const QString usrHigh = QStringLiteral("Величина diap_usr слишком велика.");
    const QString low = QStringLiteral("Величина diap слишком мала.");
    const QString high = QStringLiteral("Величина diap слишком велика.");
    const Row rows[] = {
        {"plausible factors ask nothing", 1.0f, 1.0f, true, {}, {}, true, 1.0f, 1.0f},
        {"zero: only asked, nothing changed", 1.3f, 0.7f, false, {true, true}, {usrLow, high}, true, 1.3f, 0.7f},
        {"span: a Yes limits the copy", 1.3f, 0.7f, true, {true, true}, {usrLow, high}, true, 1.2f, 0.8f},
        {"a No stops", 0.5f, 1.5f, true, {true, false}, {usrHigh, low}, false, 0.5f, 1.2f},
        // As 32-bit values 0.8 lies just above 0.8 and 1.2 just above 1.2.
        {"0.8 is not too low, 1.2 is too high", 1.2f, 0.8f, true, {true}, {high}, true, 1.2f, 0.8f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        float diap = row.diap;
        float diapUsr = row.diapUsr;
        std::vector<QString> asked;
        std::vector<bool> answers = row.answers;
        // The callback records each question and plays the answers in order, answering Yes once
        // they run out.
        const bool goOn = ConfirmPlausibleFactors(diap, diapUsr, row.limit, [&](const QString& q) {
            asked.push_back(q);
            const bool a = answers.empty() || answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return a;
        });
        EXPECT_EQ(goOn, row.goOn);
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(diap, row.diapAfter);
        EXPECT_EQ(diapUsr, row.diapUsrAfter);
    }
}

TEST(TrimView, ZeroAndSpanResults)
{
    DeviceParams p = kpaRange(0, 250);
    p.SHIFT_USR = 0.5f;
    // The new user zero is the old one minus reading less target, in kPa: 0.5 - (1.2 - 0) = -0.7.
    EXPECT_EQ(FormatFixed6(AdjustedUserShift(p, 0.0f, 1.2f)), "-0.700000    ");
    // In MPa the difference is taken in kPa.
    p.unit = 1;
    EXPECT_FLOAT_EQ(AdjustedUserShift(p, 0.0f, 0.0012f), -0.7f);
    // Percent of 0-250: 1 % is 2.5 kPa.
    p.unit = 0;
    // 1 % of the 0..250 width is 2.5 kPa, so 0.5 - 2.5 = -2.0.
    EXPECT_FLOAT_EQ(AdjustedUserShift(p, 0.0f, 1.0f), -2.0f);

    p.unit = 2;
    // With a default basis, the factor is target over reading: 250 / 245 = 1.020408.
    const SpanBasis plain;
    EXPECT_EQ(FormatFixed6(AdjustedDiap(p, plain, 250.0f, 245.0f)), "1.020408     ");
    // The user factor is folded in, and the shifts are taken off both sides.
    SpanBasis shifted{1.0f, 2.0f, 2.0f, 1.1f, 0.9f};
    // The first three basis values add up to 5 and are taken off both target and reading, giving
    // 250 / 195. The last two multiply in as 1.1 × 0.9 = 0.99.
    EXPECT_FLOAT_EQ(AdjustedDiap(p, shifted, 255.0f, 200.0f), float(250.0 / 195.0 * 0.99));
    p.unit = 1;
    EXPECT_FLOAT_EQ(AdjustedDiap(p, plain, 0.25f, 0.245f), float(250.0 / 245.0));

    // The guard looks at the denominator in kPa.
    p.unit = 2;
    // A reading of 5 against shifts adding up to 5 leaves 0 and is near zero, while 5.001 leaves
    // about 0.001 kPa and is not.
    EXPECT_TRUE(SpanDenominatorNearZero(p, shifted, 5.0f));
    EXPECT_FALSE(SpanDenominatorNearZero(p, shifted, 5.001f));
    p.unit = 1; // 0.000005 MPa would pass a test of the unconverted reading
    EXPECT_FALSE(SpanDenominatorNearZero(p, plain, 0.000005f));
    // 0.000005 MPa is 0.005 kPa, so only a basis with a first shift of 0.005 brings it to zero.
    EXPECT_TRUE(SpanDenominatorNearZero(p, SpanBasis{0.005f, 0, 0, 1, 1}, 0.000005f));
}

// What the device must never hold: a value that is not finite, or a DIAP not
// above zero. Each group looks only at the values it writes.
TEST(TrimView, UnwritableValuesAreRefused)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* what;
        float DeviceParams::*field;
        float value;
        TrimGroup group;
        const char* refusal;
    };
    const Row rows[] = {
        {"a plain trim passes", &DeviceParams::SHIFT, 12.5f, TrimGroup::ShiftAndRange, nullptr},
        {"an infinite DIAP", &DeviceParams::DIAP, inf, TrimGroup::Range,
         "Значение DIAP = inf нельзя записать в прибор: оно должно быть конечным числом. Ничего не записано."},
        {"a zero DIAP", &DeviceParams::DIAP, 0.0f, TrimGroup::ShiftAndRange,
         "Значение DIAP = 0 нельзя записать в прибор: оно должно быть больше нуля. Ничего не записано."},
        {"a negative DIAP", &DeviceParams::DIAP, -1.5f, TrimGroup::Range,
         "Значение DIAP = -1.5 нельзя записать в прибор: оно должно быть больше нуля. Ничего не записано."},
        {"a DIAP that is not a number", &DeviceParams::DIAP, nan, TrimGroup::Range,
         "Значение DIAP = nan нельзя записать в прибор: оно должно быть конечным числом. Ничего не записано."},
        {"the shift group does not send DIAP", &DeviceParams::DIAP, inf, TrimGroup::Shift, nullptr},
        {"a typed 1e39 as user factor", &DeviceParams::DIAP_USR, inf, TrimGroup::Range,
         "Значение DIAP_USR = inf нельзя записать в прибор: оно должно быть конечным числом. Ничего не записано."},
        {"a negative user factor is the user's", &DeviceParams::DIAP_USR, -1.0f, TrimGroup::Range, nullptr},
        {"an infinite user zero", &DeviceParams::SHIFT_USR, -inf, TrimGroup::Shift,
         "Значение SHIFT_USR = -inf нельзя записать в прибор: оно должно быть конечным числом. Ничего не записано."},
        {"a scale shift in the manual write", &DeviceParams::SHIFT_SCALE, nan, TrimGroup::ShiftAndRange,
         "Значение SHIFT_SCALE = nan нельзя записать в прибор: оно должно быть конечным числом. Ничего не записано."},
        {"the range group does not send SHIFT", &DeviceParams::SHIFT, inf, TrimGroup::Range, nullptr},
    };
    // Each group checks only the fields it writes. Range covers DIAP and DIAP_USR, Shift covers
    // SHIFT_USR, and ShiftAndRange also covers SHIFT, DIAP and SHIFT_SCALE. A non-finite value is
    // refused, and so is a DIAP at or below zero, while a negative DIAP_USR passes.
    for (const Row& row : rows) {
        DeviceParams p = kpaRange(0, 250);
        p.*row.field = row.value;
        EXPECT_EQ(TrimWriteRefusal(p, row.group), row.refusal ? QString::fromUtf8(row.refusal) : QString()) << row.what;
    }

    // A computed DIAP at or below zero is refused, and so is a computed shift that is not a
    // number.
    EXPECT_EQ(AdjustedDiapRefusal(1.008539f), QString());
    EXPECT_EQ(AdjustedDiapRefusal(-0.5f),
              QStringLiteral("Коррекция диапазона не рассчитана: получается DIAP = -0.5, а оно должно быть больше "
                             "нуля. Выберите другое требуемое значение или подстройтесь вручную."));
    EXPECT_EQ(AdjustedShiftRefusal(-0.7f), QString());
    EXPECT_FALSE(AdjustedShiftRefusal(nan).isEmpty());
}

// A reading exactly at the shifts divides by zero: the result is infinite,
// and only the refusal keeps it from the device.
TEST(TrimView, SpanOnAZeroDenominatorIsNotUsable)
{
    const DeviceParams p = kpaRange(0, 250);
    const SpanBasis shifted{12.5f, 0, 0, 1, 1};
    // (250 - 12.5) / (12.5 - 12.5) gives infinity. With a target of 12.5, both sides are 0 and the
    // result is NaN, which is refused as well.
    const float diap = AdjustedDiap(p, shifted, 250.0f, 12.5f);
    EXPECT_TRUE(std::isinf(diap));
    EXPECT_FALSE(AdjustedDiapRefusal(diap).isEmpty());
    EXPECT_FALSE(AdjustedDiapRefusal(AdjustedDiap(p, shifted, 12.5f, 12.5f)).isEmpty()); // 0 / 0
}

// The checks of an adjustment nobody watches: the target within the sensor's
// range in the unit held, the readings free of measurement errors and close
// together.
TEST(TrimView, UnwatchedAdjustmentChecks)
{
    struct TargetRow
    {
        const char* what;
        DeviceParams held;
        float target;
        bool refused;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A target in the unit held is checked against the sensor range plus a small margin. For
    // 0..250 kPa, 250.25 passes and 250.26 is refused; for -100..100, -100.5 is refused. 250 typed
    // where MPa are held lies beyond 0.25 MPa, and NaN is always refused.
    const TargetRow targets[] = {
        {"lower end", kpaRange(0, 250), 0.0f, false},
        {"upper end", kpaRange(0, 250), 250.0f, false},
        {"within the margin", kpaRange(0, 250), 250.25f, false},
        {"beyond the margin", kpaRange(0, 250), 250.26f, true},
        {"below a vacuum range", kpaRange(-100, 100), -100.5f, true},
        {"within a vacuum range", kpaRange(-100, 100), -100.0f, false},
        {"upper end in MPa", kpaRange(0, 160, 1), 0.16f, false},
        {"upper end in kgf/cm2", kpaRange(0, 250, 4), 2.5493f, false},
        {"kPa typed for MPa", kpaRange(0, 250, 1), 250.0f, true},
        {"percent of the range", kpaRange(0, 250, 0), 100.0f, false},
        {"no number", kpaRange(0, 250), nan, true},
    };
    for (const TargetRow& row : targets)
        EXPECT_EQ(!AdjustTargetRefusal(row.held, row.target).isEmpty(), row.refused) << row.what;
    EXPECT_EQ(AdjustTargetRefusal(kpaRange(0, 250, 1), 250.0f),
              QStringLiteral("Требуемое значение 250 МПа лежит вне диапазона датчика (от 0 до 0.25 МПа). "
                             "Ничего не записано."));
    // For 0..250 kPa the default allowed spread is 1.25, half a percent of the width.
    EXPECT_DOUBLE_EQ(DefaultAdjustSpread(kpaRange(0, 250)), 1.25);

    struct ReadingsRow
    {
        const char* what;
        std::vector<AdjustReading> readings;
        double limit;
        const char* refusal; // how it begins; empty: accepted
    };
    // The spread of the readings is their highest minus lowest. A spread equal to the limit
    // passes. Any bit of an error word within 0x0FFF refuses, and the message names the reading's
    // position counted from 1.
    const ReadingsRow rows[] = {
        {"steady", {{1.2f, 0}, {1.2f, 0}, {1.2f, 0}}, 0.0, ""},
        {"spread at the limit", {{1.0f, 0}, {1.5f, 0}}, 0.5, ""},
        {"spread beyond",
         {{1.0f, 0}, {1.5f, 0}, {1.25f, 0}},
         0.4,
         "Показания не установились: их разброс 0.5 больше допустимого 0.4."},
        {"a measurement error",
         {{1.0f, 0}, {1.0f, 0x0004}},
         1.0,
         "Показание 2 из 2 пришло с ошибкой измерения (слово ошибок 0x0004)."},
        {"bits above 0x0FFF are no error", {{1.0f, 0x1000}}, 1.0, ""},
    };
    for (const ReadingsRow& row : rows) {
        const QString refusal = AdjustReadingsRefusal(row.readings, row.limit);
        // Only the start of the refusal is fixed, as more text follows it.
        EXPECT_TRUE(*row.refusal ? refusal.startsWith(QString::fromUtf8(row.refusal)) : refusal.isEmpty())
            << row.what << ": " << refusal.toStdString();
    }
}

} // namespace
} // namespace kve
