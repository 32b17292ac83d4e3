// SPDX-License-Identifier: MIT
#pragma once

// The traffic monitor's view: every frame sent and received, decoded, and a
// bounded history of them.

#include "link/exchange_observer.h"
#include "link/transport.h"
#include "view/report_exchange.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

namespace kve {

// One frame on the line.
struct TrafficFrame
{
    qint64 time = 0;  // local time, milliseconds since the epoch
    bool sent = true; // a request the tool sent; else an answer it received
    QByteArray bytes;
    // For an answer: its transaction's outcome (nothing received: an empty
    // answer). For a request: 0.
    ExchangeStatus status = 0;
    uint16_t exception = 0;
};

// What a frame says, in words: "чтение 256 ×11", "ответ: 0x0001 0x0002",
// "запись 1280 ×3: 0x0003 0x0010 0x0020", "исключение 2", "нет ответа". An
// answer is read against the request it answers. Filed, the words are
// Russian; shown, they are in the tool's language.
QString DescribeFrame(const TrafficFrame& frame, const QByteArray& request, Wording wording = Wording::Filed);

// The frame as one line of the monitor and of its text file:
// "12:34:56.789 → 01 03 01 00 00 0B 05 F1  чтение 256 ×11", a failed
// transaction with its status text after the description (both in the
// tool's language when shown, in Russian when filed).
QString TrafficLine(const TrafficFrame& frame, const QByteArray& request, Wording wording = Wording::Shown);

// Whether the frame closes a failed transaction (shown highlighted).
inline bool TrafficFailed(const TrafficFrame& frame)
{
    return !frame.sent && (frame.status & ~kRetried) != 0;
}

// The last frames, oldest first; the oldest go once the history is full, so a
// monitor left open for days holds a bounded amount.
class TrafficHistory
{
public:
    static constexpr size_t kCapacity = 10000;

    // Adds a frame; an answer is kept with the request it answers.
    void add(TrafficFrame frame);
    void clear();

    size_t size() const { return m_frames.size(); }
    const TrafficFrame& at(size_t i) const { return m_frames[i].frame; }
    const QByteArray& requestOf(size_t i) const { return m_frames[i].request; }
    // Frames dropped from the front since the last clear.
    size_t dropped() const { return m_dropped; }
    // Counts the clears, so a viewer can tell a cleared history from a full one.
    uint64_t clears() const { return m_clears; }

    // Every line, as saved to a text file (or, shown, copied).
    QString text(Wording wording = Wording::Filed) const;

private:
    struct Entry
    {
        TrafficFrame frame;
        QByteArray request;
    };
    std::deque<Entry> m_frames;
    QByteArray m_lastRequest;
    size_t m_dropped = 0;
    uint64_t m_clears = 0;
};

// Takes every frame from the master into a history, stamped with the local
// time, unless paused. It only copies bytes: the exchange does not wait for
// any display.
class TrafficRecorder final : public ExchangeObserver
{
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch
    explicit TrafficRecorder(Clock clock = {});

    void frameSent(const uint8_t* bytes, size_t count) override;
    void answerTaken(const uint8_t* bytes, size_t count, ExchangeStatus status, uint16_t exception) override;

    // Called after each frame taken, so that a viewer looks only when
    // something came.
    void setTaken(std::function<void()> taken) { m_taken = std::move(taken); }
    void setPaused(bool paused) { m_paused = paused; }
    bool paused() const { return m_paused; }
    TrafficHistory& history() { return m_history; }
    const TrafficHistory& history() const { return m_history; }

private:
    Clock m_clock;
    std::function<void()> m_taken;
    bool m_paused = false;
    TrafficHistory m_history;
};

} // namespace kve
