// Identity, link parameters, write protection, command registers, code
// integrity, Metran compatibility and user registers.

#include "device/operation_steps.h"
#include "device/guard_words.h"
#include "device/operations.h"

namespace kve {

using namespace steps;

ExchangeStatus ReadModel(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    uint16_t model = 0;
    if (!sequence.read(100, 1024, {&model, 1}))
        return sequence.status();
    device.params.exchange.model_new = model;
    device.params.exchangeToWrite.model_new = model;
    return 0;
}

ExchangeStatus WriteModel(DeviceContext& device, uint16_t& exception)
{
    return writeOneWord(device, 400, 1024, device.params.exchangeToWrite.model_new,
                        u"Записать model_new", exception);
}

ExchangeStatus ReadSerialAndDate(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    DeviceParams& params = device.params;
    std::array<uint16_t, 2> serial{};
    if (!sequence.read(100, 1025, serial))
        return sequence.status();
    for (ExchangeGroup* group : {&params.exchange, &params.exchangeToWrite}) {
        group->fack_num_new_hi = serial[0];
        group->fack_num_new_lo = serial[1];
    }
    std::array<uint16_t, 3> date{};
    if (!sequence.read(100, 1029, date))
        return sequence.status();
    for (ExchangeGroup* group : {&params.exchange, &params.exchangeToWrite}) {
        group->day_new = date[0];
        group->month_new = date[1];
        group->year_new = date[2];
    }
    return 0;
}

ExchangeStatus WriteSerialAndDate(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    const ExchangeGroup& group = device.params.exchangeToWrite;
    const std::array<uint16_t, 2> serial{group.fack_num_new_hi, group.fack_num_new_lo};
    if (!sequence.write(400, 1025, serial, u"Записать fack_num_new_hi, fack_num_new_lo. "))
        return sequence.status();
    const std::array<uint16_t, 3> date{group.day_new, group.month_new, group.year_new};
    if (!sequence.write(400, 1029, date, u"Записать day_new, month_new, year_new. "))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadVersions(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 2> versions{};
    if (!sequence.read(100, 1027, versions))
        return sequence.status();
    for (ExchangeGroup* group : {&device.params.exchange, &device.params.exchangeToWrite}) {
        group->hard_new = versions[0];
        group->soft_new = versions[1];
    }
    sequence.readWait(100);
    return 0;
}

ExchangeStatus WriteVersions(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    const ExchangeGroup& group = device.params.exchangeToWrite;
    const std::array<uint16_t, 2> versions{group.hard_new, group.soft_new};
    if (!sequence.write(400, 1027, versions, u"Записать hard_new, soft_new. "))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadExchangeParams(DeviceContext& device, uint16_t& replyDelay, uint16_t& exception)
{
    Sequence sequence(device, exception);
    DeviceParams& params = device.params;
    std::array<uint16_t, 5> link{};
    if (!sequence.read(100, 1032, link))
        return sequence.status();
    for (ExchangeGroup* group : {&params.exchange, &params.exchangeToWrite}) {
        group->Net_num_new = link[0];
        group->ser_spd_new = link[1];
        group->ser_parity_new = link[2];
    }
    params.word1035 = link[3];
    params.wdt = link[4];
    uint16_t delay = 0;
    if (!sequence.read(kNoWait, 1050, {&delay, 1}))
        return sequence.status();
    params.exchange.DELY = delay;
    params.exchangeToWrite.DELY = delay;
    replyDelay = delay;
    return 0;
}

ExchangeStatus WriteExchangeParams(DeviceContext& device, uint16_t replyDelay, uint16_t& exception)
{
    Sequence sequence(device, exception);
    DeviceParams& params = device.params;
    if (!sequence.write(400, 1302, {&params.fltype, 1}, u"Запись fltype"))
        return sequence.status();
    if (!sequence.write(400, 1050, {&replyDelay, 1}, u"Запись DELY"))
        return sequence.status();
    sequence.writeWait(300);
    params.exchange.Net_num_new = params.exchangeToWrite.Net_num_new;
    params.exchange.ser_spd_new = params.exchangeToWrite.ser_spd_new;
    params.exchange.ser_parity_new = params.exchangeToWrite.ser_parity_new;
    const std::array<uint16_t, 3> link{params.exchange.Net_num_new, params.exchange.ser_spd_new,
                                       params.exchange.ser_parity_new};
    if (!sequence.write(kNoWait, 1032, link, u"Запись Net_num_new, ser_spd_new, ser_parity_new."))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadWatchdog(DeviceContext& device, uint16_t& exception)
{
    return readOneWord(device, 100, 1036, device.params.wdt, exception);
}

ExchangeStatus WriteWatchdog(DeviceContext& device, uint16_t& exception)
{
    return writeOneWord(device, 400, 1036, device.params.wdt, u"Записать wdt. ", exception);
}

ExchangeStatus ReadTimeGapDev(DeviceContext& device, uint16_t& timeGapDev, uint16_t& exception)
{
    return readOneWord(device, 100, 1051, timeGapDev, exception);
}

ExchangeStatus WriteTimeGapDev(DeviceContext& device, uint16_t timeGapDev, uint16_t& exception)
{
    return writeOneWord(device, 400, 1051, timeGapDev, u"Записать TimeGapDev. ", exception);
}

ExchangeStatus ReadInitModeFlag(DeviceContext& device, uint16_t& exception)
{
    return readOneWord(device, kNoWait, 1048, device.params.initModeFlag, exception);
}

ExchangeStatus ReadFloatType(DeviceContext& device, uint16_t& exception)
{
    return readOneWord(device, 100, 1302, device.params.fltype, exception);
}

ExchangeStatus BlinkCommand(DeviceContext& device, uint16_t& exception)
{
    return writeOneWord(device, kNoWait, 1046, 1, u"Команда на мигание.", exception);
}

ExchangeStatus UnlockWrites(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    const std::array<uint16_t, 2> designator{device.guard.designator[0], device.guard.designator[1]};
    if (!sequence.write(400, 1264, designator, u"Запись ULDESIG."))
        return sequence.status();
    sequence.writeWait(100);
    const std::array<uint16_t, 2> unlock{device.guard.unlockWord, device.guard.unlockWord};
    if (!sequence.write(100, 1278, unlock, u"Запись USERLOCK."))
        return sequence.status();
    sequence.writeWait(100);
    return 0;
}

ExchangeStatus LockWrites(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    const std::array<uint16_t, 2> locked{0, 0};
    if (!sequence.write(400, 1278, locked, u"Запись USERLOCK."))
        return sequence.status();
    sequence.writeWait(100);
    return 0;
}

ExchangeStatus ReadIdentity(DeviceContext& device, std::array<uint16_t, 3>& words, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 3> read{};
    if (!sequence.read(100, 1152, read))
        return sequence.status();
    words = read;
    return 0;
}

IdentityCheck CheckIdentity(DeviceContext& device)
{
    // The check asks for a clean first answer, stricter than a read: a device
    // that needed a retry is not taken as confirmed.
    std::array<uint16_t, 3> words{};
    uint16_t exception = 0;
    Sequence sequence(device, exception);
    if (!sequence.read(100, 1152, words) || sequence.lastStatus() != 0)
        return IdentityCheck::NoMatch;
    return words == ExpectedIdentity(device.guard) ? IdentityCheck::Match : IdentityCheck::NoMatch;
}

ExchangeStatus FactorySetCommand(DeviceContext& device, FactorySetAction action, uint16_t& exception)
{
    const uint16_t command =
        action == FactorySetAction::RestoreFactorySettings ? uint16_t{1} : device.guard.unlockWord;
    return writeOneWord(device, 100, 1276, command, u"Записать FSET.", exception);
}

ExchangeStatus RequestHeadRead(DeviceContext& device, uint16_t& exception)
{
    return writeOneWord(device, kNoWait, 1277, device.guard.unlockWord, u"Записать HEAD_READ_ASK",
                        exception);
}

ExchangeStatus ReadProgramChecksum(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 2> words{};
    if (!sequence.read(kNoWait, 1150, words))
        return sequence.status();
    device.params.programChecksum = words[0];
    device.params.pgmcsacnt1 = words[1];
    return 0;
}

ExchangeStatus WriteChecksumReference(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.write(100, 1151, {&device.params.pgmcsacnt1, 1}, u"Записать pgmcsacnt1."))
        return sequence.status();
    sequence.writeWait(300);
    return 0;
}

ExchangeStatus ReadMetranParams(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 22> words{};
    if (!sequence.read(100, 1546, words))
        return sequence.status();
    DeviceParams& params = device.params;
    params.msenstype = words[0];
    params.mox = words[1];
    params.mcl = words[2];
    params.mdest = words[3];
    params.mprecis = words[4];
    params.mmat = words[5];
    std::copy_n(words.begin() + 6, params.mdat.size(), params.mdat.begin());
    return 0;
}

ExchangeStatus WriteMetranParams(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    const DeviceParams& params = device.params;
    std::array<uint16_t, 22> words{params.msenstype, params.mox,     params.mcl,
                                   params.mdest,     params.mprecis, params.mmat};
    std::copy(params.mdat.begin(), params.mdat.end(), words.begin() + 6);
    if (!sequence.write(100, 1546, words, u"Запись msenstype, mox, mcl, mdest, mprecis, mmat."))
        return sequence.status();
    sequence.writeWait(300);
    return 0;
}

ExchangeStatus ReadUserRegisters(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 8> words{};
    if (!sequence.read(100, 65528, words))
        return sequence.status();
    device.params.USR_REG_HOLD = words;
    sequence.readWait(100);
    return 0;
}

ExchangeStatus WriteUserRegisters(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.write(kNoWait, 65528, device.params.USR_REG_HOLD, u"Записать USR_REG_HOLD."))
        return sequence.status();
    sequence.writeWait(300);
    device.waiter.ProcessEvents();
    return 0;
}

} // namespace kve
