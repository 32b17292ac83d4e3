// SPDX-License-Identifier: MIT
// Measurement blocks, diagnostics blocks and the load error codes.

#include "device/operation_steps.h"
#include "device/operations.h"

#include <algorithm>

namespace kve {

using namespace steps;

namespace {

// The live, latched and constant blocks share one layout.
ExchangeStatus readMeasurementBlock(DeviceContext& device, uint16_t start, uint16_t& exception)
{
    Sequence sequence(device, exception);
    std::array<uint16_t, 11> words{};
    const bool ok = sequence.read(kNoWait, start, words);
    // The status is stored before ok is checked, so a failed read overwrites lastMeasurementStatus
    // while measurement keeps its last good values.
    device.params.lastMeasurementStatus = sequence.lastStatus();
    if (!ok)
        return sequence.status();
    MeasurementRecord& record = device.params.measurement;
    RegisterBlock<MeasurementRecord> layout = fields::kMeasurement;
    // kMeasurement is copied and its start moved to the block being read, because the same layout
    // serves the live, latched and constant addresses.
    layout.start = start;
    // PIZMF comes in the byte order that the block's own STATP names.
    record.byteOrder = FloatByteOrderFromCode(words[4] >> 14);
    DecodeRegisters(layout, start, std::span<const uint16_t>(words), record, record.byteOrder);
    // raw holds only the first seven words, unconverted.
    std::copy_n(words.begin(), record.raw.size(), record.raw.begin());
    // The transaction's own word: a read that needed a retry says so (0x8000).
    return sequence.lastStatus();
}

} // namespace

ExchangeStatus ReadMeasurement(DeviceContext& device, MeasurementBlock block, uint16_t& exception)
{
    // The enum's value is the block's start register.
    return readMeasurementBlock(device, static_cast<uint16_t>(block), exception);
}

ExchangeStatus ReadLatchedMeasurement(DeviceContext& device, uint16_t& exception)
{
    return readMeasurementBlock(device, reg::kLatchedMeasurement, exception);
}

ExchangeStatus LatchMeasurement(DeviceContext& device, uint16_t& exception)
{
    return writeOneWord(device, kNoWait, reg::kLatch, 1, u"Записать LATCH", exception);
}

ExchangeStatus ProbeMeasurement(DeviceContext& device, uint16_t& exception)
{
    // The probe skips Sequence: no wait, exception cleared by hand, the eleven words discarded and
    // the transport's status returned as is.
    exception = 0;
    std::array<uint16_t, 11> words{};
    return device.transport.ProbeRegisters(reg::kLiveMeasurement, uint8_t(words.size()), words.data(), exception);
}

ExchangeStatus ReadProcessingValues(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.read(100, fields::kProcessing, device.params.processing))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadAdcCodes(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.read(100, fields::kAdcCodes, device.params.adcCodes))
        return sequence.status();
    return 0;
}

ExchangeStatus ReadLoadErrors(DeviceContext& device, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.read(100, fields::kLoadErrors, device.params))
        return sequence.status();
    // A 100 ms pause follows a successful read before returning.
    sequence.readWait(100);
    return 0;
}

} // namespace kve
