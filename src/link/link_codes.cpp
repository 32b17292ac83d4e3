// SPDX-License-Identifier: MIT
#include "link/link_codes.h"

#include <iterator>

namespace kve {

const char* BaudRateText(uint16_t speedCode)
{
    // Speed code 3 maps to index 0, "1200", and code 10 maps to "115200". The static_assert keeps
    // the table the same length as the speed-code range.
    static const char* const kRates[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    static_assert(std::size(kRates) == kLastSpeedCode - kFirstSpeedCode + 1);
    return isSpeedCode(speedCode) ? kRates[speedCode - kFirstSpeedCode] : "";
}

QString PortName(uint16_t portNumber)
{
    // Port number 3 gives "COM3".
    return QStringLiteral("COM") + QString::number(portNumber);
}

} // namespace kve
