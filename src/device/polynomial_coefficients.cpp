// SPDX-License-Identifier: MIT
#include "device/polynomial_coefficients.h"

namespace kve {
namespace {

// One accessor for both constness.
template <class Set>
auto& valueOf(Set& set, const Coefficient& c)
{
    // No digit, as for WS, gives index 0; otherwise '0'..'9' gives 0..9, so S2 reaches S[2].
    const size_t j = c.digit ? size_t(c.digit - '0') : 0;
    if (c.section == "S")
        return set.S[j];
    // Only digit 1 selects M1; any other digit selects M2.
    if (c.section == "M")
        return j == 1 ? set.M1 : set.M2;
    if (c.section == "WS")
        return set.WS;
    // The remaining sections "A".."F" become rows 0..5, so C7 is rows[2][7].
    return set.rows[size_t(c.section[0] - 'A')][j];
}

} // namespace

float& CoefficientValue(PolynomialSet& set, const Coefficient& coefficient)
{
    return valueOf(set, coefficient);
}

float CoefficientValue(const PolynomialSet& set, const Coefficient& coefficient)
{
    return valueOf(set, coefficient);
}

} // namespace kve
