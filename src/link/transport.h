// SPDX-License-Identifier: MIT
#pragma once

#include "link/modbus_protocol.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace kve {

// The 16-bit outcome word of one transaction; 0 is success.
using ExchangeStatus = uint16_t;

inline constexpr ExchangeStatus kLineError = 0x0001;
inline constexpr ExchangeStatus kWrongLength = 0x0002;
inline constexpr ExchangeStatus kWrongAddress = 0x0004;
inline constexpr ExchangeStatus kWrongFunction = 0x0008;
inline constexpr ExchangeStatus kDeviceException = 0x0010;
inline constexpr ExchangeStatus kCrcMismatch = 0x0020;
inline constexpr ExchangeStatus kNothingReceived = 0x0040;
// The port was not open for the exchange: its device went away (adapter
// unplugged, hung up) or could not be opened again. Set with what the attempt
// found otherwise (nothing received, as a rule).
inline constexpr ExchangeStatus kPortGone = 0x0080;
// Nothing was sent: the link's address is 0, the broadcast, which no device
// answers, so a request there could only wait out its time-outs.
inline constexpr ExchangeStatus kBroadcastRefused = 0x0100;
// Modbus TCP: what came was an answer with another transaction identifier
// than the request's, and none with its own came; set with the length bit,
// so the retry mask treats it as any answer that is not the one awaited.
inline constexpr ExchangeStatus kWrongTransaction = 0x0200;
// Modbus TCP: the answer's MBAP header does not hold: its protocol is not 0,
// or its length disagrees with the answer it announces or with what came
// before the time-out (a connection closed mid-answer). Set with the length bit.
inline constexpr ExchangeStatus kBadMbapHeader = 0x0400;
inline constexpr ExchangeStatus kRetried = 0x8000;

// Exactly clean: the first attempt was answered without a fault. Stricter
// than readSucceeded and writeSucceeded, which also take an answer that came
// only on a later attempt (the retried bit alone); what must not trust a
// line that needed a retry (the identity check, the bus search, a page that
// stops on any sign of trouble) asks this.
inline bool exchangeClean(ExchangeStatus status, uint16_t exception)
{
    return status == 0 && exception == 0;
}
// The retried bit alone is success: the device did answer, on a later attempt.
inline bool readSucceeded(ExchangeStatus status, uint16_t exception)
{
    return exchangeClean(status & ~kRetried, exception);
}
// A write the device confirmed on a later attempt is written: the registers
// hold the values either way (a first attempt whose answer was lost wrote the
// same words), so the sequence it belongs to goes on.
inline bool writeSucceeded(ExchangeStatus status, uint16_t exception)
{
    return readSucceeded(status, exception);
}
// No answer at all came back: the device is silent, the port is gone, or the
// request was never sent.
inline bool nothingAnswered(ExchangeStatus status)
{
    return (status & (kNothingReceived | kPortGone | kBroadcastRefused)) != 0;
}

// No device answered at this address: nothing came back at all, or the
// Modbus TCP gateway in front of it says that it did not answer. Whoever
// looks for devices takes either as an empty address.
inline bool noDeviceAnswered(ExchangeStatus status, uint16_t exception)
{
    return nothingAnswered(status) || ((status & kDeviceException) && exception == modbus::kGatewayTargetFailed);
}

// The two bus transactions, as the register operations above see them. The
// Modbus master implements it on the serial port; tests record and script it.
class RegisterTransport
{
public:
    virtual ~RegisterTransport() = default;
    // Function 3: count holding registers from start into values[0..count-1].
    virtual ExchangeStatus ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) = 0;
    // Function 16; the label only goes to the exchange log ("Запись SHIFT").
    virtual ExchangeStatus WriteRegisters(uint16_t start, uint8_t count, const uint16_t* values, uint16_t& exception,
                                          QStringView label) = 0;
    // Function 3 as the fast bus search asks it: does anyone answer here at
    // all? One attempt with no pause, and the answer awaited only as long as
    // the longest reply delay a device may have been given. A transport
    // without such a read does an ordinary one.
    virtual ExchangeStatus ProbeRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception)
    {
        return ReadRegisters(start, count, values, exception);
    }
};

// The two independent wait channels of PumpWait.
enum class WaitChannel
{
    Read,  // before register reads
    Write, // around writes and between attempts
};

// Waits keep the window alive: the window's waiter processes events while the
// time passes; tests use an instant or recording one.
class Waiter
{
public:
    virtual ~Waiter() = default;
    virtual void PumpWait(WaitChannel channel, uint16_t milliseconds) = 0;
    // Lets pending window events run (repaints, timers) without waiting and
    // without user input; a no-op in tests.
    virtual void ProcessEvents() {}
};

} // namespace kve
