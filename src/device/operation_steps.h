// SPDX-License-Identifier: MIT
#pragma once

// Building blocks of the operations: one transaction with the wait before it,
// over raw words or over a register block's fields. Private to the device layer.

#include "device/device_context.h"
#include "device/register_fields.h"

#include <QStringView>

#include <cstdint>
#include <span>
#include <vector>

namespace kve::steps {

inline constexpr uint16_t kNoWait = 0;

// One operation's run of transactions. Each step waits (unless kNoWait), runs
// its transaction and tells whether the operation may go on; after a failure
// status() is what the operation returns.
class Sequence
{
public:
    Sequence(DeviceContext& device, uint16_t& exception) : m_device(device), m_exception(exception) { m_exception = 0; }

    bool read(uint16_t waitMs, uint16_t start, std::span<uint16_t> values)
    {
        if (waitMs != kNoWait)
            m_device.waiter.PumpWait(WaitChannel::Read, waitMs);
        m_status = m_device.transport.ReadRegisters(start, static_cast<uint8_t>(values.size()), values.data(),
                                                    m_exception);
        return readSucceeded(m_status, m_exception);
    }

    bool write(uint16_t waitMs, uint16_t start, std::span<const uint16_t> values, QStringView label)
    {
        if (waitMs != kNoWait)
            m_device.waiter.PumpWait(WaitChannel::Write, waitMs);
        m_status = m_device.transport.WriteRegisters(start, static_cast<uint8_t>(values.size()), values.data(),
                                                     m_exception, label);
        return writeSucceeded(m_status, m_exception);
    }

    // The registers first..first+count-1 of block, decoded into record once
    // they have arrived; a failed read leaves record as it was.
    template <class Record>
    bool read(uint16_t waitMs, const RegisterBlock<Record>& block, uint16_t first, uint16_t count, Record& record)
    {
        std::vector<uint16_t> words(count);
        if (!read(waitMs, first, words))
            return false;
        DecodeRegisters(block, first, std::span<const uint16_t>(words), record);
        return true;
    }
    template <class Record>
    bool read(uint16_t waitMs, const RegisterBlock<Record>& block, Record& record)
    {
        return read(waitMs, block, block.start, block.count, record);
    }

    // The fields of record that lie in the registers first..first+count-1.
    template <class Record>
    bool write(uint16_t waitMs, const RegisterBlock<Record>& block, uint16_t first, uint16_t count,
               const Record& record, QStringView label)
    {
        std::vector<uint16_t> words(count);
        EncodeRegisters(block, first, std::span<uint16_t>(words), record);
        return write(waitMs, first, words, label);
    }
    // The whole block, at its own start and length.
    template <class Record>
    bool write(uint16_t waitMs, const RegisterBlock<Record>& block, const Record& record, QStringView label)
    {
        return write(waitMs, block, block.start, block.count, record, label);
    }

    void readWait(uint16_t ms) { m_device.waiter.PumpWait(WaitChannel::Read, ms); }
    void writeWait(uint16_t ms) { m_device.waiter.PumpWait(WaitChannel::Write, ms); }

    // The failing transaction's status. A transport that gave an exception code
    // with a clean status still must not make the failure look like success.
    ExchangeStatus status() const { return m_status != 0 ? m_status : kDeviceException; }
    // The last transaction's status as the transport gave it, success or not.
    ExchangeStatus lastStatus() const { return m_status; }

private:
    DeviceContext& m_device;
    uint16_t& m_exception;
    ExchangeStatus m_status = 0;
};

// One register read into target, which keeps its value when the read fails.
inline ExchangeStatus readOneWord(DeviceContext& device, uint16_t waitMs, uint16_t address, uint16_t& target,
                                  uint16_t& exception)
{
    Sequence sequence(device, exception);
    uint16_t word = 0;
    if (!sequence.read(waitMs, address, {&word, 1}))
        return sequence.status();
    target = word;
    return 0;
}

inline ExchangeStatus writeOneWord(DeviceContext& device, uint16_t waitMs, uint16_t address, uint16_t value,
                                   QStringView label, uint16_t& exception)
{
    Sequence sequence(device, exception);
    if (!sequence.write(waitMs, address, {&value, 1}, label))
        return sequence.status();
    return 0;
}

} // namespace kve::steps
