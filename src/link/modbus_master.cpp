// SPDX-License-Identifier: MIT
#include "link/modbus_master.h"

#include "link/crc16.h"
#include "link/mbap.h"
#include "link/modbus_protocol.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kve {

using namespace modbus;

namespace {

// Data bits plus start and stop bits, and the parity bit when there is one.
uint64_t bitsPerCharacter(const LinkSettings& s)
{
    return parityOn(s.parity) ? 11 : 10;
}

void putCrc(uint8_t* frame, size_t lastIndex)
{
    const uint16_t crc = ModbusCrc16(frame, lastIndex);
    frame[lastIndex + 1] = uint8_t(crc & 0xFF);
    frame[lastIndex + 2] = uint8_t(crc >> 8);
}

} // namespace

ModbusMaster::ModbusMaster(SerialPort& port, const LinkSettings& settings, Waiter& waiter, ExchangeLog& log)
    : m_port(port), m_settings(settings), m_waiter(waiter), m_log(log)
{
}

ReadTimeouts ModbusMaster::timeoutsFor(const LinkSettings& s)
{
    const size_t slot = timeoutSlotOfIndex(s.baudIndex);
    ReadTimeouts t;
    t.interval = uint32_t(s.timeouts.interval[slot]) + s.timeGapPrg;
    t.multiplier = uint32_t(s.timeouts.perByte[slot]) + s.timeGapPrg;
    t.constant = uint32_t(s.timeOut) + s.timeGapPrg;
    return t;
}

std::chrono::nanoseconds ModbusMaster::frameSilence(const LinkSettings& s)
{
    const uint32_t baud = baudRateOfIndex(s.baudIndex);
    if (baud > kFixedSilenceAboveBaud)
        return kFixedFrameSilence;
    // 3.5 characters: 35 tenths of a character's bits, each 1e9 / baud ns.
    return std::chrono::nanoseconds(35 * bitsPerCharacter(s) * 100'000'000 / baud);
}

ModbusMaster::ReadLimits ModbusMaster::probeLimits(const LinkSettings& s)
{
    constexpr uint64_t kRequestCharacters = 8;
    constexpr uint64_t kEndOfRequestCharacters = 4;
    const uint64_t baud = baudRateOfIndex(s.baudIndex);
    const uint64_t wireBits = (kRequestCharacters + kEndOfRequestCharacters) * bitsPerCharacter(s);
    const uint32_t wireMs = uint32_t((wireBits * 1000 + baud - 1) / baud);
    ReadLimits limits;
    limits.attempts = 1;
    limits.timeouts = timeoutsFor(s);
    limits.timeouts.firstByte = wireMs + kLongestReplyDelayMs + kTurnaroundAllowanceMs + s.timeGapPrg;
    return limits;
}

// The line counts as quiet again after the gap that would end a read (the
// inter-character time-out): a device still sending is judged by the same
// tolerance as an answer. A babbling line is given up on after the total
// time-out constant.
void ModbusMaster::settleLine()
{
    const ReadTimeouts t = timeoutsFor(m_settings);
    m_port.settle(std::chrono::milliseconds(t.interval), std::chrono::milliseconds(t.constant));
}

// A normal answer is judged by its length, address, function and CRC, and by
// what it says about itself: the byte count of a read answer must be twice
// the count asked (else the length bit), and a write answer must echo the
// start and count sent (else the function bit: it confirms another command).
// An answer in exception form is judged by its own five bytes instead.
// When what came does not pass but the part behind one or two stray bytes is
// a whole answer (or exception) by these same rules, that part is the answer.
ExchangeStatus ModbusMaster::validate(const Transaction& t, size_t received, bool lineError, uint16_t& exception,
                                      size_t& stray)
{
    stray = 0;
    ExchangeStatus status = 0;
    if (lineError && parityOn(m_settings.parity))
        status |= kLineError;
    if (received == 0)
        return status | kNothingReceived | judge(t, m_answer.data(), 0, exception);

    const ExchangeStatus whole = judge(t, m_answer.data(), received, exception);
    if (whole == 0 || (whole & kDeviceException))
        return status | whole;
    for (size_t skip = 1; skip <= t.strayRoom() && skip < received; ++skip) {
        uint16_t behindException = 0;
        const ExchangeStatus behind = judge(t, m_answer.data() + skip, received - skip, behindException);
        if (behind != 0 && !(behind & kDeviceException))
            continue;
        // The values are copied from the buffer's start; the bytes beyond
        // the answer stay zeros, as they were.
        std::copy(m_answer.begin() + ptrdiff_t(skip), m_answer.end(), m_answer.begin());
        std::fill(m_answer.end() - ptrdiff_t(skip), m_answer.end(), uint8_t(0));
        stray = skip;
        exception = behindException;
        return status | behind;
    }
    return status | whole;
}

