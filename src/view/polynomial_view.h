// SPDX-License-Identifier: MIT
#pragma once

// What the calibration polynomial page shows and how its fields are read: the
// 67 coefficients as texts, the head-number check box, the load error code.

#include "device/device_params.h"
#include "device/polynomial_coefficients.h"
#include "view/dialogs.h"
#include "view/gathered.h"

#include <array>
#include <cstdint>
#include <string>

namespace kve {

// The coefficients by the page's fields: index i is Edit19 + i, in the order
// the page reads them: A0..A9 ... F0..F9, then WS (the field labelled "X"),
// M1, M2, S0..S3.
const Coefficient& CoefficientOnField(size_t index);
// "A0" ... "F9", "WS", "M1", "M2", "S0" ... "S3": the names the messages use.
std::string CoefficientName(size_t index);
float& CoefficientAt(PolynomialSet& set, size_t index);
float CoefficientAt(const PolynomialSet& set, size_t index);

using CoefficientTexts = std::array<std::string, kCoefficientCount>;

struct PolynomialView
{
    CoefficientTexts fields; // "%-E" of each coefficient
    bool headCheck = false;  // CheckBox18: bit 0 of XHCHK
};

PolynomialView ViewPolynomials(const PolynomialSet& set, uint16_t XHCHK);

// Every field converted, or the message that names the first one that is not
// a number ("S2 не удается представить числом. Проверьте поле ввода.").
//
// A field that still shows exactly what ViewPolynomials made of the value held
// gives that value itself: the seven digits of "%-E" are fewer than a float
// carries, and a read, a file load or a write must not round the calibration
// of a coefficient nobody edited.
Gathered<PolynomialSet> ParsePolynomialFields(const CoefficientTexts& fields, const PolynomialSet& held);
// For shut-down: a field that is not a number gives 0.0.
PolynomialSet ParsePolynomialFieldsQuietly(const CoefficientTexts& fields, const PolynomialSet& held);

// Whether every coefficient can go to the device. An infinity (a file's 1e400
// or 1e39 reads as one) or a NaN would be taken by the device, which then
// measures nothing but its float error; the first such coefficient is named
// in an "Ошибка ввода" box instead, and nothing should be sent.
bool CoefficientsSendable(const PolynomialSet& set, Dialogs& dialogs);

// Panel12: the fifth load error word (register 1012), "%04X".
std::string LoadErrorText(const std::array<uint16_t, 16>& loadErrors);

} // namespace kve
