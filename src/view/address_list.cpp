// SPDX-License-Identifier: MIT
#include "view/address_list.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <optional>

namespace kve {

namespace {

// A decimal number of at most four digits; anything longer is out of range
// anyway and must not overflow on the way.
std::optional<uint32_t> decimal(QStringView text)
{
    // At most four digits means the value is at most 9999, so value * 10 cannot overflow. Leading
    // zeros are allowed, so "0247" reads as 247.
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    uint32_t value = 0;
    for (const QChar c : text) {
        // Only ASCII digits are accepted: a sign, an inner blank or any other character makes the
        // text no number.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + uint32_t(c.unicode() - u'0');
    }
    return value;
}

QString outOfRange(QStringView item)
{
    return QCoreApplication::translate(
               "kve::AddressList",
               "Адрес «%1» вне диапазона %2…%3 (0 — широковещательный, на него приборы не отвечают).")
        .arg(item)
        .arg(kFirstDeviceAddress)
        .arg(kLastDeviceAddress);
}

QString notAnAddress(QStringView item)
{
    return QCoreApplication::translate("kve::AddressList",
                                       "«%1» — не адрес и не диапазон адресов. Пример списка: 1,3,5-7.")
        .arg(item);
}

bool inRange(uint32_t address)
{
    return address >= kFirstDeviceAddress && address <= kLastDeviceAddress;
}

} // namespace

AddressList ParseAddressList(QStringView text)
{
    AddressList list;
    // The lambda also clears addresses collected from earlier items, so a failed list is always
    // empty, as AddressList promises.
    const auto fail = [&list](QString message) {
        list.addresses.clear();
        list.error = std::move(message);
        return list;
    };
    // A text of blanks only counts as no address at all.
    if (text.trimmed().isEmpty())
        return fail(QCoreApplication::translate("kve::AddressList", "Не задан ни один адрес. Пример списка: 1,3,5-7."));
    std::vector<bool> taken(kLastDeviceAddress + 1, false);
    // Empty parts are kept by the split, so "1,,2" or a trailing comma reaches the empty-item
    // check below.
    for (const QStringView raw : text.split(u',')) {
        const QStringView item = raw.trimmed();
        if (item.isEmpty())
            return fail(QCoreApplication::translate(
                "kve::AddressList", "В списке адресов пустой элемент (две запятые подряд или запятая в конце)."));
        // Only the first dash splits the item. Without a dash, both ends come from the whole item,
        // so "5" becomes the range 5..5.
        const qsizetype dash = item.indexOf(u'-');
        const QStringView firstText = (dash < 0 ? item : item.left(dash)).trimmed();
        const QStringView lastText = (dash < 0 ? item : item.mid(dash + 1)).trimmed();
        const std::optional<uint32_t> first = decimal(firstText);
        const std::optional<uint32_t> last = decimal(lastText);
        if (!first || !last) {
            // Digits too many to be an address are still an address out of range.
            const auto digits = [](QStringView t) {
                return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            };
            // "12345" is all digits, so it is reported as out of range. "1-2-3" has two dashes and
            // "5-" has an empty end, so both are reported as not an address.
            if (digits(firstText) && digits(lastText) && item.count(u'-') <= 1)
                return fail(outOfRange(item));
            return fail(notAnAddress(item));
        }
        // This check rejects 0 and everything from 248 to 9999.
        if (!inRange(*first) || !inRange(*last))
            return fail(outOfRange(item));
        if (*first > *last)
            return fail(
                QCoreApplication::translate("kve::AddressList", "Диапазон «%1» задан от большего адреса к меньшему.")
                    .arg(item));
        // Because last is at most 247, a never wraps. The taken array removes repeats across items
        // and overlapping ranges while keeping first-seen order: "5-7,6,1" gives 5,6,7,1.
        for (uint32_t a = *first; a <= *last; ++a)
            if (!taken[a]) {
                taken[a] = true;
                list.addresses.push_back(uint16_t(a));
            }
    }
    return list;
}

QString AddressListText(const std::vector<uint16_t>& addresses)
{
    QString text;
    // Only runs that rise by exactly one are joined, and the list is not sorted first. {1,3,5,6,7}
    // gives "1,3,5-7", {5,6} gives "5,6", {7,6,5} gives "7,6,5", and an empty vector gives an
    // empty text.
    for (size_t i = 0; i < addresses.size();) {
        size_t end = i + 1;
        while (end < addresses.size() && addresses[end] == addresses[end - 1] + 1)
            ++end;
        if (!text.isEmpty())
            text += u',';
        if (end - i >= 3) {
            text += QString::number(addresses[i]) + u'-' + QString::number(addresses[end - 1]);
        } else {
            text += QString::number(addresses[i]);
            if (end - i == 2)
                text += u',' + QString::number(addresses[i + 1]);
        }
        i = end;
    }
    return text;
}

} // namespace kve