ExchangeStatus ModbusMaster::judge(const Transaction& t, const uint8_t* frame, size_t received,
                                   uint16_t& exception) const
{
    exception = 0;
    const bool addressOk = m_settings.netAddress == kBroadcastAddress || frame[0] == uint8_t(m_settings.netAddress);

    if (received > 1 && frame[1] == (t.function | kExceptionBit))
        return validateException(t, frame, received, addressOk, exception);

    ExchangeStatus status = 0;
    if (received != t.answerLength)
        status |= kWrongLength;
    if (!addressOk)
        status |= kWrongAddress;
    if (frame[1] != t.function)
        status |= kWrongFunction;
    // The CRC sits where a normal answer has it, whatever arrived: a short
    // answer fails here too.
    if (t.crc) {
        const size_t crcAt = t.answerLength - 2;
        const uint16_t carried = uint16_t(frame[crcAt] | (frame[crcAt + 1] << 8));
        if (carried != ModbusCrc16(frame, crcAt - 1))
            status |= kCrcMismatch;
    }
    if (frame[1] == t.function) {
        // Address, function, byte count, the registers, the trailer.
        if (t.function == kReadHoldingRegisters && frame[2] != t.answerLength - 3 - t.trailer())
            status |= kWrongLength;
        if (t.function == kWriteMultipleRegisters && !std::equal(&frame[2], &frame[6], &m_request[2]))
            status |= kWrongFunction;
    }
    return status;
}

// Address, function | kExceptionBit, code, CRC. Only a frame whose own CRC and address
// hold is the device's word; the bits are then the ones such a short frame
// has always raised against the normal length (0x001A for a read or a write),
// so a caller sees the exception as before. Anything else in exception form
// is a damaged or foreign frame and is reported as such: the function bit
// with the CRC and address bits (never the length bit unless the frame is not
// five bytes long), so the report names the CRC or the address.
ExchangeStatus ModbusMaster::validateException(const Transaction& t, const uint8_t* frame, size_t received,
                                               bool addressOk, uint16_t& exception) const
{
    const size_t frameLength = kExceptionFrameLength - 2 + t.trailer();
    const uint16_t carried = uint16_t(frame[3] | (frame[4] << 8));
    const bool crcOk = received >= frameLength && (!t.crc || carried == ModbusCrc16(frame, 2));
    if (crcOk && addressOk) {
        exception = frame[2];
        return kDeviceException | kWrongFunction | (received != t.answerLength ? kWrongLength : 0);
    }
    ExchangeStatus status = kWrongFunction;
    if (!crcOk)
        status |= kCrcMismatch;
    if (!addressOk)
        status |= kWrongAddress;
    if (received != frameLength)
        status |= kWrongLength;
    return status;
}

void ModbusMaster::logSend(const Transaction& t, unsigned attempt, const uint8_t* bytes, size_t count)
{
    if (!m_settings.loggingOn())
        return;
    if (t.function == kReadHoldingRegisters)
        m_log.readSend(m_settings.logFileName, attempt, bytes, count);
    else
        m_log.writeSend(m_settings.logFileName, t.label, bytes, count);
}

void ModbusMaster::logAnswer(const Transaction& t, unsigned attempt, const uint8_t* bytes, size_t count)
{
    if (!m_settings.loggingOn())
        return;
    if (t.function == kReadHoldingRegisters)
        m_log.readAnswer(m_settings.logFileName, bytes, count);
    else
        m_log.writeAnswer(m_settings.logFileName, attempt, bytes, count);
}

