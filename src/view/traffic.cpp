// SPDX-License-Identifier: MIT
#include "view/traffic.h"

#include "view/report_exchange.h"

#include <QCoreApplication>
#include <QDateTime>

namespace kve {

namespace {

// Turns raw Modbus frames into monitor lines and keeps them in a bounded history. The recorder, as
// an exchange observer, stamps each request sent and answer received with its clock. It adds each
// to the history, which remembers the last request so that each answer is later described against
// it. The describers decode function 3 and 16 frames into words: Russian when filed, translated
// when shown. TrafficLine puts the time, an arrow, the hex bytes and any failure text around that
// description.
uint16_t wordAt(const QByteArray& bytes, qsizetype at)
{
    // Big-endian, high byte first: the bytes 0x01 0x00 give 256.
    return uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
}

QString hexWord(uint16_t word)
{
    // Four upper-case hex digits: 11 gives "0x000B".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
}

QString words(const QByteArray& bytes, qsizetype first, qsizetype count)
{
    QStringList list;
    // Stops after count words or where the frame ends, whichever comes first, so a truncated frame
    // lists fewer words and never reads past its last byte.
    for (qsizetype i = 0; i < count && first + 2 * i + 1 < bytes.size(); ++i)
        list << hexWord(wordAt(bytes, first + 2 * i));
    return list.join(QLatin1Char(' '));
}

// A description in the wording asked for: shown, it follows the language of
// the window; filed (a saved traffic file), it stays Russian.
QString say(const char* text, Wording wording)
{
    return wording == Wording::Shown ? QCoreApplication::translate("kve::Traffic", text) : QString::fromUtf8(text);
}

QString describeRequest(const QByteArray& b, Wording w)
{
    // Eight bytes is the shortest request decoded: address, function, start and count words, and
    // the two-byte checksum.
    if (b.size() < 8)
        return say(QT_TRANSLATE_NOOP("kve::Traffic", "неполный запрос"), w);
    const uint8_t function = uint8_t(b[1]);
    const uint16_t start = wordAt(b, 2);
    const uint16_t count = wordAt(b, 4);
    // Address 0 is the broadcast address, so the prefix marks a request meant for every device on
    // the line.
    QString text = uint8_t(b[0]) == 0 ? say(QT_TRANSLATE_NOOP("kve::Traffic", "всем: "), w) : QString();
    if (function == 3)
        return text + say(QT_TRANSLATE_NOOP("kve::Traffic", "чтение %1 ×%2"), w).arg(start).arg(count);
    // In a function 16 request the byte count sits at byte 6, so the written values start at byte
    // 7.
    if (function == 16)
        return text
               + say(QT_TRANSLATE_NOOP("kve::Traffic", "запись %1 ×%2: %3"), w)
                     .arg(start)
                     .arg(count)
                     .arg(words(b, 7, count));
    return text + say(QT_TRANSLATE_NOOP("kve::Traffic", "функция %1"), w).arg(function);
}

QString describeAnswer(const QByteArray& b, const QByteArray& request, Wording w)
{
    if (b.isEmpty())
        return say(QT_TRANSLATE_NOOP("kve::Traffic", "нет ответа"), w);
    // A set high bit in the function byte marks an exception answer, and byte 2 then holds the
    // exception code.
    if (b.size() >= 3 && (uint8_t(b[1]) & 0x80))
        return say(QT_TRANSLATE_NOOP("kve::Traffic", "исключение %1"), w).arg(uint8_t(b[2]));
    const uint8_t function = b.size() >= 2 ? uint8_t(b[1]) : 0;
    if (function == 3 && b.size() >= 3) {
        // Byte 2 is the byte count of the data, and halving it gives the number of words, which
        // start at byte 3.
        const qsizetype count = uint8_t(b[2]) / 2;
        // The registers are named by the request they answer.
        const QString from = request.size() >= 4
                                 ? say(QT_TRANSLATE_NOOP("kve::Traffic", " с %1"), w).arg(wordAt(request, 2))
                                 : QString();
        return say(QT_TRANSLATE_NOOP("kve::Traffic", "ответ%1: %2"), w).arg(from, words(b, 3, count));
    }
    // A write answer echoes the start register at byte 2 and the register count at byte 4.
    if (function == 16 && b.size() >= 6)
        return say(QT_TRANSLATE_NOOP("kve::Traffic", "записано %1 ×%2"), w).arg(wordAt(b, 2)).arg(wordAt(b, 4));
    return say(QT_TRANSLATE_NOOP("kve::Traffic", "ответ"), w);
}

} // namespace

QString DescribeFrame(const TrafficFrame& frame, const QByteArray& request, Wording wording)
{
    return frame.sent ? describeRequest(frame.bytes, wording) : describeAnswer(frame.bytes, request, wording);
}

QString TrafficLine(const TrafficFrame& frame, const QByteArray& request, Wording wording)
{
    QString line = QDateTime::fromMSecsSinceEpoch(frame.time).toString(QStringLiteral("HH:mm:ss.zzz"));
    line += frame.sent ? QStringLiteral(" → ") : QStringLiteral(" ← ");
    line += QString::fromLatin1(frame.bytes.toHex(' ').toUpper());
    line += QStringLiteral("  ") + DescribeFrame(frame, request, wording);
    // Only answers of a failed transaction get a status text; the retried flag alone does not
    // count. No text is added when exchangeMessage yields nothing.
    if (TrafficFailed(frame))
        if (const auto message = exchangeMessage(frame.status, frame.exception, {}, wording))
            line += QStringLiteral("  — ") + message->text;
    return line;
}

void TrafficHistory::add(TrafficFrame frame)
{
    // A request replaces the remembered one. Each answer is stored with the last request before
    // it, so an answer with no request yet pairs with an empty array and is described without its
    // start register.
    if (frame.sent)
        m_lastRequest = frame.bytes;
    m_frames.push_back({std::move(frame), m_lastRequest});
    // The history holds at most kCapacity entries. Each entry carries its own copy of the request,
    // so an answer keeps its description after the request frame itself is dropped.
    if (m_frames.size() > kCapacity) {
        m_frames.pop_front();
        ++m_dropped;
    }
}

void TrafficHistory::clear()
{
    m_frames.clear();
    m_dropped = 0;
    // m_lastRequest survives a clear, so an answer arriving right after still pairs with its
    // request. The clear count changes even when the size does not.
    ++m_clears;
}

QString TrafficHistory::text(Wording wording) const
{
    QString all;
    for (const Entry& entry : m_frames)
        all += TrafficLine(entry.frame, entry.request, wording) + QLatin1Char('\n');
    return all;
}

TrafficRecorder::TrafficRecorder(Clock clock) : m_clock(std::move(clock))
{
    // Without a clock given, frames are stamped with the current wall-clock time.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void TrafficRecorder::frameSent(const uint8_t* bytes, size_t count)
{
    // While paused, frames are neither stored nor announced, and the remembered request is not
    // updated.
    if (m_paused)
        return;
    m_history.add({m_clock(), true, QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(count)), 0, 0});
    // Called after the frame is in the history, so the viewer finds it there.
    if (m_taken)
        m_taken();
}

void TrafficRecorder::answerTaken(const uint8_t* bytes, size_t count, ExchangeStatus status, uint16_t exception)
{
    if (m_paused)
        return;
    m_history.add(
        {m_clock(), false, QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(count)), status, exception});
    if (m_taken)
        m_taken();
}

} // namespace kve
