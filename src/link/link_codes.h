// SPDX-License-Identifier: MIT
#pragma once

// The link's codes as the files, the link bar, kvectl and the device's own
// registers (ser_spd_new, ser_parity_new) all number them, and the port's
// name as the user knows it.

#include <QString>

#include <cstdint>

namespace kve {

// Baud-rate index codes. The device's speed code register uses the same
// numbers, but only 1200 … 115200: those are the speed codes.
enum BaudIndex : uint16_t
{
    kBaudIndex110 = 0,
    kBaudIndex300 = 1,
    kBaudIndex600 = 2,
    kBaudIndex1200 = 3,
    kBaudIndex2400 = 4,
    kBaudIndex4800 = 5,
    kBaudIndex9600 = 6,
    kBaudIndex19200 = 7,
    kBaudIndex38400 = 8,
    kBaudIndex57600 = 9,
    kBaudIndex115200 = 10,
};
inline constexpr uint16_t kLastBaudIndex = kBaudIndex115200;
inline constexpr uint16_t kFirstSpeedCode = kBaudIndex1200;
inline constexpr uint16_t kLastSpeedCode = kBaudIndex115200;

// The rate of a speed code ("1200" … "115200"); empty for any other code.
const char* BaudRateText(uint16_t speedCode);

// Whether a device can be given this rate (and dev.dat can name it).
constexpr bool isSpeedCode(uint16_t code)
{
    return code >= kFirstSpeedCode && code <= kLastSpeedCode;
}
// The code itself when it is a speed code; else 19200, the rate the link
// falls back to wherever a code names no rate.
constexpr uint16_t speedCodeOr19200(uint16_t code)
{
    return isSpeedCode(code) ? code : uint16_t(kBaudIndex19200);
}

// Parity codes. Any other value is taken as no parity.
enum ParityCode : uint16_t
{
    kParityNone = 0,
    kParityOdd = 1,
    kParityEven = 2,
};
inline constexpr uint16_t kParityCodes = 3;

// Whether the line runs with a parity bit (and checks it).
constexpr bool parityOn(uint16_t parity)
{
    return parity == kParityOdd || parity == kParityEven;
}

// A network address the tool treats as its own case, not Modbus's: an
// exchange there is sent and received but never checked, and counts as a
// success with no values.
inline constexpr uint16_t kUncheckedAddress = 255;

// "COM" + n: the port's name as the port box, the summaries, ports.dat and
// the messages show it.
QString PortName(uint16_t portNumber);

} // namespace kve
