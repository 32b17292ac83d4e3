// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <utility>

namespace kve {

// What a page's reader makes of its fields' texts: the values, or the message
// of the first field that is not a value (shown in an "Ошибка ввода" box, and
// nothing is sent).
template <class T>
struct Gathered
{
    T value{};
    QString error; // empty when value holds the fields

    bool ok() const { return error.isEmpty(); }
    static Gathered failure(QString message) { return {T{}, std::move(message)}; }
};

} // namespace kve
