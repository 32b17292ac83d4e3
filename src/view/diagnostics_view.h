// SPDX-License-Identifier: MIT
#pragma once

// What the two diagnostics pages make of the ADC block and the processing
// block: the panels' texts, the hints that spell out the error and state
// words, the running minimum and maximum of the converter codes, and the log
// lines. Plain C++ over the register mirror, independent of the locale.

#include "device/device_params.h"
#include "link/exchange_log.h"

#include <cstdint>
#include <string>

namespace kve {

// The converter is 24-bit: a code's share of full scale is code / (2^24 - 1).
inline constexpr uint32_t kAdcFullScale = 16777215;

// Minimum, maximum and spread of one channel's codes over repeated readings,
// compared as unsigned 32-bit values.
struct CodeTracking
{
    uint32_t maximum = 0;
    uint32_t minimum = 0xFFFFFFFFu;
    uint32_t spread = 0;

    void track(uint32_t code);
};

// Only the two main channels are tracked and shown.
struct AdcTracking
{
    CodeTracking a1;
    CodeTracking a2;

    void track(const AdcCodes& codes);
    void reset() { *this = AdcTracking{}; }
};

// The width of a bar for code in a frame frameWidth pixels wide: the whole
// part of its share of full scale; a code beyond 24 bits fills the frame.
int AdcBarWidth(uint32_t code, int frameWidth);

// "Код ошибки АЦП", then " АЦП не ответил" for bit 0 and once more for any of
// bits 1-4.
std::string AdcErrorHint(uint16_t aerr);

struct AdcChannelView
{
    std::string code;    // "%X", the last four digits set apart: "80 ' 0000"
    std::string share;   // "%-5.2f" of the share in percent, then "%"
    std::string minimum; // grouped hex, as code
    std::string maximum;
    std::string spread;
};

// The ADC page's panels for one refresh.
struct AdcCodesView
{
    AdcChannelView a1; // Panel13-Panel17
    AdcChannelView a2; // Panel19-Panel23
    std::string fifth; // Panel25, the row the page labels "A4"
    std::string error; // Panel26, AERR in decimal
    std::string errorHint;
    std::string supply; // Panel27, row "PWR"
};

AdcCodesView ViewAdcCodes(const AdcCodes& codes, const AdcTracking& tracking);

// The hint of the processing page's error word: "Код ошибки в измерении" when
// it is 0, otherwise a blank and the texts of the set bits 0-8 in bit order.
std::string ProcessingErrorHint(uint16_t exerr);
// The hint of the state word: a blank, the byte order, the unit (codes 0-10),
// and the processing stages that are on ("Обработки нет" when none is).
std::string ProcessingStateHint(uint16_t statp);

// The processing page's panels for one refresh.
struct ProcessingView
{
    std::string IZMPsenskpa; // Panel28, "%-11.4f"
    std::string IZMPsensun;  // Panel30
    std::string IZMPavr;     // Panel31
    std::string IZMPsd;      // Panel29
    std::string IZMPcutoff;  // Panel32
    std::string IZMPsqr;     // Panel33
    std::string IZMTF;       // Panel34
    std::string CPUTF;       // Panel35, "%-5.0f"
    std::string EXERR;       // Panel36, "%04X"
    std::string STATP;       // Panel37
    std::string unit;        // Label183 and the three labels beside it
    std::string errorHint;   // Panel36
    std::string stateHint;   // Panel37
};

ProcessingView ViewProcessingValues(const ProcessingValues& values);

// "hh:mm:ss  A1=%i  A2=%i  A3=%i A4=%i AERR=%4x    " and CR LF: the first four
// codes as signed decimals; the fifth code and the supply word are not logged.
std::string AdcLogLine(const AdcCodes& codes, const LogTime& time);
// "hh:mm:ss  IZMPsenskpa=%11.4f ... IZMTF=%11.4f  dumm=%11.4f  EXERR=%4x
// STATP=%4x  " and CR LF: the first seven values in block order, then a
// "dumm" of 0 where CPUTF would be.
std::string ProcessingLogLine(const ProcessingValues& values, const LogTime& time);

} // namespace kve
