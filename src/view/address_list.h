// SPDX-License-Identifier: MIT
#pragma once

// A list of network addresses as the user types it: "1,3,5-7". The line poll
// page and kvectl's --address read it the same way.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace kve {

// The addresses a device can be given; 0 is the broadcast, which no device
// answers, and 248..255 are never assigned.
inline constexpr uint16_t kFirstDeviceAddress = 1;
inline constexpr uint16_t kLastDeviceAddress = 247;

struct AddressList
{
    // In the order typed, each once: a repeated address is polled once.
    std::vector<uint16_t> addresses;
    // Not empty: why the text is not a list, in Russian; addresses is empty then.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Items separated by commas (blanks around them allowed), each a decimal
// address or a range "FIRST-LAST" with FIRST not above LAST.
AddressList ParseAddressList(QStringView text);

// The list written back in its shortest form: runs of three or more
// consecutive addresses as ranges ("1,3,5-7").
QString AddressListText(const std::vector<uint16_t>& addresses);

} // namespace kve
