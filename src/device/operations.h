// SPDX-License-Identifier: MIT
#pragma once

// The named operations on the transmitter's register groups. Each runs its
// transactions in a fixed order with fixed waits between them, stops at the
// first failed transaction and returns that transaction's status; exception
// receives the Modbus exception code (0 unless the device answered with one).
// After the last transaction an operation returns 0, except the measurement
// reads, which return their single transaction's word (0x8000 after a retry).
//
// A transaction counts as failed when its status has a bit below 0x8000 or an
// exception code. The retried bit alone is success, for writes too: a write
// the device confirmed on a later attempt is written (a first attempt whose
// answer was lost wrote the same words), and stopping there would leave the
// settings half written.
//
// Reads store each group into DeviceParams as soon as that group has arrived;
// a failure leaves the failing group and all later ones as they were. Writes
// send what DeviceParams holds. Operations that take a BusyDisplay show their
// text for the whole sequence and hide it on every exit.

#include "device/busy_display.h"
#include "device/device_context.h"
#include "device/registers.h"

#include <array>
#include <cstdint>

namespace kve {

enum class MeasurementBlock : uint16_t
{
    Live = reg::kLiveMeasurement,
    Constant = reg::kConstantMeasurement, // fixed test values in the same layout
};

// Measurement. lastMeasurementStatus (the same word as the result) is stored
// after every read, the record only after a good one.
ExchangeStatus ReadMeasurement(DeviceContext& device, MeasurementBlock block, uint16_t& exception);
ExchangeStatus ReadLatchedMeasurement(DeviceContext& device, uint16_t& exception);
ExchangeStatus LatchMeasurement(DeviceContext& device, uint16_t& exception);
// Whether a device answers the live block here, asked as the fast bus search
// asks (RegisterTransport::ProbeRegisters); nothing is stored.
ExchangeStatus ProbeMeasurement(DeviceContext& device, uint16_t& exception);

// Diagnostics.
ExchangeStatus ReadProcessingValues(DeviceContext& device, uint16_t& exception);
ExchangeStatus ReadAdcCodes(DeviceContext& device, uint16_t& exception);
ExchangeStatus ReadLoadErrors(DeviceContext& device, uint16_t& exception);

// Identity and link parameters. Reads fill both copies of ExchangeGroup; writes
// send exchangeToWrite.
ExchangeStatus ReadModel(DeviceContext& device, uint16_t& exception);
ExchangeStatus WriteModel(DeviceContext& device, uint16_t& exception);
ExchangeStatus ReadSerialAndDate(DeviceContext& device, uint16_t& exception);
ExchangeStatus WriteSerialAndDate(DeviceContext& device, uint16_t& exception);
ExchangeStatus ReadVersions(DeviceContext& device, uint16_t& exception);
// The serial number and the user text, without the pauses of the pages'
// reads: what tells one device of a line from another in the line poll.
ExchangeStatus ReadSerialAndUserText(DeviceContext& device, uint16_t& exception);
ExchangeStatus WriteVersions(DeviceContext& device, uint16_t& exception);
// DELY also goes to replyDelay (the link settings' mirror of it).
ExchangeStatus ReadExchangeParams(DeviceContext& device, uint16_t& replyDelay, uint16_t& exception);
// Sends fltype, then replyDelay as DELY, then the to-write address, speed and
// parity, which become the current ones just before they are sent.
ExchangeStatus WriteExchangeParams(DeviceContext& device, uint16_t replyDelay, uint16_t& exception);
ExchangeStatus ReadWatchdog(DeviceContext& device, uint16_t& exception);
ExchangeStatus WriteWatchdog(DeviceContext& device, uint16_t& exception);
// TimeGapDev lives in the link settings; these move it in and out of there.
ExchangeStatus ReadTimeGapDev(DeviceContext& device, uint16_t& timeGapDev, uint16_t& exception);
ExchangeStatus WriteTimeGapDev(DeviceContext& device, uint16_t timeGapDev, uint16_t& exception);
ExchangeStatus ReadInitModeFlag(DeviceContext& device, uint16_t& exception);
ExchangeStatus ReadFloatType(DeviceContext& device, uint16_t& exception);
ExchangeStatus BlinkCommand(DeviceContext& device, uint16_t& exception);

// Write protection and identity. Parameter writes go between the two through
// UnlockedWrites (device/unlocked_writes.h), which sends the lock whenever the
// unlock may have taken effect.
ExchangeStatus UnlockWrites(DeviceContext& device, uint16_t& exception);
// unlockSent: whether the unlock words went to USERLOCK (answered or not);
// until they have, the device cannot have been unlocked.
ExchangeStatus UnlockWrites(DeviceContext& device, uint16_t& exception, bool& unlockSent);
ExchangeStatus LockWrites(DeviceContext& device, uint16_t& exception);
// The three identity words; nothing is stored.
ExchangeStatus ReadIdentity(DeviceContext& device, std::array<uint16_t, 3>& words, uint16_t& exception);

enum class IdentityCheck
{
    Match,
    NoMatch,  // an answer, but not a clean one with the expected words: ask whether to go on
    NoAnswer, // nothing came back (or nothing could be sent): report the exchange, write nothing
};
// Runs ReadIdentity; a match needs status exactly 0 and the expected words.
// status and exception: the read's outcome, for reporting a NoAnswer.
IdentityCheck CheckIdentity(DeviceContext& device, ExchangeStatus& status, uint16_t& exception);
IdentityCheck CheckIdentity(DeviceContext& device);

// Command registers.
enum class FactorySetAction
{
    RestoreFactorySettings, // writes 1
    StoreAsFactorySettings, // writes the guard command word
};
// Needs UnlockWrites first.
ExchangeStatus FactorySetCommand(DeviceContext& device, FactorySetAction action, uint16_t& exception);
// The device reloads its polynomials from the sensor head and stays silent for
// almost a minute; no unlock needed.
ExchangeStatus RequestHeadRead(DeviceContext& device, uint16_t& exception);

// Sensor settings.
ExchangeStatus ReadUnit(DeviceContext& device, uint16_t& exception);
ExchangeStatus ReadSensorSettings(DeviceContext& device, BusyDisplay& busy, uint16_t& exception);
ExchangeStatus WriteSensorSettings(DeviceContext& device, BusyDisplay& busy, uint16_t& exception);
ExchangeStatus WriteShiftAndRange(DeviceContext& device, BusyDisplay& busy, uint16_t& exception);
ExchangeStatus ReadShiftGroup(DeviceContext& device, uint16_t& exception);
ExchangeStatus WriteShiftGroup(DeviceContext& device, uint16_t& exception);
ExchangeStatus ReadRangeGroup(DeviceContext& device, uint16_t& exception);
ExchangeStatus WriteRangeGroup(DeviceContext& device, uint16_t& exception);
// diap_min and diap_max alone (1288..1291), the sensor range the user zero is
// measured against.
ExchangeStatus ReadSensorRange(DeviceContext& device, uint16_t& exception);
ExchangeStatus ReadHeadCheck(DeviceContext& device, uint16_t& exception);
// The whole XHCHK word goes back: only bit 0 is the page's, the rest stays as read.
ExchangeStatus WriteHeadCheck(DeviceContext& device, BusyDisplay& busy, uint16_t& exception);
// The XHCHK word to send: the word as last read with bit 0 taken from the
// "check the head number at power-on" box.
uint16_t HeadCheckWordToWrite(uint16_t lastReadWord, bool ticked);
ExchangeStatus ReadAdcSettings(DeviceContext& device, uint16_t& exception);
ExchangeStatus WriteAdcSettings(DeviceContext& device, uint16_t& exception);

// Polynomials. The read keeps all 234 words 1341..1574 and decodes the
// coefficients once all three blocks have arrived; a failed block leaves both
// the words and the coefficients as they were.
ExchangeStatus ReadPolynomials(DeviceContext& device, uint16_t& exception);
ExchangeStatus WritePolynomials(DeviceContext& device, BusyDisplay& busy, uint16_t& exception);
// What the head-check and polynomial writes send back without owning it, read
// just before them: the whole XHCHK word (the page sets bit 0 alone) and
// registers 1475..1504 (the second frame's tail). Both are stored, or neither.
ExchangeStatus ReadKeptPolynomialWords(DeviceContext& device, uint16_t& exception);
// The 164 words sent to 1341..1504: the coefficients, then registers 1475..1504
// as last read (the device's own content of that area goes back unchanged).
std::array<uint16_t, reg::kPolynomialWriteWords> PolynomialWriteBuffer(const DeviceParams& params);
// The coefficients held in a polynomial image.
PolynomialSet DecodePolynomials(const std::array<uint16_t, kPolynomialImageWords>& image);

// Code integrity, Metran compatibility, user registers.
ExchangeStatus ReadProgramChecksum(DeviceContext& device, uint16_t& exception);
ExchangeStatus WriteChecksumReference(DeviceContext& device, uint16_t& exception);
ExchangeStatus ReadMetranParams(DeviceContext& device, uint16_t& exception);
ExchangeStatus WriteMetranParams(DeviceContext& device, uint16_t& exception);
ExchangeStatus ReadUserRegisters(DeviceContext& device, uint16_t& exception);
ExchangeStatus WriteUserRegisters(DeviceContext& device, uint16_t& exception);

} // namespace kve
