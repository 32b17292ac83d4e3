// Measurement blocks, diagnostics blocks and the load error codes.

#include "device/operation_steps.h"
#include "device/operations.h"

#include <algorithm>

namespace kve {

using namespace steps;

namespace {

constexpr uint16_t kLatchedBlock = 768;

CheckedFloat checkedFloat(const uint16_t* words, FloatByteOrder order)
{
    const Parsed<float> decoded = DecodeFloat(words[0], words[1], order);
    return {decoded.value, decoded.failed};
}

ExchangeStatus readMeasurementBlock(DeviceContext& device, uint16_t start, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 11> words{};
    const bool ok = sequence.read(kNoWait, start, words);
    device.params.lastMeasurementStatus = sequence.lastStatus();
    if (!ok)
        return sequence.status();
    MeasurementRecord& record = device.params.measurement;
    record.byteOrder = FloatByteOrderFromCode(words[4] >> 14);
    record.PIZMF = checkedFloat(&words[0], record.byteOrder);
    record.relativeValue = words[2];
    record.IZMERR = words[3];
    record.STATP = words[4];
    record.BTN = words[7];
    record.TIZMF = checkedFloat(&words[8], FloatByteOrder::Order0123);
    std::copy_n(words.begin(), record.raw.size(), record.raw.begin());
    // The transaction's own word: a read that needed a retry says so (0x8000).
    return sequence.lastStatus();
}

} // namespace

ExchangeStatus ReadMeasurement(DeviceContext& device, MeasurementBlock block, uint16_t& exception)
{
    return readMeasurementBlock(device, static_cast<uint16_t>(block), exception);
}

ExchangeStatus ReadLatchedMeasurement(DeviceContext& device, uint16_t& exception)
{
    return readMeasurementBlock(device, kLatchedBlock, exception);
}

ExchangeStatus LatchMeasurement(DeviceContext& device, uint16_t& exception)
{
    return writeOneWord(device, kNoWait, 1047, 1, u"Записать LATCH", exception);
}

ExchangeStatus ReadProcessingValues(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 18> words{};
    if (!sequence.read(100, 288, words))
        return sequence.status();
    ProcessingValues& values = device.params.processing;
    CheckedFloat* floats[] = {&values.IZMPsenskpa, &values.IZMPsensun, &values.IZMPavr,
                              &values.IZMPsd,      &values.IZMPcutoff, &values.IZMPsqr,
                              &values.IZMTF,       &values.CPUTF};
    for (size_t i = 0; i < std::size(floats); ++i)
        *floats[i] = checkedFloat(&words[2 * i], FloatByteOrder::Order0123);
    values.EXERR = words[16];
    values.STATP = words[17];
    return 0;
}

ExchangeStatus ReadAdcCodes(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 12> words{};
    if (!sequence.read(100, 512, words))
        return sequence.status();
    AdcCodes& codes = device.params.adcCodes;
    codes.A1 = pairAt(&words[0]);
    codes.A2 = pairAt(&words[2]);
    codes.A3 = pairAt(&words[4]);
    codes.A4 = pairAt(&words[6]);
    codes.fifth = pairAt(&words[8]);
    codes.AERR = words[10];
    codes.supply = words[11];
    return 0;
}

ExchangeStatus ReadLoadErrors(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 16> words{};
    if (!sequence.read(100, 1008, words))
        return sequence.status();
    device.params.loadErrors = words;
    sequence.readWait(100);
    return 0;
}

} // namespace kve
