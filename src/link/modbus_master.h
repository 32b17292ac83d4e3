// SPDX-License-Identifier: MIT
#pragma once

#include "link/exchange_log.h"
#include "link/exchange_observer.h"
#include "link/link_settings.h"
#include "link/port_keeper.h"
#include "link/serial_port.h"
#include "link/transport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

namespace kve {

// The Modbus RTU master: function 3 and function 16 on the open port, with
// the time-outs, validation, retries and exchange log that the link settings
// ask for. The settings are read at every call, so link changes take effect
// with the next transaction.
class ModbusMaster final : public RegisterTransport
{
public:
    ModbusMaster(SerialPort& port, const LinkSettings& settings, Waiter& waiter, ExchangeLog& log);

    ExchangeStatus ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override;
    ExchangeStatus WriteRegisters(uint16_t start, uint8_t count, const uint16_t* values, uint16_t& exception,
                                  QStringView label) override;

    // What one read may spend instead of what the link settings say: its
    // attempts, with no pause between them, and each attempt's time-outs.
    struct ReadLimits
    {
        uint16_t attempts = 1;
        ReadTimeouts timeouts;
    };
    ExchangeStatus ReadRegistersWithin(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception,
                                       const ReadLimits& limits);
    // A read within probeLimits().
    ExchangeStatus ProbeRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception) override;

    // Function 16 to every device at once (address 0): under Modbus no device
    // answers a broadcast, so the request goes out once and nothing is awaited
    // or checked. Logged as a write without its answer block. Returns whether
    // the whole request went out.
    bool BroadcastWriteRegisters(uint16_t start, uint8_t count, const uint16_t* values, QStringView label);

    // With a keeper, a closed port is opened again before each attempt.
    void setPortKeeper(PortKeeper* keeper) { m_keeper = keeper; }
    // Sees every frame; none when null.
    void setObserver(ExchangeObserver* observer) { m_observer = observer; }

    // The read time-outs of one attempt for the current settings.
    static ReadTimeouts timeoutsFor(const LinkSettings& settings);
    // The silence that ends an answer that is complete but does not check
    // out: 3.5 characters up to 19200 baud (11 bits with parity, 10
    // without), a fixed 1.75 ms above.
    static std::chrono::nanoseconds frameSilence(const LinkSettings& settings);

    // The longest reply delay (DELY) the tool writes to a device.
    static constexpr uint32_t kLongestReplyDelayMs = 255;
    // What a device adds to its reply delay besides the silence that ends the
    // request: its own turnaround, and on the PC's side the latency of a USB
    // adapter (FTDI chips hold received bytes up to 16 ms by default).
    static constexpr uint32_t kTurnaroundAllowanceMs = 20;
    // A probe: one attempt, and an answer that has not begun by the time the
    // 8-byte request has crossed the wire, the longest reply delay has passed
    // and a device could have seen the request's end (four characters), plus
    // the allowance and the PC's byte gap, is taken as none. An answer that
    // has begun is received under the ordinary time-outs.
    static ReadLimits probeLimits(const LinkSettings& settings);

private:
    // Requests and answers are at most 256 bytes for any count the device
    // accepts; the buffers are larger so that a count up to 255 cannot run
    // past them (such frames are sent as asked and simply fail).
    static constexpr size_t kBufferSize = 2 * 255 + 9;
    // A line glitch after an answer (a byte the device or the adapter sends
    // once the answer is over) can come late enough to miss the purge before
    // the next request and lands in front of its answer. An answer behind at
    // most this many such bytes is taken when it is whole by itself: from
    // the right address, of the right function and length, its CRC correct.
    static constexpr size_t kMostStrayBytes = 2;
    using Buffer = std::array<uint8_t, kBufferSize>;
    // Address, function, start, count, CRC: the read request; the write's
    // answer echoes the same fields.
    static constexpr size_t kReadRequestLength = 8;
    static constexpr size_t kWriteAnswerLength = 8;
    // Between the attempts of one transaction, on the write channel.
    static constexpr uint16_t kRetryPauseMs = 1000;

    // What one transaction is, as far as the shared request path cares; the
    // request itself is already in m_request.
    struct Transaction
    {
        uint8_t function; // modbus::kReadHoldingRegisters or kWriteMultipleRegisters
        size_t requestLength;
        size_t answerLength;  // of a normal answer
        size_t receiveLength; // asked of the port
        // Stray bytes an answer may come after: what the receive asks beyond
        // a normal answer, at most kMostStrayBytes.
        size_t strayRoom() const { return std::min(receiveLength - answerLength, kMostStrayBytes); }
        QStringView label;                  // writes: the exchange log's heading
        const ReadLimits* limits = nullptr; // else the link settings' attempts and time-outs
        // Whether the frames end with the CRC; over MBAP the answer is kept
        // as address (unit) and answer alone, and the lengths say so.
        bool crc = true;
        size_t trailer() const { return crc ? 2 : 0; }
    };

    struct Outcome
    {
        ExchangeStatus status;
        bool checked; // false for address 255: no validation, the answer means nothing
    };
    // Sends the request and takes its answer, attempt after attempt as the
    // retry mask and the attempt count say; the last attempt's status with
    // the retried bit.
    Outcome transact(const Transaction& t, uint16_t& exception);
    ExchangeStatus read(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception, const ReadLimits* limits);
    // Waits until a device that is still sending has finished.
    void settleLine();
    // Builds the function 16 request for the address; returns its length.
    size_t buildWriteRequest(uint8_t address, uint16_t start, uint8_t count, const uint16_t* values);
    // The answer's status; with the answer moved to the buffer's start when
    // it came after stray bytes, whose number goes to `stray`.
    ExchangeStatus validate(const Transaction& t, size_t received, bool lineError, uint16_t& exception, size_t& stray);
    // The bits of one frame starting at `frame` (`received` bytes from there).
    ExchangeStatus judge(const Transaction& t, const uint8_t* frame, size_t received, uint16_t& exception) const;
    ExchangeStatus validateException(const Transaction& t, const uint8_t* frame, size_t received, bool addressOk,
                                     uint16_t& exception) const;
    void logSend(const Transaction& t, unsigned attempt, const uint8_t* bytes, size_t count);
    void logAnswer(const Transaction& t, unsigned attempt, const uint8_t* bytes, size_t count);
    // Over MBAP: the transaction's frames without their CRC.
    static Transaction withoutCrc(const Transaction& t);
    // Receives the MBAP answer with the identifier into m_wire, reading past
    // late answers to earlier requests, and leaves it in m_answer as a
    // serial answer without its CRC; the header's faults go to `framing`.
    // Returns how many bytes of the answer are in m_answer; m_wireReceived
    // says how many came in all.
    size_t receiveMbap(const Transaction& t, uint16_t id, ExchangeStatus& framing);

    SerialPort& m_port;
    const LinkSettings& m_settings;
    Waiter& m_waiter;
    ExchangeLog& m_log;
    PortKeeper* m_keeper = nullptr;
    ExchangeObserver* m_observer = nullptr;
    Buffer m_request{};
    Buffer m_answer{};
    // The frames as a Modbus TCP gateway sees them: a request with its MBAP
    // header, and room for a late answer or two in front of the one awaited.
    std::array<uint8_t, 4 * kBufferSize> m_wire{};
    size_t m_wireReceived = 0;
    uint16_t m_transactionId = 0;
};

} // namespace kve
