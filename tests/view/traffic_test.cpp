// SPDX-License-Identifier: MIT
// The traffic monitor's decoding of hand-written frames, and its bounded history.
#include "view/traffic.h"

#include <gtest/gtest.h>

#include <vector>

namespace kve {
namespace {

// Blanks are removed before fromHex, so frames can be written spaced as the monitor shows them.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// An answer is described together with the request it answers. The answer bytes do not carry the
// start register, so "ответ с 256" takes 256 from the read request. A frame with a nonzero
// exception shows that code. Empty bytes with a nonzero status give the no-answer text.
TEST(Traffic, FramesInWords)
{
    const QByteArray read = hex("01 03 01 00 00 0B 05 F1");
    const QByteArray write = hex("01 10 05 00 00 03 06 00 03 00 10 00 20 B3 51");
    struct Row
    {
        const char* what;
        bool sent;
        QByteArray bytes;
        QByteArray request;
        ExchangeStatus status;
        uint16_t exception;
        const char16_t* text;
    };
    const Row rows[] = {
        {"read request", true, read, {}, 0, 0, u"чтение 256 ×11"},
        {"read answer", false, hex("01 03 04 00 0A 00 0B 9B F6"), read, 0, 0, u"ответ с 256: 0x000A 0x000B"},
        {"write request", true, write, {}, 0, 0, u"запись 1280 ×3: 0x0003 0x0010 0x0020"},
        {"write answer", false, hex("01 10 05 00 00 03 80 C4"), write, 0, 0, u"записано 1280 ×3"},
        {"exception", false, hex("01 83 02 C0 F1"), read, 0x001A, 2, u"исключение 2"},
        {"nothing", false, {}, read, 0x0040, 0, u"нет ответа"},
        {"broadcast", true, hex("00 10 04 16 00 01 02 00 01 2D 36"), {}, 0, 0, u"всем: запись 1046 ×1: 0x0001"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Field order: time, sent flag, bytes, status, exception code.
        const TrafficFrame frame{0, row.sent, row.bytes, row.status, row.exception};
        EXPECT_EQ(DescribeFrame(frame, row.request), QString::fromUtf16(row.text));
        // A frame counts as failed exactly when its status is nonzero, whatever its bytes.
        EXPECT_EQ(TrafficFailed(frame), row.status != 0);
    }
    // A failed transaction's line carries its status text.
    const TrafficFrame silent{0, false, {}, 0x0040, 0};
    // A failed frame's line ends with a dash and the status text. A sent frame's line shows an
    // arrow, the spaced hex bytes and the description.
    EXPECT_TRUE(TrafficLine(silent, read).endsWith(QStringLiteral("нет ответа  — Ответа не было.")));
    const TrafficFrame sent{0, true, read, 0, 0};
    EXPECT_TRUE(TrafficLine(sent, {}).contains(QStringLiteral(" → 01 03 01 00 00 0B 05 F1  чтение 256 ×11")));
}

// Frames alternate: requests at even times, answers at odd times. After kCapacity + 5 adds, the 5
// oldest are dropped and counted, and the oldest kept frame has time 5. That frame is an answer
// whose request, at time 4, was dropped, yet requestOf(0) still yields the request, since the
// history keeps each answer's request.
TEST(Traffic, HistoryIsBoundedAndKeepsEachAnswersRequest)
{
    TrafficHistory history;
    const QByteArray read = hex("01 03 01 00 00 01 85 F6");
    for (size_t i = 0; i < TrafficHistory::kCapacity + 5; ++i)
        history.add({qint64(i), i % 2 == 0, i % 2 == 0 ? read : hex("01 03 02 00 07 F9 86"), 0, 0});
    EXPECT_EQ(history.size(), TrafficHistory::kCapacity);
    EXPECT_EQ(history.dropped(), 5u);
    EXPECT_EQ(history.at(0).time, 5);
    EXPECT_EQ(DescribeFrame(history.at(1), history.requestOf(1)), QStringLiteral("чтение 256 ×1"));
    EXPECT_EQ(DescribeFrame(history.at(0), history.requestOf(0)), QStringLiteral("ответ с 256: 0x0007"));
    // text() writes one line per frame, each ending in a newline.
    EXPECT_EQ(history.text().count(QLatin1Char('\n')), qsizetype(TrafficHistory::kCapacity));
    history.clear();
    EXPECT_EQ(history.size(), 0u);
}

// The monitor draws only when told a frame came: every frame taken tells it,
// and nothing is told while paused.
TEST(Traffic, RecorderTellsOfEachFrameTaken)
{
    // The clock function gives every frame time 0.
    TrafficRecorder recorder([] { return qint64(0); });
    std::vector<size_t> told;
    // The callback reads the history size when it is called, so sizes 1, 2 and 3 show that each
    // frame is stored before the callback runs.
    recorder.setTaken([&] { told.push_back(recorder.history().size()); });
    const QByteArray read = hex("01 03 01 00 00 01 85 F6");
    const QByteArray answer = hex("01 03 02 00 07 F9 86");
    recorder.frameSent(reinterpret_cast<const uint8_t*>(read.data()), size_t(read.size()));
    recorder.answerTaken(reinterpret_cast<const uint8_t*>(answer.data()), size_t(answer.size()), 0, 0);
    // An answer that never came is still stored and still reported.
    recorder.answerTaken(nullptr, 0, 1, 0);          // nothing received
    EXPECT_EQ(told, (std::vector<size_t>{1, 2, 3})); // told after the frame is in the history
    // While paused, frames are neither stored nor reported.
    recorder.setPaused(true);
    recorder.frameSent(reinterpret_cast<const uint8_t*>(read.data()), size_t(read.size()));
    recorder.answerTaken(nullptr, 0, 1, 0);
    EXPECT_EQ(told.size(), 3u);
    EXPECT_EQ(recorder.history().size(), 3u);
}

} // namespace
} // namespace kve
