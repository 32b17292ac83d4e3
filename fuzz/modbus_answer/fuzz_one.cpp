// SPDX-License-Identifier: MIT
// The Modbus master against any bytes the line may bring: the fuzz input is
// the answer a fake port hands to a read or a write of any count, and the
// checks are the promises the master makes to its callers, judged with a CRC
// written here, not the master's own.
#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "view/report_exchange.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kve {
namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "master invariant broken: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

uint16_t crc(const uint8_t* bytes, size_t size)
{
    uint16_t c = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        c ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? uint16_t((c >> 1) ^ 0xA001) : uint16_t(c >> 1);
    }
    return c;
}

bool crcHolds(const std::vector<uint8_t>& frame, size_t length)
{
    return frame.size() >= length && length >= 3
           && crc(frame.data(), length - 2) == uint16_t(frame[length - 2] | frame[length - 1] << 8);
}

// Hands out the fuzz bytes as the answers of successive attempts, each at
// most as long as the receive asks, and follows the frame-end judgement on
// every prefix of what it hands out.
class FuzzPort final : public SerialPort
{
public:
    FuzzPort(const uint8_t* data, size_t size, bool lineError) : m_data(data), m_left(size), m_lineError(lineError) {}

    std::vector<std::vector<uint8_t>> sent;
    std::vector<std::vector<uint8_t>> answers;

    bool open(const std::string&) override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }
    bool configure(const LineSettings&) override { return true; }
    void setTimeouts(const ReadTimeouts& t) override { m_timeouts = t; }
    ReadTimeouts timeouts() const override { return m_timeouts; }
    void purge() override {}
    void setQueueSizes(size_t, size_t) override {}
    void setDtr(bool) override {}
    void setRts(bool) override {}
    size_t send(const uint8_t* bytes, size_t count) override
    {
        sent.emplace_back(bytes, bytes + count);
        return count;
    }
    using SerialPort::receive;
    size_t receive(uint8_t* buffer, size_t maxBytes, const FrameEnd& end) override
    {
        // As a real port would: stop where the frame says it is whole.
        size_t n = 0;
        FrameProgress last = FrameProgress::Partial;
        while (n < std::min(maxBytes, m_left)) {
            buffer[n] = m_data[n];
            ++n;
            const FrameProgress progress = end.progress(buffer, n);
            check(!(last != FrameProgress::Partial && progress == FrameProgress::Partial),
                  "a frame judged whole became partial again");
            last = progress;
            if (progress == FrameProgress::Checked)
                break;
        }
        check(end.silence.count() > 0, "no silence to end an unchecked frame");
        answers.emplace_back(buffer, buffer + n);
        m_data += n;
        m_left -= n;
        return n;
    }
    bool takeLineError() override { return m_lineError; }

private:
    const uint8_t* m_data;
    size_t m_left;
    bool m_lineError;
    ReadTimeouts m_timeouts;
};

class NoWaiter final : public Waiter
{
public:
    void PumpWait(WaitChannel, uint16_t) override {}
};

} // namespace

// Input: a flags byte, the count, then the answer bytes. Flags: bit 0 write,
// bit 1 two attempts, bit 2 parity on, bit 3 line error reported, bits 4-5
// the configured address (1, 0, 255, 7), bit 6 a retry mask of silence only.
void fuzzOne(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const uint8_t flags = data[0];
    const uint8_t count = data[1];
    const bool write = flags & 1;
    static constexpr uint16_t kAddresses[] = {1, 0, 255, 7};
    LinkSettings settings;
    settings.attempts = (flags & 2) ? 2 : 1;
    settings.parity = (flags & 4) ? 2 : 0;
    settings.netAddress = kAddresses[(flags >> 4) & 3];
    settings.retryMask = (flags & 0x40) ? kNothingReceived : 127;
    settings.useLogFile = 0;

    FuzzPort port(data + 2, size - 2, flags & 8);
    NoWaiter waiter;
    ExchangeLog log;
    ModbusMaster master(port, settings, waiter, log);

    const uint16_t start = 0x0512;
    std::vector<uint16_t> values(count, 0xA5A5);
    std::vector<uint16_t> written(count);
    for (size_t i = 0; i < count; ++i)
        written[i] = uint16_t(i * 0x0101 + 1);
    uint16_t exception = 0xFFFF;
    const ExchangeStatus status = write ? master.WriteRegisters(start, count, written.data(), exception, u"Запись")
                                        : master.ReadRegisters(start, count, values.data(), exception);

    // The requests: whole frames with their own CRC, one per attempt.
    check(!port.sent.empty() && port.sent.size() <= settings.attempts, "attempts");
    for (const auto& request : port.sent) {
        check(request.size() == (write ? 2u * count + 9 : 8u), "request length");
        check(crcHolds(request, request.size()), "request CRC");
        check(request[0] == uint8_t(settings.netAddress) && request[1] == (write ? 16 : 3), "request head");
        check(request[5] == count, "request count");
    }
    check(((status & kRetried) != 0) == (port.sent.size() > 1), "retried bit and attempts");
    check((status & 0x7F00) == 0, "bits the master never sets");
    check((status & kPortGone) == 0, "port gone on an open port");

    if (settings.netAddress == 255) {
        check(status == 0 && exception == 0, "address 255 is not checked");
        check(std::all_of(values.begin(), values.end(), [](uint16_t v) { return v == 0xA5A5; }),
              "address 255 wrote values");
        return;
    }
    const std::vector<uint8_t>& answer = port.answers.back();
    const uint8_t function = write ? 16 : 3;
    const bool addressOk = settings.netAddress == 0 || (!answer.empty() && answer[0] == settings.netAddress);

    if (exception != 0)
        check(status & kDeviceException, "exception code without the exception bit");
    if (status & kDeviceException) {
        check(answer.size() >= 5 && answer[1] == (function | 0x80) && crcHolds(answer, 5) && addressOk,
              "exception bit on a frame that is no valid exception");
        check(exception == answer[2], "exception code");
    }
    if ((status & 0x7FFF) == 0) {
        const size_t length = write ? 8 : 2u * count + 5;
        check(answer.size() == length, "success with the wrong length");
        check(crcHolds(answer, length), "success with a bad CRC");
        check(addressOk && answer[1] == function, "success from another address or function");
        if (write) {
            check(std::equal(answer.begin() + 2, answer.begin() + 6, port.sent.back().begin() + 2),
                  "success with another echo");
        } else {
            check(answer[2] == 2 * count, "success with another byte count");
            for (size_t i = 0; i < count; ++i)
                check(values[i] == uint16_t(answer[3 + 2 * i] << 8 | answer[4 + 2 * i]), "values");
        }
    }
    if (answer.empty())
        check(status & kNothingReceived, "silence not reported");
    const auto message = exchangeMessage(status, exception);
    check(message.has_value() == ((status & 0xFF) != 0), "a failure without a message, or a message without one");
}

} // namespace kve
