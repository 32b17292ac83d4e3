// SPDX-License-Identifier: MIT
#pragma once

#include "link/serial_port.h"
#include "link/transport.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace kve::test {

using Bytes = std::vector<uint8_t>;

// "01 03 0A" -> bytes; written by hand in the tests, never produced by the code under test.
inline Bytes hex(const char* text)
{
    Bytes bytes;
    std::string digits;
    for (const char* p = text; *p; ++p)
        if (*p != ' ')
            digits += *p;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Windows-1251 for the letters the log uses, done independently of the
// project's encoder: А..я map to C0..FF, ASCII passes.
inline QByteArray cp1251(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x410 && u <= 0x44F)
            out += char(0xC0 + (u - 0x410));
        else
            out += '?';
    }
    return out;
}

// One scripted answer: the bytes the device sends back, and whether the
// driver reports a line error for it.
struct Answer
{
    Bytes bytes;
    bool lineError = false;
};

// A serial port that answers each receive() with the next scripted answer
// (silence when the script is used up) and records everything asked of it.
class ScriptedPort final : public SerialPort
{
public:
    std::deque<Answer> answers;
    std::vector<Bytes> sent;
    std::vector<ReadTimeouts> timeoutsSet;
    std::vector<size_t> receiveSizes;
    FrameEnd lastFrameEnd;
    std::vector<std::string> calls;
    int pumpCallsDuringReceive = 0;
    Framing portFraming = Framing::Rtu;

    bool open(const std::string&) override
    {
        m_open = true;
        calls.push_back("open");
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    Framing framing() const override { return portFraming; }
    bool configure(const LineSettings&) override { return true; }
    void setTimeouts(const ReadTimeouts& t) override
    {
        m_timeouts = t;
        timeoutsSet.push_back(t);
        calls.push_back("timeouts");
    }
    ReadTimeouts timeouts() const override { return m_timeouts; }
    void purge() override { calls.push_back("purge"); }
    void setQueueSizes(size_t, size_t) override {}
    void setDtr(bool) override {}
    void setRts(bool) override {}
    size_t send(const uint8_t* bytes, size_t count) override
    {
        sent.emplace_back(bytes, bytes + count);
        calls.push_back("send");
        return count;
    }
    using SerialPort::receive;
    size_t receive(uint8_t* buffer, size_t maxBytes, const FrameEnd& end) override
    {
        calls.push_back("receive");
        receiveSizes.push_back(maxBytes);
        lastFrameEnd = end;
        if (m_pump) {
            m_pump();
            ++pumpCallsDuringReceive;
        }
        if (answers.empty())
            return 0;
        const Answer a = answers.front();
        answers.pop_front();
        const size_t n = std::min(a.bytes.size(), maxBytes);
        std::memcpy(buffer, a.bytes.data(), n);
        m_pendingLineError = a.lineError;
        return n;
    }
    bool takeLineError() override
    {
        calls.push_back("lineError");
        const bool e = m_pendingLineError;
        m_pendingLineError = false;
        return e;
    }

private:
    bool m_open = true;
    bool m_pendingLineError = false;
    ReadTimeouts m_timeouts;
};

// Records the waits and event pumps, shared with the port's call list so
// their order can be checked.
class RecordingWaiter final : public Waiter
{
public:
    explicit RecordingWaiter(std::vector<std::string>& calls) : m_calls(calls) {}
    struct Wait
    {
        WaitChannel channel;
        uint16_t ms;
    };
    std::vector<Wait> waits;
    int events = 0;

    void PumpWait(WaitChannel channel, uint16_t ms) override
    {
        waits.push_back({channel, ms});
        m_calls.push_back(channel == WaitChannel::Write ? "wait-write" : "wait-read");
    }
    void ProcessEvents() override
    {
        ++events;
        m_calls.push_back("events");
    }

private:
    std::vector<std::string>& m_calls;
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace kve::test
