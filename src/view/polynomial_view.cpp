// SPDX-License-Identifier: MIT
#include "view/polynomial_view.h"

#include "view/numeric.h"

#include <QCoreApplication>
#include <cmath>

namespace kve {

const Coefficient& CoefficientOnField(size_t index)
{
    // kPageOrder maps a field's index to the coefficient's place in kCoefficients, so the field
    // order can differ from the table's order.
    return kCoefficients[kPageOrder[index]];
}

std::string CoefficientName(size_t index)
{
    return CoefficientOnField(index).name();
}

float& CoefficientAt(PolynomialSet& set, size_t index)
{
    return CoefficientValue(set, CoefficientOnField(index));
}

float CoefficientAt(const PolynomialSet& set, size_t index)
{
    return CoefficientValue(set, CoefficientOnField(index));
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
    // The match is on exact text, so a field with an added blank or a lower-case "e" is parsed
    // afresh and may round.
    if (text == FormatExp(held))
        return {held, false};
    return ParseFieldFloat(text);
}

} // namespace

Gathered<PolynomialSet> ParsePolynomialFields(const CoefficientTexts& fields, const PolynomialSet& held)
{
    PolynomialSet set;
    for (size_t i = 0; i < kCoefficientCount; ++i) {
        // The first field that fails ends the loop, and the partly filled set is dropped along
        // with the message.
        const Parsed<float> parsed = fieldValue(fields[i], CoefficientAt(held, i));
        if (parsed.failed)
            return Gathered<PolynomialSet>::failure(
                QString::fromStdString(CoefficientName(i))
                + QCoreApplication::translate("kve::PolynomialView",
                                              " не удается представить числом. Проверьте поле ввода."));
        CoefficientAt(set, i) = parsed.value;
    }
    // On success, every coefficient has been set from its field; none keeps the
    // default-constructed value.
    return {set, {}};
}

PolynomialSet ParsePolynomialFieldsQuietly(const CoefficientTexts& fields, const PolynomialSet& held)
{
    PolynomialSet set;
    // Nothing fails here: a field that is not a number gives the 0.0 that ParseFieldFloat returns
    // on failure.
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
        // Only the first coefficient that is infinite or NaN is reported, and the dialog shows its
        // "%-E" text trimmed.
        if (!std::isfinite(value)) {
            dialogs.inputError(
                QCoreApplication::translate("kve::PolynomialView",
                                            "Коэффициент %1 не конечное число (%2); такое значение в прибор не "
                                            "записывается. Исправьте поле ввода.")
                    .arg(QString::fromStdString(CoefficientName(i)),
                         QString::fromStdString(FormatExp(value)).trimmed()));
            return false;
        }
    }
    return true;
}

} // namespace kve
