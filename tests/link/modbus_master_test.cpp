// SPDX-License-Identifier: MIT
#include "link/crc16.h"
#include "link/modbus_master.h"
#include "support/link_test_support.h"
#include "support/working_folder.h"
#include "view/report_exchange.h"

#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace kve;
using namespace kve::test;

namespace {

// Members are constructed in declaration order, and the waiter takes the port's call list while
// the master takes the port, settings, waiter and log by reference, so these must stay declared
// before master. The log's clock always returns the same moment, which keeps the timestamps in the
// expected log files fixed.
struct Rig
{
    ScriptedPort port;
    LinkSettings settings;
    // The waiter records into the port's own call list, so pauses and port calls land in one
    // sequence in the order they happened.
    RecordingWaiter waiter{port.calls};
    ExchangeLog log{[] { return LogTime{5, 3, 2024, 14, 7, 9, 42}; }};
    ModbusMaster master{port, settings, waiter, log};

    // The write of one register at 1046 or the read of two at 1298 that the
    // answer tables below are written for.
    ExchangeStatus exchange(bool write, uint16_t* values, uint16_t& exception)
    {
        // The single value 1 lives only for the call. WriteRegisters gets its address and is done
        // with it before exchange returns.
        const uint16_t one = 1;
        return write ? master.WriteRegisters(1046, 1, &one, exception, u"Запись")
                     : master.ReadRegisters(1298, 2, values, exception);
    }
};

} // namespace

// The length argument is the index of the last byte covered, not a count. Length 5 here covers the
// six request bytes 01 03 05 12 00 02 and leaves out the trailing FF FF. The static_assert checks
// that the function runs at compile time, where index 0 covers just the single byte 0x00.
TEST(ModbusCrc16, CoversBytesUpToTheLastIndex)
{
    const Bytes frame = hex("01 03 05 12 00 02 FF FF");
    // 0xC264 goes on the wire low byte first, which is the "64 C2" ending of the read frame in the
    // next test.
    EXPECT_EQ(ModbusCrc16(frame.data(), 5), 0xC264);
    static_assert(ModbusCrc16(std::array<uint8_t, 1>{0x00}.data(), 0) == 0x40BF);
}

