#include "view/polynomial_view.h"

#include "view/numeric.h"

#include <cmath>

namespace kve {
namespace {

constexpr size_t kRowCoefficients = 60; // A0..F9

// One accessor for both constness.
template <class Set>
auto& coefficient(Set& set, size_t index)
{
    if (index < kRowCoefficients)
        return set.rows[index / 10][index % 10];
    switch (index) {
    case kCoefficientWS:
        return set.WS;
    case kCoefficientM1:
        return set.M1;
    case kCoefficientM2:
        return set.M2;
    default:
        return set.S[index - kCoefficientS0];
    }
}

} // namespace

std::string CoefficientName(size_t index)
{
    if (index < kRowCoefficients)
        return std::string(1, char('A' + index / 10)) + char('0' + index % 10);
    switch (index) {
    case kCoefficientWS:
        return "WS";
    case kCoefficientM1:
        return "M1";
    case kCoefficientM2:
        return "M2";
    default:
        return "S" + std::string(1, char('0' + (index - kCoefficientS0)));
    }
}

float& CoefficientAt(PolynomialSet& set, size_t index)
{
    return coefficient(set, index);
}

float CoefficientAt(const PolynomialSet& set, size_t index)
{
    return coefficient(set, index);
}

PolynomialView ViewPolynomials(const PolynomialSet& set, uint16_t XHCHK)
{
    PolynomialView view;
    for (size_t i = 0; i < kCoefficientCount; ++i)
        view.fields[i] = FormatExp(CoefficientAt(set, i));
    view.headCheck = (XHCHK & 1u) != 0;
    return view;
}

namespace {

// The held value when the field still shows it untouched, else the field's text.
Parsed<float> fieldValue(const std::string& text, float held)
{
    if (text == FormatExp(held))
        return {held, false};
    return ParseFieldFloat(text);
}

} // namespace

Gathered<PolynomialSet> ReadPolynomialFields(const CoefficientTexts& fields, const PolynomialSet& held)
{
    PolynomialSet set;
    for (size_t i = 0; i < kCoefficientCount; ++i) {
        const Parsed<float> parsed = fieldValue(fields[i], CoefficientAt(held, i));
        if (parsed.failed)
            return Gathered<PolynomialSet>::failure(QString::fromStdString(CoefficientName(i))
                                                    + QStringLiteral(" не удается представить числом. Проверьте поле ввода."));
        CoefficientAt(set, i) = parsed.value;
    }
    return {set, {}};
}

PolynomialSet ReadPolynomialFieldsQuietly(const CoefficientTexts& fields, const PolynomialSet& held)
{
    PolynomialSet set;
    for (size_t i = 0; i < kCoefficientCount; ++i)
        CoefficientAt(set, i) = fieldValue(fields[i], CoefficientAt(held, i)).value; // 0.0 when not a number
    return set;
}

std::string LoadErrorText(const std::array<uint16_t, 16>& loadErrors)
{
    return FormatHex4(loadErrors[4]);
}

bool CoefficientsSendable(const PolynomialSet& set, Dialogs& dialogs)
{
    for (size_t i = 0; i < kCoefficientCount; ++i) {
        const float value = CoefficientAt(set, i);
        if (!std::isfinite(value)) {
            dialogs.inputError(QStringLiteral("Коэффициент %1 не конечное число (%2); такое значение в прибор не "
                                              "записывается. Исправьте поле ввода.")
                                   .arg(QString::fromStdString(CoefficientName(i)),
                                        QString::fromStdString(FormatExp(value)).trimmed()));
            return false;
        }
    }
    return true;
}

} // namespace kve