ModbusMaster::Transaction ModbusMaster::withoutCrc(const Transaction& t)
{
    Transaction bare = t;
    bare.answerLength = t.answerLength - 2;
    // TCP delivers what was sent, neither torn nor run together with stray
    // bytes: the answer is what its header frames, nothing before it.
    bare.receiveLength = bare.answerLength;
    bare.crc = false;
    return bare;
}

// The receive ends as soon as the frames in hand settle the question: our
// answer is whole, or a frame proves the stream is not ours to read. A late
// answer to an earlier request (an attempt that timed out) is read past, and
// the one awaited is given the time-outs afresh, since it may come well
// after the late one. So is a receive that filled its room: the frames it
// holds may run on.
size_t ModbusMaster::receiveMbap(const Transaction& t, uint16_t id, ExchangeStatus& framing)
{
    using Found = mbap::Scan::Found;
    // A few rounds, so a gateway that keeps sending old answers cannot hold
    // the transaction for ever.
    constexpr unsigned kMostRounds = 4;
    framing = 0;
    m_wireReceived = 0;
    const uint8_t* wire = m_wire.data();
    size_t& have = m_wireReceived;
    const FrameEnd end{[wire, &have, id](const uint8_t*, size_t count) {
                           return mbap::scan(wire, have + count, id).found == Found::Partial ? FrameProgress::Partial
                                                                                             : FrameProgress::Checked;
                       },
                       {}};
    // The awaited answer and two bytes more, as on a serial line.
    const size_t ask = 6 + t.answerLength + 2;
    mbap::Scan s;
    for (unsigned round = 0; round < kMostRounds && have < m_wire.size() && m_port.isOpen(); ++round) {
        const size_t room = std::min(ask, m_wire.size() - have);
        const size_t staleBefore = s.stale;
        const size_t got = m_port.receive(m_wire.data() + have, room, end);
        have += got;
        s = mbap::scan(wire, have, id);
        const bool readPastLate = s.stale > staleBefore && !s.cutShort;
        if (s.found != Found::Partial || (got < room && !readPastLate))
            break;
    }

    switch (s.found) {
    case Found::Answer:
    case Found::Foreign: {
        // The unit and the answer, as a serial answer without its CRC.
        const size_t bare = s.length - 6;
        std::memcpy(m_answer.data(), wire + s.at + 6, bare);
        if (s.found == Found::Foreign)
            framing = kWrongTransaction;
        else if (!mbap::lengthAgrees(wire + s.at, s.length))
            framing = kBadMbapHeader;
        return bare;
    }
    case Found::BadHeader:
        framing = kBadMbapHeader;
        return 0;
    case Found::Partial:
        if (s.cutShort)
            framing = kBadMbapHeader;
        else if (s.stale > 0)
            framing = kWrongTransaction;
        return 0;
    }
    return 0;
}