// Each frame is the address from settings, the function (03 to read, 10 to write), the start and
// count high byte first, then the CRC low byte first. A write also carries a byte count of twice
// the register count, followed by the values high byte first.
TEST(ModbusMaster, RequestFrames)
{
    struct Row
    {
        const char* what;
        bool write;
        uint16_t start;
        std::vector<uint16_t> values; // count for a read
        Bytes frame;
    };
    const Row rows[] = {
        {"read 2 registers from 1298", false, 1298, {0, 0}, hex("01 03 05 12 00 02 64 C2")},
        {"read 1 register from 0", false, 0, {0}, hex("01 03 00 00 00 01 84 0A")},
        {"write 1 to register 1046", true, 1046, {1}, hex("01 10 04 16 00 01 02 00 01 20 A6")},
        {"write 2 registers, high byte first",
         true,
         100,
         {0x0005, 0xBEEF},
         hex("01 10 00 64 00 02 04 00 05 BE EF D4 59")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig;
        // A single attempt keeps the test to one send, because the port has no scripted answers
        // and would otherwise be tried again.
        rig.settings.attempts = 1;
        std::vector<uint16_t> values = row.values;
        uint16_t exception = 0;
        if (row.write)
            rig.master.WriteRegisters(row.start, uint8_t(values.size()), values.data(), exception, u"Запись");
        else
            rig.master.ReadRegisters(row.start, uint8_t(values.size()), values.data(), exception);
        ASSERT_EQ(rig.port.sent.size(), 1u);
        EXPECT_EQ(rig.port.sent[0], row.frame);
    }
}

// Each row sets the link's address, attempts, retry mask and parity, scripts the port's answers,
// and checks the returned status bits, the exception code, the number of sends and the read
// values. In these rows 0x8000 marks an exchange that needed more than one attempt. The error bits
// follow the texts in the error-block log tests below: 0x02 count, 0x04 address, 0x08 function,
// 0x10 device exception, 0x20 CRC, 0x40 nothing received.
TEST(ModbusMaster, OutcomeOfAnswers)
{
    struct Row
    {
        const char* what;
        bool write;
        uint16_t address;
        uint16_t attempts;
        uint16_t mask;
        uint16_t parity;
        std::vector<Answer> answers;
        ExchangeStatus status;
        uint16_t exception;
        size_t sends;
        std::optional<std::vector<uint16_t>> values; // read of 2 registers from 1298
    };
    const Answer good{hex("01 03 04 00 0A 00 0B 9B F6")};
    // An empty answer is a receive that returns no bytes, which makes an attempt silent.
    const Answer silence{};
    // Values are preset to 0xDEAD, 0xBEEF so a row can tell values written by the master from
    // values it left alone.
    const std::vector<uint16_t> untouched{0xDEAD, 0xBEEF};
    const Row rows[] = {
        {"correct answer", false, 1, 2, 127, 0, {good}, 0x0000, 0, 1, std::vector<uint16_t>{0x000A, 0x000B}},
        {"correct on second attempt",
         false,
         1,
         2,
         127,
         0,
         {silence, good},
         0x8000,
         0,
         2,
         std::vector<uint16_t>{0x000A, 0x000B}},
        {"silence, tried twice", false, 1, 2, 127, 0, {}, 0x806E, 0, 2, std::vector<uint16_t>{0, 0}},
        {"one surplus byte",
         false,
         1,
         1,
         127,
         0,
         {{hex("01 03 04 00 0A 00 0B 9B F6 00")}},
         0x0002,
         0,
         1,
         std::vector<uint16_t>{0x000A, 0x000B}},
        {"answer from address 7 to address 5",
         false,
         5,
         1,
         127,
         0,
         {{hex("07 03 04 00 0A 00 0B FD F6")}},
         0x0004,
         0,
         1,
         std::nullopt},
        {"address 0 accepts any address",
         false,
         0,
         1,
         127,
         0,
         {{hex("05 03 04 00 0A 00 0B DE 36")}},
         0x0000,
         0,
         1,
         std::vector<uint16_t>{0x000A, 0x000B}},
        {"address 255: success, no retry, values untouched", false, 255, 2, 127, 0, {}, 0x0000, 0, 1, untouched},
        {"Reask_val 1: no retry, no retried bit", false, 1, 1, 127, 0, {}, 0x006E, 0, 1, std::nullopt},
        {"mask 0x40: CRC error not retried",
         false,
         1,
         2,
         0x40,
         0,
         {{hex("01 03 04 00 0A 00 0B 9B F7")}},
         0x0020,
         0,
         1,
         std::nullopt},
        {"corrupted exception frame", false, 1, 1, 127, 0, {{hex("01 83 02 C0 F0")}}, 0x0028, 0, 1, std::nullopt},
        {"mask 0x40: silence retried", false, 1, 2, 0x40, 0, {}, 0x806E, 0, 2, std::nullopt},
        // A whole exception frame followed by the zeroed rest of the buffer has a
        // CRC residue of 0, which equals the zeros at the CRC's normal place:
        // the CRC bit stays clear.
        {"exception 2 to a read", false, 1, 1, 127, 0, {{hex("01 83 02 C0 F1")}}, 0x001A, 2, 1, std::nullopt},
        {"line error with parity on", false, 1, 1, 127, 2, {{good.bytes, true}}, 0x0001, 0, 1, std::nullopt},
        {"line error ignored with parity off", false, 1, 1, 127, 0, {{good.bytes, true}}, 0x0000, 0, 1, std::nullopt},
        {"write answered", true, 1, 2, 127, 0, {{hex("01 10 04 16 00 01 E1 3D")}}, 0x0000, 0, 1, std::nullopt},
        {"exception 3 to a write", true, 1, 1, 127, 0, {{hex("01 90 03 0C 01")}}, 0x001A, 3, 1, std::nullopt},
        {"exception 3 to a write, tried twice",
         true,
         1,
         2,
         127,
         0,
         {{hex("01 90 03 0C 01")}, {hex("01 90 03 0C 01")}},
         0x801A,
         3,
         2,
         std::nullopt},
        {"write answered on second attempt",
         true,
         1,
         2,
         127,
         0,
         {silence, {hex("01 10 04 16 00 01 E1 3D")}},
         0x8000,
         0,
         2,
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig;
        rig.settings.netAddress = row.address;
        rig.settings.attempts = row.attempts;
        rig.settings.retryMask = row.mask;
        rig.settings.parity = row.parity;
        rig.port.answers.assign(row.answers.begin(), row.answers.end());
        // exception starts at 0xFFFF, so the expected 0 in rows without an exception proves the
        // master clears it on every path.
        uint16_t exception = 0xFFFF;
        std::vector<uint16_t> values = untouched;
        const ExchangeStatus status = rig.exchange(row.write, values.data(), exception);
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(exception, row.exception);
        EXPECT_EQ(rig.port.sent.size(), row.sends);
        // Between attempts: a 1000 ms pause on the write channel, nothing else.
        ASSERT_EQ(rig.waiter.waits.size(), row.sends - 1);
        // The pause count is the number of sends minus one, and each pause is exactly 1000 ms on
        // the write channel. A pause before the first attempt or after the last would break the
        // size check above.
        for (const auto& w : rig.waiter.waits) {
            EXPECT_EQ(w.channel, WaitChannel::Write);
            EXPECT_EQ(w.ms, 1000);
        }
        // Rows with nullopt do not check the buffer, because the master's handling of values on a
        // failed read is left open there.
        if (row.values) {
            EXPECT_EQ(values, *row.values);
        }
    }
}

// Frames that look like an answer but are not what they claim. The exception
// bit is the device's word and only a frame whose own address and CRC hold may
// carry it; the rest must fail with the bits that make the report name the fault.
TEST(ModbusMaster, AnswersThatAreNotWhatTheyClaim)
{
    // The expected message comes from exchangeMessage, which names a single fault even when
    // several bits are set. In these rows a count error wins over CRC and function errors, and a
    // CRC or address error wins over a function error.
    struct Row
    {
        const char* what;
        bool write; // write 1 to 1046, else read 2 registers from 1298; address 1
        Bytes answer;
        ExchangeStatus status;
        uint16_t exception;
        const char16_t* message;
    };
    const char16_t* length = u"При приеме принято не ожидаемое число символов. Возможно, ответа просто не было.";
    const char16_t* address = u"При приеме в ответе указан не адрес того устройства к которому обращались.";
    const char16_t* crc = u"При приеме в ответе не сошлась контрольная сумма.";
    const char16_t* function = u"В ответе указан не тот номер команды.";
    // An exception frame is five bytes long, so a read buffer sized for a nine-byte answer holds
    // it padded with zeros. Its surplus byte is therefore tolerated where a normal answer's is
    // not, as the row with 01 83 02 C0 F1 00 shows.
    const Row rows[] = {
        {"read exception 2, well formed", false, hex("01 83 02 C0 F1"), 0x001A, 2,
         u"Адрес данных выходит за допустимые границы."},
        {"read exception frame with a bad CRC", false, hex("01 83 02 C0 F0"), 0x0028, 0, crc},
        {"read exception frame from address 2", false, hex("02 83 02 30 F1"), 0x000C, 0, address},
        {"read exception frame cut after its code", false, hex("01 83 02"), 0x002A, 0, length},
        {"read exception frame with a surplus byte", false, hex("01 83 02 C0 F1 00"), 0x001A, 2,
         u"Адрес данных выходит за допустимые границы."},
        {"byte count 2 in a 2-register answer", false, hex("01 03 02 00 0A 00 0B 13 F6"), 0x0002, 0, length},
        {"byte count 6 in a 2-register answer", false, hex("01 03 06 00 0A 00 0B E2 36"), 0x0002, 0, length},
        {"write exception 3, well formed", true, hex("01 90 03 0C 01"), 0x001A, 3,
         u"Величина данных превышает допустимое значение."},
        {"write exception frame with a bad CRC", true, hex("01 90 03 0C 00"), 0x0028, 0, crc},
        {"write exception frame from address 2", true, hex("02 90 03 FC 01"), 0x000C, 0, address},
        {"write answer echoing another start", true, hex("01 10 04 17 00 01 B0 FD"), 0x0008, 0, function},
        {"write answer echoing another count", true, hex("01 10 04 16 00 02 A1 3C"), 0x0008, 0, function},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig;
        rig.settings.attempts = 1;
        rig.port.answers = {{row.answer}};
        uint16_t exception = 0xFFFF;
        uint16_t values[2];
        const ExchangeStatus status = rig.exchange(row.write, values, exception);
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(exception, row.exception);
        // With no port identity passed, the message is the generic text for the bits, not the
        // port-specific one used for a gone port.
        const auto message = exchangeMessage(status, exception);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->text, QString::fromUtf16(row.message));
    }
}

// A line glitch after one answer lands in front of the next. An answer behind
// at most two such bytes that is whole by itself is taken at once, without a
// second attempt; anything less is still a failure and is tried again.
TEST(ModbusMaster, AnswerBehindStrayBytes)
{
    // Every row scripts the same bytes for both attempts. A row that fails on the first attempt
    // therefore fails on the second as well, and its status carries 0x8000 with two sends.
    struct Row
    {
        const char* what;
        bool write;   // write 1 to 1046, else read 2 registers from 1298; address 1
        Bytes answer; // given to both attempts
        ExchangeStatus status;
        uint16_t exception;
        size_t sends;
    };
    // Stray bytes and the answer together fit only because a read asks for two bytes more than its
    // answer. Three stray bytes push the answer's end past the receive, and in the one-byte-short
    // row the count is right (nine bytes), so only the address, function and CRC bits are set
    // (0x2C).
    const Row rows[] = {
        {"one stray byte", false, hex("FF 01 03 04 00 0A 00 0B 9B F6"), 0x0000, 0, 1},
        {"two stray bytes", false, hex("00 FF 01 03 04 00 0A 00 0B 9B F6"), 0x0000, 0, 1},
        {"stray byte before exception 2", false, hex("FF 01 83 02 C0 F1"), 0x801A, 2, 2},
        {"three stray bytes", false, hex("00 FF 55 01 03 04 00 0A 00 0B 9B F6"), 0x802E, 0, 2},
        {"stray byte, answer from address 2", false, hex("FF 02 03 04 00 0A 00 0B A8 F6"), 0x802E, 0, 2},
        {"stray byte, answer with a bad CRC", false, hex("FF 01 03 04 00 0A 00 0B 9B F7"), 0x802E, 0, 2},
        {"stray byte, answer one byte short", false, hex("FF 01 03 04 00 0A 00 0B 9B"), 0x802C, 0, 2},
        {"stray byte before and a surplus byte after", false, hex("FF 01 03 04 00 0A 00 0B 9B F6 00"), 0x802E, 0, 2},
        {"stray byte after the answer is a surplus byte", false, hex("01 03 04 00 0A 00 0B 9B F6 FF"), 0x8002, 0, 2},
        // A write asks for no more than its answer: no room for a stray byte.
        {"stray byte before a write answer", true, hex("FF 01 10 04 16 00 01 E1 3D"), 0x802C, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig;
        rig.port.answers = {{row.answer}, {row.answer}};
        uint16_t exception = 0xFFFF;
        std::vector<uint16_t> values{0xDEAD, 0xBEEF};
        const ExchangeStatus status = rig.exchange(row.write, values.data(), exception);
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(exception, row.exception);
        EXPECT_EQ(rig.port.sent.size(), row.sends);
        if (row.status == 0) {
            EXPECT_EQ(values, (std::vector<uint16_t>{0x000A, 0x000B}));
        }
    }
}

// A closed port is no silent device. With a keeper the port is opened again
// before each attempt, and the exchange goes on as if it had never closed.
TEST(ModbusMaster, ClosedPortIsReportedOrReopened)
{
    const Answer good{hex("01 03 04 00 0A 00 0B 9B F6")};
    {
        Rig rig;
        rig.port.close();
        uint16_t values[2];
        uint16_t exception = 0;
        EXPECT_EQ(rig.master.ReadRegisters(1298, 2, values, exception), 0x80EE);
    }
    {
        Rig rig;
        PortKeeper keeper(rig.port, rig.settings, [] { return PortIdentity{QString(), QStringLiteral("/dev/fake")}; });
        rig.master.setPortKeeper(&keeper);
        rig.port.close();
        rig.port.answers = {good};
        uint16_t values[2];
        uint16_t exception = 0;
        EXPECT_EQ(rig.master.ReadRegisters(1298, 2, values, exception), 0x0000);
        EXPECT_EQ(rig.port.calls.front(), "open");
        EXPECT_EQ(values[1], 0x000B);
        // Open already: nothing more to do.
        rig.port.calls.clear();
        rig.port.answers = {good};
        EXPECT_EQ(rig.master.ReadRegisters(1298, 2, values, exception), 0x0000);
        EXPECT_EQ(std::count(rig.port.calls.begin(), rig.port.calls.end(), "open"), 0);
    }
}

// The port records every set of time-outs and each receive size. Here the time-outs come from the
// baud slot's per-byte and interval values with timeGapPrg added, and timeOut plus timeGapPrg as
// the constant.
TEST(ModbusMaster, TimeoutsAndReadSizes)
{
    Rig rig;
    rig.settings.attempts = 1;
    rig.settings.timeGapPrg = 5;
    rig.settings.timeOut = 2000;
    uint16_t values[11];
    uint16_t exception = 0;
    // Eleven registers give an answer of 1 + 1 + 1 + 22 + 2 = 27 bytes, so the receive asks for
    // 29.
    rig.master.ReadRegisters(256, 11, values, exception); // 19200, default to.dat
    rig.settings.baudIndex = 0;                           // outside 3..10: the DF pair
    rig.settings.timeouts.perByte[8] = 300;
    rig.settings.timeouts.interval[8] = 200;
    const uint16_t one = 1;
    rig.master.WriteRegisters(1046, 1, &one, exception, u"Запись");

    ASSERT_EQ(rig.port.timeoutsSet.size(), 2u);
    // At 19200 the default table gives 24 ms for both interval and per-byte, and adding timeGapPrg
    // 5 makes 29 and 29. The constant is 2000 + 5.
    EXPECT_EQ(rig.port.timeoutsSet[0].interval, 29u);
    EXPECT_EQ(rig.port.timeoutsSet[0].multiplier, 29u);
    EXPECT_EQ(rig.port.timeoutsSet[0].constant, 2005u);
    // The slot-8 values set above are used here with the same gap added: 200 + 5 and 300 + 5.
    EXPECT_EQ(rig.port.timeoutsSet[1].interval, 205u);
    EXPECT_EQ(rig.port.timeoutsSet[1].multiplier, 305u);
    // Two more than a normal answer for reads; exactly 8 for writes.
    EXPECT_EQ(rig.port.receiveSizes, (std::vector<size_t>{29, 8}));
}

// The fast search's probe: one attempt, no pause, and an answer that must
// begin within the request's wire time + 255 ms + 4 characters + 20 ms (+ the
// PC's byte gap); once begun it is received under the ordinary time-outs.
TEST(ModbusMaster, ProbeIsOneShortAttempt)
{
    // The probe sets a first-byte limit of its own, then receives with the link's ordinary
    // interval, multiplier and constant. It makes one send and no pause whatever the settings'
    // attempts are.
    struct Row
    {
        const char* what;
        uint16_t baudIndex;
        uint16_t parity;
        uint16_t timeGapPrg;
        std::vector<Answer> answers;
        ExchangeStatus status;
        // Twelve characters are the eight-byte request plus four more. At 19200 with no parity
        // that is 12 × 10 = 120 bits, or 6.25 ms, rounded up to 7. The added 275 is 255 + 20.
        uint32_t firstByteMs; // 12 characters rounded up, + 275 + gap
    };
    const Answer good{hex("01 03 04 00 0A 00 0B 9B F6")};
    // With parity a character is 11 bits, so 1200 odd gives 132 bits = 110 ms. At 115200 the 132
    // bits take about 1.15 ms, rounded up to 2, and the byte gap of 5 is added on top.
    const Row rows[] = {
        {"silence at 19200: 120 bits = 6.25 ms", 7, 0, 0, {}, 0x006E, 7 + 275},
        {"silence at 1200 odd: 132 bits = 110 ms", 3, 1, 0, {}, 0x006E, 110 + 275},
        {"silence at 115200 even, byte gap 5", 10, 2, 5, {}, 0x006E, 2 + 275 + 5},
        {"answer", 7, 0, 0, {good}, 0x0000, 7 + 275},
        {"bad CRC is not tried again", 7, 0, 0, {{hex("01 03 04 00 0A 00 0B 9B F7")}, good}, 0x0020, 7 + 275},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig;
        rig.settings.attempts = 3; // the link's own attempts do not apply
        rig.settings.baudIndex = row.baudIndex;
        rig.settings.parity = row.parity;
        rig.settings.timeGapPrg = row.timeGapPrg;
        rig.port.answers.assign(row.answers.begin(), row.answers.end());
        uint16_t values[2] = {};
        uint16_t exception = 0xFFFF;
        EXPECT_EQ(rig.master.ProbeRegisters(1298, 2, values, exception), row.status);
        EXPECT_EQ(exception, 0);
        EXPECT_EQ(rig.port.sent, std::vector<Bytes>{hex("01 03 05 12 00 02 64 C2")});
        EXPECT_TRUE(rig.waiter.waits.empty());
        ASSERT_EQ(rig.port.timeoutsSet.size(), 1u);
        const ReadTimeouts& t = rig.port.timeoutsSet[0];
        EXPECT_EQ(t.firstByte, row.firstByteMs);
        // The rest as for any read, so an answer that has begun is never cut short.
        const ReadTimeouts ordinary = ModbusMaster::timeoutsFor(rig.settings);
        EXPECT_EQ(t.interval, ordinary.interval);
        EXPECT_EQ(t.multiplier, ordinary.multiplier);
        // The probe's constant is timeOut + timeGapPrg, the same sum an ordinary read uses (2000 +
        // gap here).
        EXPECT_EQ(t.constant, 2000u + row.timeGapPrg);
        if (row.status == 0) {
            EXPECT_EQ(values[0], 0x000A);
            EXPECT_EQ(values[1], 0x000B);
        }
    }

    // The limits are the caller's: three attempts with no pause between them.
    Rig rig;
    // ReadRegistersWithin takes its attempts and time-outs from these limits instead of the
    // settings, and makes no pauses between its attempts.
    ModbusMaster::ReadLimits limits;
    limits.attempts = 3;
    limits.timeouts = {24, 24, 300, 0};
    uint16_t values[2] = {};
    uint16_t exception = 0;
    // All three attempts are silent, so the status is 0x806E, the same as silence tried twice
    // under the link's own settings.
    EXPECT_EQ(rig.master.ReadRegistersWithin(1298, 2, values, exception, limits), 0x806E);
    EXPECT_EQ(rig.port.sent.size(), 3u);
    EXPECT_TRUE(rig.waiter.waits.empty());
    EXPECT_EQ(rig.port.timeoutsSet.back().constant, 300u);
    // An ordinary read afterwards has the link's own limits again.
    rig.master.ReadRegisters(1298, 2, values, exception);
    // A first-byte limit of 0 shows the ordinary read did not inherit the probe's values. Its
    // single pause shows that the link's attempts, two here by default, apply again.
    EXPECT_EQ(rig.port.timeoutsSet.back().firstByte, 0u);
    EXPECT_EQ(rig.waiter.waits.size(), 1u);
}

// The receive asks for more than an answer holds but need not wait out the
// inter-character time-out: an answer that proves itself whole by its CRC ends
// it at once; one as long as an answer that does not check out ends it after
// 3.5 characters of silence.
TEST(ModbusMaster, AnswerEndsOnceWhole)
{
    // The silence the port is told to wait after a frame that is as long as an answer but fails
    // its check. It is 3.5 characters at low rates and a fixed 1.75 ms at 38400 and above.
    struct Silence
    {
        const char* what;
        uint16_t baudIndex;
        uint16_t parity;
        int64_t ns;
    };
    // 3.5 characters of 10 bits at 1200 baud is 35 bits = 29.1666 ms, truncated to whole
    // nanoseconds. With parity the character is 11 bits: 38.5 bits at 9600 is 4.0104 ms.
    const Silence silences[] = {
        {"1200, no parity: 35 bits", 3, 0, 29'166'666},
        {"9600, even parity: 38.5 bits", 6, 2, 4'010'416},
        {"19200, no parity", 7, 0, 1'822'916},
        {"19200, odd parity", 7, 1, 2'005'208},
        {"38400: fixed", 8, 0, 1'750'000},
        {"115200 with parity: fixed", 10, 2, 1'750'000},
    };
    for (const Silence& row : silences) {
        SCOPED_TRACE(row.what);
        Rig rig;
        rig.settings.attempts = 1;
        rig.settings.baudIndex = row.baudIndex;
        rig.settings.parity = row.parity;
        uint16_t values[2];
        uint16_t exception = 0;
        rig.master.ReadRegisters(1298, 2, values, exception);
        // The port stores the frame-end rule the master gave for the last receive, so the rule can
        // be checked without timing a real line.
        EXPECT_EQ(rig.port.lastFrameEnd.silence.count(), row.ns);
    }

    struct Progress
    {
        const char* what;
        bool write; // else a read of 2 registers
        Bytes bytes;
        FrameProgress progress;
    };
    // The progress callback judges the bytes received so far. Partial means more may still come,
    // Checked means the CRC proves the frame whole so the receive ends at once, and Complete means
    // the length is reached but the check failed, so the receive ends after the silence.
    const Progress frames[] = {
        {"read answer one byte short", false, hex("01 03 04 00 0A 00 0B 9B"), FrameProgress::Partial},
        {"read answer whole", false, hex("01 03 04 00 0A 00 0B 9B F6"), FrameProgress::Checked},
        {"read answer with a surplus byte", false, hex("01 03 04 00 0A 00 0B 9B F6 00"), FrameProgress::Checked},
        {"read answer with a bad CRC", false, hex("01 03 04 00 0A 00 0B 9B F7"), FrameProgress::Complete},
        {"read exception whole", false, hex("01 83 02 C0 F1"), FrameProgress::Checked},
        {"read exception with a bad CRC", false, hex("01 83 02 C0 F0"), FrameProgress::Complete},
        {"read exception one byte short", false, hex("01 83 02 C0"), FrameProgress::Partial},
        {"write exception form on a read is no exception", false, hex("01 90 03 0C 01"), FrameProgress::Partial},
        {"read answer behind a stray byte", false, hex("FF 01 03 04 00 0A 00 0B 9B F6"), FrameProgress::Checked},
        {"read answer behind two stray bytes", false, hex("00 FF 01 03 04 00 0A 00 0B 9B F6"), FrameProgress::Checked},
        // As long as an answer, but its last byte may still be on its way.
        {"read answer behind a stray byte, one byte short", false, hex("FF 01 03 04 00 0A 00 0B 9B"),
         FrameProgress::Partial},
        {"read exception behind a stray byte", false, hex("FF 01 83 02 C0 F1"), FrameProgress::Checked},
        {"write exception whole", true, hex("01 90 03 0C 01"), FrameProgress::Checked},
        {"write answer one byte short", true, hex("01 10 04 16 00 01 E1"), FrameProgress::Partial},
        {"write answer whole", true, hex("01 10 04 16 00 01 E1 3D"), FrameProgress::Checked},
        {"write answer with a bad CRC", true, hex("01 10 04 16 00 01 E1 3E"), FrameProgress::Complete},
    };
    for (const Progress& row : frames) {
        SCOPED_TRACE(row.what);
        Rig rig;
        rig.settings.attempts = 1;
        uint16_t values[2] = {1, 1};
        uint16_t exception = 0;
        if (row.write)
            rig.master.WriteRegisters(1046, 1, values, exception, u"Запись");
        else
            rig.master.ReadRegisters(1298, 2, values, exception);
        // The callback is built per exchange. It expects 0x83 only on a read and 0x90 only on a
        // write, and it skips at most two leading stray bytes on a read.
        ASSERT_TRUE(rig.port.lastFrameEnd.progress);
        EXPECT_EQ(rig.port.lastFrameEnd.progress(row.bytes.data(), row.bytes.size()), row.progress);
    }
}

// The expected steps show events pumped between each port step and twice around the receive. The
// line error state is read after the purge, after the send and after the receive.
TEST(ModbusMaster, ReadsAndWritesKeepTheWindowAlive)
{
    Rig rig;
    rig.settings.attempts = 1;
    // The port's owner (the window) gives it the pump that runs while bytes
    // are awaited; reads and writes keep it, and let events run between steps.
    int ownerPumps = 0;
    rig.port.setPump([&ownerPumps] { ++ownerPumps; });
    const std::vector<std::string> steps{"purge",  "events", "timeouts",  "events", "lineError", "events",
                                         "send",   "events", "lineError", "events", "events",    "receive",
                                         "events", "events", "lineError", "events"};
    uint16_t values[2];
    uint16_t exception = 0;
    rig.master.ReadRegisters(1298, 2, values, exception);
    EXPECT_EQ(rig.port.calls, steps);
    // The port calls the owner's pump once during each receive. The counters are cumulative, so
    // after the write both read 2.
    EXPECT_EQ(rig.port.pumpCallsDuringReceive, 1);
    EXPECT_EQ(ownerPumps, 1);

    rig.port.calls.clear();
    const uint16_t one = 1;
    rig.master.WriteRegisters(1046, 1, &one, exception, u"Запись");
    EXPECT_EQ(rig.port.calls, steps);
    EXPECT_EQ(rig.port.pumpCallsDuringReceive, 2);
    EXPECT_EQ(ownerPumps, 2);
}

// The first, silent attempt logs an empty "Answ:". The second is headed "Attempt:1" and padded
// with asterisks, and logs the four bytes that did arrive. When no log name is set, the file is
// COM.txt in the current directory.
TEST(ExchangeLogFile, ReadFailingTwiceWritesTwoBlockPairs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WorkingFolder cwd(dir.path());
    Rig rig;
    rig.settings.useLogFile = 1;
    rig.settings.logFileName = QStringLiteral("COM.txt");
    rig.port.answers = {{}, {hex("01 03 04 00")}};
    uint16_t values[2];
    uint16_t exception = 0;
    EXPECT_EQ(rig.master.ReadRegisters(1298, 2, values, exception) & 0x8000, 0x8000);

    // Read blocks separate date and time with hyphens, while the write block below uses colons.
    // The expected bytes have no trailing newline, so each block must start with its own
    // separator.
    const QByteArray expected = QByteArray("\r\n____________________________\r\n"
                                           "05 03 2024 14-07-09.042 \r\n"
                                           "Attempt:0\r\n"
                                           "Send: 01 03 05 12 00 02 64 c2"
                                           "\r\n05 03 2024 14-07-09.042 \r\n"
                                           "Answ:"
                                           "\r\n____________________________\r\n"
                                           "05 03 2024 14-07-09.042 \r\n"
                                           "Attempt:1                                        *************\r\n"
                                           "Send: 01 03 05 12 00 02 64 c2"
                                           "\r\n05 03 2024 14-07-09.042 \r\n"
                                           "Answ: 01 03 04 00");
    EXPECT_EQ(readAll(dir.filePath("COM.txt")), expected);
}

TEST(ExchangeLogFile, StrayBytesBeforeAnAnswerAreNoted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WorkingFolder cwd(dir.path());
    Rig rig;
    rig.settings.useLogFile = 1;
    // The two stray bytes are kept in the logged answer, and a note after it gives their count.
    rig.port.answers = {{hex("00 FF 01 03 04 00 0A 00 0B 9B F6")}};
    uint16_t values[2];
    uint16_t exception = 0;
    EXPECT_EQ(rig.master.ReadRegisters(1298, 2, values, exception), 0);

    // The note is Cyrillic text, so it is compared after cp1251 conversion to match the bytes the
    // log writes.
    const QByteArray expected = QByteArray("\r\n____________________________\r\n"
                                           "05 03 2024 14-07-09.042 \r\n"
                                           "Attempt:0\r\n"
                                           "Send: 01 03 05 12 00 02 64 c2"
                                           "\r\n05 03 2024 14-07-09.042 \r\n"
                                           "Answ: 00 ff 01 03 04 00 0a 00 0b 9b f6")
                                + cp1251(QStringLiteral("\r\nлишних байт перед ответом: 2"));
    EXPECT_EQ(readAll(dir.filePath("COM.txt")), expected);
}

// A write block starts with the caller's description (the last argument of WriteRegisters) and
// logs the send before the attempt line. It ends with an error block: out= gives the status in
// lower-case hex, then one line for each set bit, then the device's exception code.
TEST(ExchangeLogFile, WriteWithExceptionEndsWithErrorBlock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WorkingFolder cwd(dir.path());
    Rig rig;
    rig.settings.useLogFile = 1;
    rig.settings.attempts = 1;
    rig.settings.logFileName = QStringLiteral("log.txt");
    rig.port.answers = {{hex("01 90 03 0C 01")}};
    const uint16_t one = 1;
    uint16_t exception = 0;
    rig.master.WriteRegisters(1046, 1, &one, exception, u"Запись SHIFT");

    const QByteArray expected = QByteArray("\r\n____________________________\r\n"
                                           "05 03 2024 14-07-09.042 \r\n")
                                + cp1251(QStringLiteral("Запись SHIFT"))
                                + QByteArray("\r\n\r\n"
                                             "Send: 01 10 04 16 00 01 02 00 01 20 a6"
                                             "\r\n\r\n05 03 2024 14:07:09.042 \r\n"
                                             "Attempt:0\r\n"
                                             "Answ: 01 90 03 0c 01"
                                             "\r\nout=1a")
                                + cp1251(QStringLiteral("\r\nпринято не сколько ожидалось"
                                                        "\r\nв ответе не номер команды"
                                                        "\r\nприбор отвечает с ошибкой modbus_err"))
                                + QByteArray("\r\nmodbus_err=3");
    EXPECT_EQ(readAll(dir.filePath("log.txt")), expected);
}

// With the port closed and one attempt, the status is 0xEE with no retry bit. The error block
// lists every bit of it, and the last line names the unavailable port (0x80).
TEST(ExchangeLogFile, WriteOnAGonePortSaysSoInItsErrorBlock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WorkingFolder cwd(dir.path());
    Rig rig;
    rig.settings.useLogFile = 1;
    rig.settings.attempts = 1;
    rig.port.close();
    const uint16_t one = 1;
    uint16_t exception = 0;
    EXPECT_EQ(rig.master.WriteRegisters(1046, 1, &one, exception, u"Запись"), 0x00EE);
    EXPECT_TRUE(readAll(dir.filePath("COM.txt"))
                    .endsWith(QByteArray("\r\nout=ee")
                              + cp1251(QStringLiteral("\r\nпринято не сколько ожидалось"
                                                      "\r\nв ответе другой адрес"
                                                      "\r\nв ответе не номер команды"
                                                      "\r\nне сошлась контрольная сумма"
                                                      "\r\nсовсем ничего не пришло"
                                                      "\r\nпоследовательный порт недоступен"))));
}

// The log path is resolved against the working directory at each exchange, so changing directory
// between reads sends the next entry to the new folder. A path that cannot be opened as a file is
// skipped without changing the exchange's result.
TEST(ExchangeLogFile, FollowsTheWorkingDirectoryAndSkipsWhatCannotBeOpened)
{
    QTemporaryDir first;
    QTemporaryDir second;
    Rig rig;
    rig.settings.useLogFile = 1;
    rig.settings.attempts = 1;
    uint16_t values[1];
    uint16_t exception = 0;
    {
        WorkingFolder cwd(first.path());
        rig.master.ReadRegisters(0, 1, values, exception);
    }
    {
        WorkingFolder cwd(second.path());
        rig.master.ReadRegisters(0, 1, values, exception);
        // A log "file" that is a directory cannot be opened: the exchange goes on.
        rig.settings.logFileName = QStringLiteral("sub");
        // The directory is made after one read has already logged to COM.txt in this folder, so
        // that file holds just one send.
        QDir(second.path()).mkdir(QStringLiteral("sub"));
        rig.port.answers = {{hex("01 03 02 12 34 B5 33")}};
        EXPECT_EQ(rig.master.ReadRegisters(0, 1, values, exception), 0);
        EXPECT_EQ(values[0], 0x1234);
    }
    const QByteArray one = readAll(first.filePath("COM.txt"));
    EXPECT_TRUE(one.startsWith("\r\n____"));
    EXPECT_EQ(one.count("Send:"), 1);
    EXPECT_EQ(readAll(second.filePath("COM.txt")).count("Send:"), 1);
}

// A FIFO as the log would hold the open for ever (with the port locked): it
// is refused at once, told once, and the exchanges go on without it.
TEST(ExchangeLogFile, AFifoIsRefusedOnceAndTheExchangesGoOn)
{
    // Opening a FIFO for writing blocks until a reader appears, so it must be refused before the
    // open. The notice callback fires for the first refusal only, and later exchanges skip the log
    // without another notice.
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    Rig rig;
    QStringList notices;
    rig.log.setNotice([&](const QString& text) { notices << text; });
    rig.settings.useLogFile = 1;
    rig.settings.logFileName = QStringLiteral("fifo");
    rig.port.answers = {{hex("01 03 02 12 34 B5 33")}, {hex("01 03 02 12 34 B5 33")}};
    uint16_t values[1];
    uint16_t exception = 0;
    EXPECT_EQ(rig.master.ReadRegisters(0, 1, values, exception), 0);
    EXPECT_EQ(rig.master.ReadRegisters(0, 1, values, exception), 0);
    EXPECT_EQ(values[0], 0x1234);
    ASSERT_EQ(notices.size(), 1);
    // The notice names the refused file in guillemets.
    EXPECT_TRUE(notices[0].contains(QStringLiteral("«fifo»"))) << notices[0].toStdString();

    // A regular file again is written to again.
    rig.settings.logFileName = QStringLiteral("COM.txt");
    rig.port.answers = {{hex("01 03 02 12 34 B5 33")}};
    EXPECT_EQ(rig.master.ReadRegisters(0, 1, values, exception), 0);
    EXPECT_EQ(readAll(dir.filePath("COM.txt")).count("Send:"), 1);
}

// With useLogFile at 0, not even the default COM.txt is created in the working directory.
TEST(ExchangeLogFile, LoggingOffWritesNothing)
{
    QTemporaryDir dir;
    WorkingFolder cwd(dir.path());
    Rig rig;
    rig.settings.useLogFile = 0;
    uint16_t values[1];
    uint16_t exception = 0;
    rig.master.ReadRegisters(0, 1, values, exception);
    EXPECT_FALSE(QFile::exists(dir.filePath("COM.txt")));
}
