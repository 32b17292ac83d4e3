#pragma once

// Building blocks of the operations: one transaction with the wait before it,
// and the register-pair encodings. Private to the device layer.

#include "device/device_context.h"

#include <QStringView>

#include <bit>
#include <cstdint>
#include <span>

namespace kve::steps {

inline constexpr uint16_t kNoWait = 0;

// One operation's run of transactions. Each step waits (unless kNoWait), runs
// its transaction and tells whether the operation may go on; after a failure
// status() is what the operation returns.
class Sequence
{
public:
    Sequence(DeviceContext& device, uint16_t& exception) : m_device(device), m_exception(exception)
    {
        m_exception = 0;
    }

    bool read(uint16_t waitMs, uint16_t start, std::span<uint16_t> values)
    {
        if (waitMs != kNoWait)
            m_device.waiter.PumpWait(WaitChannel::Read, waitMs);
        m_status = m_device.transport.ReadRegisters(start, static_cast<uint8_t>(values.size()),
                                                    values.data(), m_exception);
        return readSucceeded(m_status, m_exception);
    }

    bool write(uint16_t waitMs, uint16_t start, std::span<const uint16_t> values, QStringView label)
    {
        if (waitMs != kNoWait)
            m_device.waiter.PumpWait(WaitChannel::Write, waitMs);
        m_status = m_device.transport.WriteRegisters(start, static_cast<uint8_t>(values.size()),
                                                     values.data(), m_exception, label);
        return writeSucceeded(m_status, m_exception);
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

inline uint32_t pairAt(const uint16_t* words)
{
    return static_cast<uint32_t>(words[0]) << 16 | words[1];
}

inline float floatAt(const uint16_t* words)
{
    return std::bit_cast<float>(pairAt(words));
}

inline void putPair(uint16_t* words, uint32_t value)
{
    words[0] = static_cast<uint16_t>(value >> 16);
    words[1] = static_cast<uint16_t>(value & 0xFFFFu);
}

inline void putFloat(uint16_t* words, float value)
{
    putPair(words, std::bit_cast<uint32_t>(value));
}

} // namespace kve::steps
