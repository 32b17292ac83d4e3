// SPDX-License-Identifier: MIT
#include "view/trim_view.h"

#include "view/numeric.h"
#include "view/units.h"

#include <QCoreApplication>
#include <cmath>

namespace kve {

namespace {

// Converts trim coefficients between the floats the device holds and the text fields of the trim
// and adjustment views, checks typed values, and computes the adjusted user zero and span factor.
// Offsets (SHIFT, SHIFT_SCALE, SHIFT_USR) are held in kPa but shown and typed in the device's
// unit, through UnitToKpa and KpaToUnit with the sensor range; factors (DIAP, DIAP_USR) have no
// unit. Parsing stops at the first failure and returns it as a translated message. The refusal
// functions stop a write or an adjustment whose value is not finite, or, for DIAP, not above zero.
// Intermediate arithmetic runs in long double and is rounded to float only at the end.
QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

QString fixed6(double value)
{
    // Six fixed decimals for every trim field.
    return text(FormatFixed6(value));
}

long double toKpa(const DeviceParams& params, long double value)
{
    // The conversion takes the device's unit and the sensor range from params.
    return UnitToKpa(value, params.unit, params.diap_min, params.diap_max);
}

// Limits of the user trim, with their margin of 0.1 %, and the zero's limit as
// the message names it.
constexpr double kMaxUserZeroShare = 0.301;
// The check passes shares up to 0.301, while the message names 30 %.
constexpr long double kShownUserZeroShare = 0.3L;
// The check passes factors from 0.979 to 1.021, while the message names 0.98 to 1.02.
constexpr double kMinUserFactor = 0.979;
constexpr double kMaxUserFactor = 1.021;

// Limits of a plausible factor before an adjustment.
constexpr double kLowFactor = 0.8;
// A factor below 0.8 or above 1.2 needs the user's confirmation.
constexpr double kHighFactor = 1.2;

// Below this the span's denominator gives no sensible factor.
constexpr double kNearZero = 0.00001;

} // namespace

QString OffsetText(const DeviceParams& params, float kpa)
{
    // Offsets are held in kPa and shown in the device's current unit.
    return fixed6(static_cast<double>(KpaToUnit(kpa, params.unit, params.diap_min, params.diap_max)));
}

TrimView ViewTrim(const DeviceParams& params)
{
    TrimView view;
    // The offsets are converted to the unit; the factors are shown as held.
    view.shift = OffsetText(params, params.SHIFT);
    view.diap = fixed6(params.DIAP);
    view.shiftScale = OffsetText(params, params.SHIFT_SCALE);
    view.diapUsr = fixed6(params.DIAP_USR);
    view.shiftUsr = OffsetText(params, params.SHIFT_USR);
    return view;
}

Gathered<TrimInput> ParseTrimFields(const TrimFields& fields, const DeviceParams& held)
{
    TrimInput input;
    // A negative unitIndex means the field names no unit, so the unit the device holds is used.
    input.unit = fields.unitIndex >= 0 ? static_cast<uint16_t>(fields.unitIndex) : held.unit;
    // A copy with the typed unit, so that the zero is read, and its limit shown, in the field's
    // unit against the device's range.
    DeviceParams inUnit = held;
    inUnit.unit = input.unit;

    const Parsed<float> zero = ParseFieldFloat(fields.shiftUsr);
    if (zero.failed)
        return Gathered<TrimInput>::failure(QCoreApplication::translate(
            "kve::TrimView", "Данные пользовательского смещения не удается представить числом. Проверьте поле ввода."));
    const auto zeroKpa = static_cast<float>(toKpa(inUnit, zero.value));
    // The zero's share of the sensor range: with a range of 0..100 kPa, a zero of 25 kPa gives
    // 0.25 and passes, while 31 kPa gives 0.31 and is refused.
    const auto share = static_cast<float>(std::fabs(static_cast<long double>(zeroKpa))
                                          / (static_cast<long double>(held.diap_max) - held.diap_min));
    if (share > kMaxUserZeroShare) {
        // The limit as the user reads it: 30 % of the sensor's range, in the
        // unit the field is typed in.
        const long double limitKpa = kShownUserZeroShare * (static_cast<long double>(held.diap_max) - held.diap_min);
        // Taking the difference of two converted values gives a width and not a position, so any
        // offset the unit conversion adds cancels out.
        const long double limit = std::fabs(KpaToUnit(limitKpa, inUnit.unit, held.diap_min, held.diap_max)
                                            - KpaToUnit(0, inUnit.unit, held.diap_min, held.diap_max));
        return Gathered<TrimInput>::failure(
            QCoreApplication::translate(
                "kve::TrimView",
                "Данные пользовательского смещения выходят за допустимый диапазон. Проверьте значение. "
                "Допустимо от -%1 до %1 %2 (30 % диапазона датчика).")
                .arg(QString::number(static_cast<double>(limit), 'g', 6),
                     QString::fromUtf8(MeasurementUnitText(inUnit.unit))));
    }
    // SHIFT_USR is stored in kPa, as the device holds it.
    input.SHIFT_USR = zeroKpa;

    const Parsed<float> factor = ParseFieldFloat(fields.diapUsr);
    if (factor.failed)
        return Gathered<TrimInput>::failure(QCoreApplication::translate(
            "kve::TrimView",
            "Данные пользовательской подстройки не удается представить числом. Проверьте поле ввода."));
    if (factor.value < kMinUserFactor || factor.value > kMaxUserFactor)
        return Gathered<TrimInput>::failure(QCoreApplication::translate(
            "kve::TrimView", "Данные пользовательской подстройки выходят за допустимый диапазон. Проверьте значение. "
                             "Допустимо от 0.98 до 1.02."));
    input.DIAP_USR = factor.value;
    // An empty message means success.
    return {input, {}};
}

AdjustFieldsView ViewAdjustFields(const DeviceParams& params, const AdjustSettings& settings)
{
    AdjustFieldsView view;
    view.shiftUsr = OffsetText(params, params.SHIFT_USR);
    view.zeroTarget = fixed6(settings.zeroTarget);
    view.diapUsr = fixed6(params.DIAP_USR);
    view.spanTarget = fixed6(settings.spanTarget);
    view.diap = fixed6(params.DIAP);
    view.unitLabel = UnitLabel(params.unit);
    return view;
}

Gathered<AdjustInput> ParseAdjustFields(const AdjustFields& fields, const DeviceParams& held)
{
    struct Field
    {
        // Pointers to members let one loop parse all four fields in order; the first field that
        // fails decides the message, which is translated only then.
        const std::string AdjustFields::*text;
        float AdjustInput::*value;
        const char* message;
    };
    static const Field kFields[] = {
        {&AdjustFields::shiftUsr, &AdjustInput::SHIFT_USR,
         QT_TRANSLATE_NOOP("kve::TrimView", "Данные смещения не удается представить числом. Проверьте поле ввода.")},
        {&AdjustFields::diapUsr, &AdjustInput::DIAP_USR,
         QT_TRANSLATE_NOOP("kve::TrimView", "Данные подстройки не удается представить числом. Проверьте поле ввода.")},
        {&AdjustFields::zeroTarget, &AdjustInput::zeroTarget,
         QT_TRANSLATE_NOOP("kve::TrimView",
                           "Данные для подстройки смещения не удается представить числом. Проверьте поле ввода.")},
        {&AdjustFields::spanTarget, &AdjustInput::spanTarget,
         QT_TRANSLATE_NOOP("kve::TrimView",
                           "Данные для подстройки не удается представить числом. Проверьте поле ввода.")},
    };
    AdjustInput input;
    for (const Field& field : kFields) {
        const Parsed<float> parsed = ParseFieldFloat(fields.*field.text);
        if (parsed.failed)
            return Gathered<AdjustInput>::failure(QCoreApplication::translate("kve::TrimView", field.message));
        input.*field.value = parsed.value;
    }
    // Only SHIFT_USR is converted to kPa here. The targets stay in the device's unit, and
    // AdjustedUserShift and AdjustedDiap convert them when they use them.
    input.SHIFT_USR = static_cast<float>(toKpa(held, input.SHIFT_USR));
    return {input, {}};
}

AdjustValueView ViewAdjustValue(float value, uint16_t errorWord, uint16_t statp)
{
    AdjustValueView view;
    // Four fixed decimals.
    view.value = text(FormatFixed4(value));
    // Only the low 12 bits of the error word count; the top four are ignored.
    view.error = (errorWord & 0x0FFF) != 0;
    // The unit is taken from the STATP code the reading came with.
    view.unit = QString::fromUtf8(AdjustUnitText(UnitCodeOfStatp(statp)));
    return view;
}

float SmoothedAverage(float average, float reading, uint16_t count)
{
    // A count of 0 or 1 starts the average at the reading itself.
    if (count <= 1)
        return reading;
    const long double n = count;
    // A running mean: an average of 10 over three readings, with a fourth reading of 14 and count
    // 4, gives 14/4 + 3/4·10 = 11.
    return static_cast<float>(reading / n + (n - 1) / n * average);
}

namespace {

// In the order they are asked: DIAP_USR low, high, DIAP low, high.
constexpr const char* kFactorQuestions[] = {
    QT_TRANSLATE_NOOP("kve::TrimView", "Величина diap_usr слишком мала."),
    QT_TRANSLATE_NOOP("kve::TrimView", "Величина diap_usr слишком велика."),
    QT_TRANSLATE_NOOP("kve::TrimView", "Величина diap слишком мала."),
    QT_TRANSLATE_NOOP("kve::TrimView", "Величина diap слишком велика."),
};

} // namespace

bool ConfirmPlausibleFactors(float& diap, float& diapUsr, bool limit, const std::function<bool(const QString&)>& ask)
{
    struct Check
    {
        float* factor;
        bool high;
        const char* question;
    };
    // This order matches the indices of kFactorQuestions: DIAP_USR low, DIAP_USR high, DIAP low,
    // DIAP high.
    const Check checks[] = {
        {&diapUsr, false, kFactorQuestions[0]},
        {&diapUsr, true, kFactorQuestions[1]},
        {&diap, false, kFactorQuestions[2]},
        {&diap, true, kFactorQuestions[3]},
    };
    for (const Check& check : checks) {
        const double bound = check.high ? kHighFactor : kLowFactor;
        // With the bounds 0.8 and 1.2, a DIAP_USR of 0.75 asks the first question, and a DIAP of
        // 1.3 asks the fourth.
        const bool doubtful = check.high ? *check.factor > bound : *check.factor < bound;
        if (!doubtful)
            continue;
        // A refusal returns false at once: later checks are not asked, and the factors already
        // clamped stay clamped in the caller's variables.
        if (!ask(QCoreApplication::translate("kve::TrimView", check.question)))
            return false;
        // With limit set, a confirmed factor is clamped to its bound, so 1.3 becomes 1.2.
        if (limit)
            *check.factor = static_cast<float>(bound);
    }
    return true;
}

bool IsFactorQuestion(const QString& text)
{
    // Compares against the translated texts, as ask received them in the current language.
    for (const char* question : kFactorQuestions)
        if (text == QCoreApplication::translate("kve::TrimView", question))
            return true;
    return false;
}

float AdjustedUserShift(const DeviceParams& params, float target, float average)
{
    // Target and average are both converted to kPa, and the new SHIFT_USR is the old one plus
    // their difference: an old SHIFT_USR of 0.5 kPa, a target of 0 and an average of 0.2 give 0.3.
    const auto t = static_cast<float>(toKpa(params, target));
    const auto a = static_cast<float>(toKpa(params, average));
    // The difference is rounded to float before it is added.
    const auto difference = static_cast<float>(static_cast<long double>(t) - a);
    return static_cast<float>(static_cast<long double>(params.SHIFT_USR) + difference);
}

namespace {

// A value in kPa less the three shifts, in extended precision.
long double lessShifts(float kpa, const SpanBasis& basis)
{
    // The average with every shift taken off is the denominator of AdjustedDiap, and the target
    // with every shift taken off is its numerator.
    return static_cast<long double>(kpa) - basis.shift - basis.shiftUsr - basis.shiftScale;
}

} // namespace

bool SpanDenominatorNearZero(const DeviceParams& params, const SpanBasis& basis, float average)
{
    const auto a = static_cast<float>(toKpa(params, average));
    // Checked before AdjustedDiap so that the division never runs on a denominator under 0.00001
    // kPa.
    return std::fabs(static_cast<double>(lessShifts(a, basis))) < kNearZero;
}

float AdjustedDiap(const DeviceParams& params, const SpanBasis& basis, float target, float average)
{
    const auto t = static_cast<float>(toKpa(params, target));
    const auto a = static_cast<float>(toKpa(params, average));
    // The new DIAP is (target less shifts) / (average less shifts) · DIAP · DIAP_USR. With no
    // shifts, DIAP and DIAP_USR of 1, a target of 100 and an average of 98, it is about 1.0204.
    return static_cast<float>(lessShifts(t, basis) / lessShifts(a, basis)
                              * (static_cast<long double>(basis.diap) * basis.diapUsr));
}

namespace {

// What is wrong with a value the device would hold; empty when nothing is.
QString trimValueFault(float value, bool positive)
{
    // Rejects infinity and NaN.
    if (!std::isfinite(value))
        return QCoreApplication::translate("kve::TrimView", "оно должно быть конечным числом");
    // For a positive value, zero and negative values are refused; NaN was already caught above.
    if (positive && !(value > 0.0f))
        return QCoreApplication::translate("kve::TrimView", "оно должно быть больше нуля");
    return {};
}

// Locale-free, and "inf" or "nan" as such.
QString valueText(float value)
{
    // Nine significant digits are enough to tell any two floats apart.
    return QString::number(static_cast<double>(value), 'g', 9);
}

} // namespace

QString TrimWriteRefusal(const DeviceParams& params, TrimGroup group)
{
    struct Value
    {
        const char* name;
        float DeviceParams::*field;
        bool positive;
        bool shift;
    };
    // Only DIAP must be positive; the shift flag marks the three offsets.
    static const Value kValues[] = {
        {"SHIFT", &DeviceParams::SHIFT, false, true},         {"DIAP", &DeviceParams::DIAP, true, false},
        {"SHIFT_USR", &DeviceParams::SHIFT_USR, false, true}, {"SHIFT_SCALE", &DeviceParams::SHIFT_SCALE, false, true},
        {"DIAP_USR", &DeviceParams::DIAP_USR, false, false},
    };
    for (const Value& value : kValues) {
        // ShiftAndRange checks all five values, Shift checks only the three offsets, and any other
        // group checks only DIAP and DIAP_USR.
        if (group != TrimGroup::ShiftAndRange && value.shift != (group == TrimGroup::Shift))
            continue;
        // The first faulty value in table order decides the message.
        const float held = params.*value.field;
        const QString fault = trimValueFault(held, value.positive);
        if (!fault.isEmpty())
            return QCoreApplication::translate("kve::TrimView",
                                               "Значение %1 = %2 нельзя записать в прибор: %3. Ничего не записано.")
                .arg(QString::fromLatin1(value.name), valueText(held), fault);
    }
    return {};
}

QString AdjustedShiftRefusal(float shiftUsr)
{
    // The user shift may have either sign; it only has to be finite.
    const QString fault = trimValueFault(shiftUsr, false);
    if (fault.isEmpty())
        return {};
    return QCoreApplication::translate(
               "kve::TrimView",
               "Смещение не рассчитано: получается SHIFT_USR = %1, а %2. Проверьте требуемое значение.")
        .arg(valueText(shiftUsr), fault);
}

QString AdjustedDiapRefusal(float diap)
{
    // DIAP must be finite and above zero.
    const QString fault = trimValueFault(diap, true);
    if (fault.isEmpty())
        return {};
    return QCoreApplication::translate(
               "kve::TrimView",
               "Коррекция диапазона не рассчитана: получается DIAP = %1, а %2. Выберите другое требуемое "
               "значение или подстройтесь вручную.")
        .arg(valueText(diap), fault);
}

} // namespace kve