ModbusMaster::Outcome ModbusMaster::transact(const Transaction& t, uint16_t& exception)
{
    // Reads and writes alike keep the window alive: between the steps pending
    // events run, and while the answer comes in the port runs the pump its
    // owner gave it (repaints without user input, so no click can start a
    // second exchange in the middle of a reception).
    const auto events = [this] { m_waiter.ProcessEvents(); };

    // One receive asks for more than an answer holds, so that surplus bytes
    // show, but it need not wait out the inter-character time-out: an answer
    // (or exception) that proves itself whole by its CRC ends it at once, as
    // a master that knows the answer's length can; one that is as long as an
    // answer but does not check out ends it after the line has gone quiet,
    // so that what else belongs to it is counted.
    const uint8_t function = t.function;
    const uint8_t exceptionForm = t.function | kExceptionBit;
    const size_t answerLength = t.answerLength;
    const size_t strayRoom = t.strayRoom();
    const uint16_t address = m_settings.netAddress;
    // Bytes from `from` on: not yet an answer, one as long as an answer
    // that does not check out, or one proven whole by its CRC.
    const auto progressAt = [exceptionForm, answerLength](const uint8_t* bytes, size_t count, size_t from) {
        const size_t length = count >= from + 2 && bytes[from + 1] == exceptionForm ? kExceptionFrameLength
                                                                                    : answerLength;
        if (count < from + length)
            return FrameProgress::Partial;
        const uint16_t carried = uint16_t(bytes[from + length - 2] | (bytes[from + length - 1] << 8));
        return carried == ModbusCrc16(bytes + from, length - 3) ? FrameProgress::Checked : FrameProgress::Complete;
    };
    // An answer that may be coming behind stray bytes (its address and
    // function are in, its end is not) keeps the receive under the ordinary
    // time-outs instead of ending it 3.5 characters after the first bytes
    // that merely look complete.
    const FrameEnd frameEnd{
        [=](const uint8_t* bytes, size_t count) {
            const FrameProgress atStart = progressAt(bytes, count, 0);
            if (atStart == FrameProgress::Checked)
                return atStart;
            bool coming = false;
            for (size_t skip = 1; skip <= strayRoom && skip + 1 < count; ++skip) {
                const bool looksLikeAnswer = (address == kBroadcastAddress || bytes[skip] == address)
                                             && (bytes[skip + 1] == function || bytes[skip + 1] == exceptionForm);
                if (!looksLikeAnswer)
                    continue;
                const FrameProgress behind = progressAt(bytes, count, skip);
                if (behind == FrameProgress::Checked)
                    return behind;
                coming = coming || behind == FrameProgress::Partial;
            }
            return coming ? FrameProgress::Partial : atStart;
        },
        frameSilence(m_settings)};

    unsigned attempt = 0; // failed attempts so far; also the log's attempt number
    unsigned made = 0;
    ExchangeStatus status = 0;
    for (;;) {
        ++made;
        exception = 0;
        m_answer.fill(0);
        if (m_keeper)
            m_keeper->ensureOpen();
        // Asked at every attempt: the pump may have opened another port.
        const bool mbap = m_port.framing() == Framing::Mbap;
        const Transaction framed = mbap ? withoutCrc(t) : t;
        const uint8_t* request = m_request.data();
        size_t requestLength = t.requestLength;
        if (mbap) {
            // A new identifier for each attempt: an earlier attempt's late
            // answer is then told from this one's.
            ++m_transactionId;
            requestLength = mbap::wrap(m_transactionId, m_request.data(), t.requestLength, m_wire.data());
            request = m_wire.data();
        }

        // Never talk over a device that is still sending (the rest of an
        // answer the last attempt stopped reading): the request would collide
        // with it, and every answer after would come out of step.
        settleLine();
        m_port.purge();
        events();
        m_port.setTimeouts(t.limits ? t.limits->timeouts : timeoutsFor(m_settings));
        events();
        m_port.takeLineError();
        events();
        m_port.send(request, requestLength);
        events();
        m_port.takeLineError();
        events();
        logSend(t, attempt, request, requestLength);
        // The monitor sees the request as the line behind a gateway carries it.
        if (m_observer)
            m_observer->frameSent(m_request.data(), t.requestLength);

        events();
        ExchangeStatus framing = 0;
        size_t received = 0;
        if (mbap) {
            received = receiveMbap(framed, m_transactionId, framing);
            events();
            logAnswer(t, attempt, m_wire.data(), m_wireReceived);
        } else {
            received = m_port.receive(m_answer.data(), t.receiveLength, frameEnd);
            events();
            logAnswer(t, attempt, m_answer.data(), received);
        }
        events();
        const bool lineError = m_port.takeLineError();
        events();

        // The broadcast-to-all address gets no checks, no retry and no values.
        if (m_settings.netAddress == kUncheckedAddress) {
            exception = 0;
            if (m_observer)
                m_observer->answerTaken(m_answer.data(), received, 0, 0);
            return {0, false};
        }

        size_t stray = 0;
        // An answer the MBAP header disowns is not judged as an answer.
        status = framing != 0 ? ExchangeStatus(framing | kWrongLength)
                              : validate(framed, received, lineError, exception, stray);
        if (stray > 0 && m_settings.loggingOn())
            m_log.strayBytes(m_settings.logFileName, stray);
        // Closed before the attempt, or dropped during it as its device went
        // away: not a silent device, and the report must say so.
        if (status != 0 && !m_port.isOpen())
            status |= kPortGone;
        if (m_observer)
            m_observer->answerTaken(m_answer.data(), received - stray, made > 1 ? status | kRetried : status,
                                    exception);
        if ((status & m_settings.retryMask) != 0) {
            ++attempt;
            if (attempt < (t.limits ? t.limits->attempts : m_settings.attempts)) {
                events();
                if (!t.limits)
                    m_waiter.PumpWait(WaitChannel::Write, kRetryPauseMs);
                continue;
            }
        }
        break;
    }
    // Set when more than one attempt went out; a single failed attempt
    // (Reask_val 1) has nothing to flag.
    if (made > 1)
        status |= kRetried;
    return {status, true};
}

