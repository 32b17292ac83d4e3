// SPDX-License-Identifier: MIT
// Identity, link parameters, write protection, command registers, code
// integrity, Metran compatibility and user registers.

#include "device/guard_words.h"
#include "device/operation_steps.h"
#include "device/operations.h"

namespace kve {

using namespace steps;

namespace {

// The identity and link words are kept twice: as read, and as the exchange
// page will write them. A read refreshes both copies of its fields.
bool readIdentityWords(Sequence& sequence, DeviceParams& params, uint16_t waitMs, uint16_t first, uint16_t count)
{
    // One word per register requested; a failed read returns before either exchange group is
    // touched.
    std::vector<uint16_t> words(count);
    if (!sequence.read(waitMs, first, words))
        return false;
    // Both copies take the same decoded words, so a read discards any edit the page had made to
    // these fields in exchangeToWrite.
    for (ExchangeGroup* group : {&params.exchange, &params.exchangeToWrite})
        DecodeRegisters(fields::kIdentityArea, first, std::span<const uint16_t>(words), *group);
    return true;
}

bool writeIdentityWords(Sequence& sequence, const DeviceParams& params, uint16_t waitMs, uint16_t first, uint16_t count,
                        QStringView label)
{
    // Sends from exchangeToWrite only; exchange is not updated here, so after a write it still
    // holds the values last read.
    return sequence.write(waitMs, fields::kIdentityArea, first, count, params.exchangeToWrite, label);
}

} // namespace

ExchangeStatus ReadModel(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // One register after a 100 ms read wait. Success returns 0, not lastStatus(), so a read that
    // needed a retry is not reported as such.
    if (!readIdentityWords(sequence, device.params, 100, reg::kModel, 1))
        return sequence.status();
    return 0;
}

ExchangeStatus WriteModel(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // Writes here wait 400 ms before the transaction, against 100 ms for the matching reads.
    if (!writeIdentityWords(sequence, device.params, 400, reg::kModel, 1, u"Записать model_new"))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadSerialAndDate(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!readIdentityWords(sequence, device.params, 100, reg::kSerialNumber, 2))
        return sequence.status();
    // Set as soon as the two serial words have arrived, so it stays true even if the date read
    // that follows fails.
    device.params.serialNumberRead = true;
    // Three words, day, month and year, decoded into both exchange groups.
    if (!readIdentityWords(sequence, device.params, 100, reg::kManufactureDate, 3))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadSerialAndUserText(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // No wait before either read here, unlike ReadSerialAndDate.
    if (!readIdentityWords(sequence, device.params, kNoWait, reg::kSerialNumber, 2))
        return sequence.status();
    device.params.serialNumberRead = true;
    // The user text goes straight into device.params through its own block, not into the exchange
    // groups.
    if (!sequence.read(kNoWait, fields::kUserText, device.params))
        return sequence.status();
    return 0;
}

ExchangeStatus WriteSerialAndDate(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!writeIdentityWords(sequence, device.params, 400, reg::kSerialNumber, 2,
                            u"Записать fack_num_new_hi, fack_num_new_lo. "))
        return sequence.status();
    // Runs only when the serial write succeeded; if this one fails, the serial number has already
    // been sent.
    if (!writeIdentityWords(sequence, device.params, 400, reg::kManufactureDate, 3,
                            u"Записать day_new, month_new, year_new. "))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadVersions(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!readIdentityWords(sequence, device.params, 100, reg::kVersions, 2))
        return sequence.status();
    // The trailing 100 ms pause comes only after a successful read; a failure returns without it.
    sequence.readWait(100);
    return 0;
}

ExchangeStatus WriteVersions(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!writeIdentityWords(sequence, device.params, 400, reg::kVersions, 2, u"Записать hard_new, soft_new. "))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadExchangeParams(DeviceContext& device, uint16_t& replyDelay, uint16_t& exception)
{
    Sequence sequence(device, exception);
    DeviceParams& params = device.params;
    std::array<uint16_t, 5> link{};
    if (!sequence.read(100, reg::kLinkParams, link))
        return sequence.status();
    for (ExchangeGroup* group : {&params.exchange, &params.exchangeToWrite})
        DecodeRegisters(fields::kIdentityArea, reg::kLinkParams, std::span<const uint16_t>(link), *group);
    // The same five words feed two layouts: the identity area decodes into each exchange group,
    // the link area into params' own fields.
    DecodeRegisters(fields::kLinkArea, reg::kLinkParams, std::span<const uint16_t>(link), params);
    uint16_t delay = 0;
    // The reply delay is a separate register, read with no wait; if it fails, the link words above
    // are already decoded and replyDelay keeps its value.
    if (!sequence.read(kNoWait, reg::kReplyDelay, {&delay, 1}))
        return sequence.status();
    // All three places get the same delay, so the page's pending DELY is reset to the device's.
    params.exchange.DELY = delay;
    params.exchangeToWrite.DELY = delay;
    replyDelay = delay;
    return 0;
}

ExchangeStatus WriteExchangeParams(DeviceContext& device, uint16_t replyDelay, uint16_t& exception)
{
    Sequence sequence(device, exception);
    DeviceParams& params = device.params;
    // fltype comes from params, encoded through the sensor settings block but only as its one word
    // at kFloatType.
    if (!sequence.write(400, fields::kSensorSettings, reg::kFloatType, 1, params, u"Запись fltype"))
        return sequence.status();
    // DELY is written from the argument, not from exchangeToWrite.DELY.
    if (!sequence.write(400, reg::kReplyDelay, {&replyDelay, 1}, u"Запись DELY"))
        return sequence.status();
    sequence.writeWait(300);
    // The pending link values are copied into exchange before they are sent, so exchange holds
    // them even when the write below fails.
    params.exchange.Net_num_new = params.exchangeToWrite.Net_num_new;
    params.exchange.ser_spd_new = params.exchangeToWrite.ser_spd_new;
    params.exchange.ser_parity_new = params.exchangeToWrite.ser_parity_new;
    // The link words go last, after the 300 ms pause and with no wait of their own; any earlier
    // failure stops before they are sent. Only three words, taken from exchange.
    if (!sequence.write(kNoWait, fields::kIdentityArea, reg::kLinkParams, 3, params.exchange,
                        u"Запись Net_num_new, ser_spd_new, ser_parity_new."))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadWatchdog(DeviceContext& device, uint16_t& exception)
{
    // wdt keeps its old value when the read fails, as readOneWord assigns only after success.
    return readOneWord(device, 100, reg::kWatchdog, device.params.wdt, exception);
}

ExchangeStatus WriteWatchdog(DeviceContext& device, uint16_t& exception)
{
    return writeOneWord(device, 400, reg::kWatchdog, device.params.wdt, u"Записать wdt. ", exception);
}

ExchangeStatus ReadTimeGapDev(DeviceContext& device, uint16_t& timeGapDev, uint16_t& exception)
{
    // TimeGapDev lives only in the caller's variable, not in params.
    return readOneWord(device, 100, reg::kTimeGapDev, timeGapDev, exception);
}

ExchangeStatus WriteTimeGapDev(DeviceContext& device, uint16_t timeGapDev, uint16_t& exception)
{
    return writeOneWord(device, 400, reg::kTimeGapDev, timeGapDev, u"Записать TimeGapDev. ", exception);
}

ExchangeStatus ReadInitModeFlag(DeviceContext& device, uint16_t& exception)
{
    return readOneWord(device, kNoWait, reg::kInitModeFlag, device.params.initModeFlag, exception);
}

ExchangeStatus ReadFloatType(DeviceContext& device, uint16_t& exception)
{
    return readOneWord(device, 100, reg::kFloatType, device.params.fltype, exception);
}

ExchangeStatus BlinkCommand(DeviceContext& device, uint16_t& exception)
{
    // Writes 1 to the blink register with no wait and no pause after it.
    return writeOneWord(device, kNoWait, reg::kBlink, 1, u"Команда на мигание.", exception);
}

ExchangeStatus UnlockWrites(DeviceContext& device, uint16_t& exception, bool& unlockSent)
{
    // Cleared first so every early return reports that no unlock word went out.
    unlockSent = false;
    Sequence sequence(device, exception);
    const std::array<uint16_t, 2> designator{device.guard.designator[0], device.guard.designator[1]};
    // Designator first, then USERLOCK; the designator pair is the same pair that ExpectedIdentity
    // puts in identity words 1 and 2.
    if (!sequence.write(400, reg::kUnlockDesignator, designator, u"Запись ULDESIG."))
        return sequence.status();
    sequence.writeWait(100);
    const std::array<uint16_t, 2> unlock{device.guard.unlockWord, device.guard.unlockWord};
    // Set before the write, because a failed status does not show whether the unlock word reached
    // the device.
    unlockSent = true;
    if (!sequence.write(100, reg::kUserLock, unlock, u"Запись USERLOCK."))
        return sequence.status();
    sequence.writeWait(100);
    return 0;
}

ExchangeStatus UnlockWrites(DeviceContext& device, uint16_t& exception)
{
    bool unlockSent = false;
    // For callers that do not need to know whether USERLOCK was written.
    return UnlockWrites(device, exception, unlockSent);
}

ExchangeStatus LockWrites(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    const std::array<uint16_t, 2> locked{0, 0};
    // Locking writes zeros to both USERLOCK words without sending the designator first.
    if (!sequence.write(400, reg::kUserLock, locked, u"Запись USERLOCK."))
        return sequence.status();
    sequence.writeWait(100);
    return 0;
}

ExchangeStatus ReadIdentity(DeviceContext& device, std::array<uint16_t, 3>& words, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 3> read{};
    // Read into a local, so the caller's words change only after success.
    if (!sequence.read(100, reg::kIdentity, read))
        return sequence.status();
    words = read;
    return 0;
}

IdentityCheck CheckIdentity(DeviceContext& device, ExchangeStatus& status, uint16_t& exception)
{
    // The check asks for a clean first answer, stricter than a read: a device
    // that needed a retry is not taken as confirmed.
    std::array<uint16_t, 3> words{};
    Sequence sequence(device, exception);
    const bool read = sequence.read(100, reg::kIdentity, words);
    // The transaction's own status is handed back whether or not the read succeeded.
    status = sequence.lastStatus();
    if (!read && nothingAnswered(status))
        return IdentityCheck::NoAnswer;
    if (!exchangeClean(status, exception))
        return IdentityCheck::NoMatch;
    // Compared word by word with designator 1, designator 2 and identity3, in that order.
    return words == ExpectedIdentity(device.guard) ? IdentityCheck::Match : IdentityCheck::NoMatch;
}

IdentityCheck CheckIdentity(DeviceContext& device)
{
    ExchangeStatus status = 0;
    // For callers that only want the verdict; status and exception are dropped.
    uint16_t exception = 0;
    return CheckIdentity(device, status, exception);
}

ExchangeStatus FactorySetCommand(DeviceContext& device, FactorySetAction action, uint16_t& exception)
{
    // RestoreFactorySettings writes 1; every other action writes the guard's unlock word to the
    // same register.
    const uint16_t command = action == FactorySetAction::RestoreFactorySettings ? uint16_t{1} : device.guard.unlockWord;
    return writeOneWord(device, 100, reg::kFactorySet, command, u"Записать FSET.", exception);
}

ExchangeStatus RequestHeadRead(DeviceContext& device, uint16_t& exception)
{
    // The unlock word doubles as the request value, written with no wait.
    return writeOneWord(device, kNoWait, reg::kHeadReadAsk, device.guard.unlockWord, u"Записать HEAD_READ_ASK",
                        exception);
}

ExchangeStatus ReadProgramChecksum(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // No wait; the checksum block's fields are decoded straight into params.
    if (!sequence.read(kNoWait, fields::kChecksum, device.params))
        return sequence.status();
    return 0;
}

ExchangeStatus WriteChecksumReference(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // Only the one reference word of the checksum block is sent, encoded from params, followed by
    // a 300 ms pause.
    if (!sequence.write(100, fields::kChecksum, reg::kChecksumReference, 1, device.params, u"Записать pgmcsacnt1."))
        return sequence.status();
    sequence.writeWait(300);
    return 0;
}

ExchangeStatus ReadMetranParams(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.read(100, fields::kMetran, device.params))
        return sequence.status();
    return 0;
}

ExchangeStatus WriteMetranParams(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    // The whole Metran block at its own start and length, 100 ms before and 300 ms after.
    if (!sequence.write(100, fields::kMetran, device.params, u"Запись msenstype, mox, mcl, mdest, mprecis, mmat."))
        return sequence.status();
    sequence.writeWait(300);
    return 0;
}

ExchangeStatus ReadUserRegisters(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.read(100, fields::kUserRegisters, device.params))
        return sequence.status();
    sequence.readWait(100);
    return 0;
}

ExchangeStatus WriteUserRegisters(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.write(kNoWait, fields::kUserRegisters, device.params, u"Записать USR_REG_HOLD."))
        return sequence.status();
    sequence.writeWait(300);
    // After the 300 ms pause the waiter gets one more event-processing call before success is
    // returned.
    device.waiter.ProcessEvents();
    return 0;
}

} // namespace kve