ExchangeStatus ModbusMaster::ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception)
{
    return read(start, count, values, exception, nullptr);
}

ExchangeStatus ModbusMaster::ReadRegistersWithin(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception,
                                                 const ReadLimits& limits)
{
    return read(start, count, values, exception, &limits);
}

ExchangeStatus ModbusMaster::ProbeRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception)
{
    const ReadLimits limits = probeLimits(m_settings);
    return read(start, count, values, exception, &limits);
}

ExchangeStatus ModbusMaster::read(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception,
                                  const ReadLimits* limits)
{
    m_request.fill(0);
    m_request[0] = uint8_t(m_settings.netAddress);
    m_request[1] = kReadHoldingRegisters;
    m_request[2] = uint8_t(start >> 8);
    m_request[3] = uint8_t(start & 0xFF);
    m_request[4] = 0;
    m_request[5] = count;
    putCrc(m_request.data(), 5);

    const size_t answerLength = 2u * count + 5;
    // Two more than a normal answer, so that up to two surplus bytes show up
    // as a length error.
    const Transaction t{kReadHoldingRegisters, kReadRequestLength, answerLength, answerLength + 2, {}, limits};
    const Outcome outcome = transact(t, exception);
    if (!outcome.checked)
        return outcome.status;
    // Copied whatever the outcome; bytes that never came are zeros.
    for (size_t i = 0; i < count; ++i)
        values[i] = uint16_t((m_answer[3 + 2 * i] << 8) | m_answer[4 + 2 * i]);
    return outcome.status;
}

size_t ModbusMaster::buildWriteRequest(uint8_t address, uint16_t start, uint8_t count, const uint16_t* values)
{
    const size_t requestLength = 2u * count + 9;
    m_request.fill(0);
    m_request[0] = address;
    m_request[1] = kWriteMultipleRegisters;
    m_request[2] = uint8_t(start >> 8);
    m_request[3] = uint8_t(start & 0xFF);
    m_request[4] = 0;
    m_request[5] = count;
    m_request[6] = uint8_t(2 * count);
    for (size_t i = 0; i < count; ++i) {
        m_request[7 + 2 * i] = uint8_t(values[i] >> 8);
        m_request[8 + 2 * i] = uint8_t(values[i] & 0xFF);
    }
    putCrc(m_request.data(), requestLength - 3);
    return requestLength;
}

ExchangeStatus ModbusMaster::WriteRegisters(uint16_t start, uint8_t count, const uint16_t* values, uint16_t& exception,
                                            QStringView label)
{
    const size_t requestLength = buildWriteRequest(uint8_t(m_settings.netAddress), start, count, values);
    const Transaction t{kWriteMultipleRegisters, requestLength, kWriteAnswerLength, kWriteAnswerLength, label};
    const ExchangeStatus status = transact(t, exception).status;
    if (m_settings.loggingOn() && status != 0)
        m_log.writeError(m_settings.logFileName, status, exception);
    return status;
}

bool ModbusMaster::BroadcastWriteRegisters(uint16_t start, uint8_t count, const uint16_t* values, QStringView label)
{
    const size_t requestLength = buildWriteRequest(kBroadcastAddress, start, count, values);
    if (m_keeper)
        m_keeper->ensureOpen();
    settleLine();
    m_port.purge();
    const uint8_t* frame = m_request.data();
    size_t frameLength = requestLength;
    if (m_port.framing() == Framing::Mbap) {
        // Unit 0: a gateway passes it on as the broadcast and answers nothing.
        frameLength = mbap::wrap(++m_transactionId, m_request.data(), requestLength, m_wire.data());
        frame = m_wire.data();
    }
    const bool sent = m_port.send(frame, frameLength) == frameLength;
    if (m_settings.loggingOn())
        m_log.writeSend(m_settings.logFileName, label, frame, frameLength);
    if (m_observer)
        m_observer->frameSent(m_request.data(), requestLength);
    return sent;
}

} // namespace kve
