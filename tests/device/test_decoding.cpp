// SPDX-License-Identifier: MIT
#include "support/fake_bus.h"

#include "device/operations.h"
#include "device/register_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>

namespace kve {
namespace {

using test::FakeBus;

// Harness gathers a scripted bus, the parameter store the operations decode into, and a device
// context that takes the same bus for both of its first two arguments along with the default guard
// words. Each test or row builds a fresh one, so scripted registers, outcomes and the event log
// never carry over between cases. The exception field receives the exception word that an
// operation passes back.
struct Harness
{
    FakeBus bus;
    DeviceParams params;
    DeviceContext device{bus, bus, params, kDefaultGuard};
    uint16_t exception = 0;
};

// bitsOf compares floats by bit pattern. This is needed where the value is a NaN, which never
// equals itself, or where the exact bits of a constant such as pi are checked.
uint32_t bitsOf(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// The same 1.0 is scripted in four word arrangements, and each row pairs a STATP top-two-bit value
// (0x0000, 0x4000, 0x8000, 0xC000 over the same low 0x0512) with the byte order expected back. For
// example, order 1 puts 3F80 in the second register, and order 2 swaps the bytes inside the first
// word (803F). Every row must still decode PIZMF to 1.0, while TIZMF is always laid out the same
// way.
TEST(MeasurementBlock, PizmfInTheOrderStatpNames)
{
    // 1.0 is 3F 80 00 00; TIZMF 25.0 is 41 C8 00 00 and always in order 0.
    struct Row
    {
        const char* what;
        uint16_t first;
        uint16_t second;
        uint16_t statp;
        FloatByteOrder order;
    };
    // Eleven registers are read: PIZMF in words 0-1, the relative value, IZMERR, STATP, two words
    // that only reach raw, BTN, TIZMF in words 8-9, and a last word that no field here checks.
    const Row rows[] = {
        {"order 0", 0x3F80, 0x0000, 0x0000 | 0x0512, FloatByteOrder::Order0123},
        {"order 1", 0x0000, 0x3F80, 0x4000 | 0x0512, FloatByteOrder::Order2301},
        {"order 2", 0x803F, 0x0000, 0x8000 | 0x0512, FloatByteOrder::Order1032},
        {"order 3", 0x0000, 0x803F, 0xC000 | 0x0512, FloatByteOrder::Order3210},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Harness h;
        h.bus.set(256,
                  {row.first, row.second, 0x8000, 0x0003, row.statp, 0x1111, 0x2222, 0x0005, 0x41C8, 0x0000, 0x9999});
        EXPECT_EQ(ReadMeasurement(h.device, MeasurementBlock::Live, h.exception), 0);
        const MeasurementRecord& m = h.params.measurement;
        EXPECT_EQ(m.PIZMF.value, 1.0f);
        EXPECT_FALSE(m.PIZMF.bad);
        EXPECT_EQ(m.byteOrder, row.order);
        EXPECT_EQ(m.relativeValue, 0x8000);
        EXPECT_EQ(m.IZMERR, 0x0003);
        EXPECT_EQ(m.STATP, row.statp);
        EXPECT_EQ(m.BTN, 0x0005);
        EXPECT_EQ(m.TIZMF.value, 25.0f);
        // raw holds exactly the first seven words as they came off the bus, before any reordering,
        // so rows in orders 1 to 3 still see their swapped words here.
        const std::array<uint16_t, 7> raw{row.first, row.second, 0x8000, 0x0003, row.statp, 0x1111, 0x2222};
        EXPECT_EQ(m.raw, raw);
    }
}

// Both floats are rejected, one as a finite but too large 2e7 and the other as a NaN. Each is
// stored as 0.0 with its bad flag set rather than passed through. The constant block is read from
// 2048 instead of 256.
TEST(MeasurementBlock, ImplausibleFloatsAreStoredAsZeroWithTheFlag)
{
    Harness h;
    // PIZMF 2e7 = 4B 98 96 80; TIZMF a NaN 7F C0 00 00.
    h.bus.set(2048, {0x4B98, 0x9680, 0, 0, 0, 0, 0, 0, 0x7FC0, 0x0000, 0});
    EXPECT_EQ(ReadMeasurement(h.device, MeasurementBlock::Constant, h.exception), 0);
    EXPECT_EQ(h.params.measurement.PIZMF.value, 0.0f);
    EXPECT_TRUE(h.params.measurement.PIZMF.bad);
    EXPECT_EQ(h.params.measurement.TIZMF.value, 0.0f);
    EXPECT_TRUE(h.params.measurement.TIZMF.bad);
}

// One bus serves two calls, so the outcome indexes run across them: transaction 0 is the latched
// read from 768, and transaction 1 is the live read.
TEST(MeasurementBlock, StatusIsKeptAlwaysTheRecordOnlyAfterAGoodRead)
{
    Harness h;
    h.bus.set(768, {0x3F80, 0x0000, 7});
    h.bus.outcomes[0] = {0x8000, 0}; // good on the second attempt
    h.bus.outcomes[1] = {0x0040 | 0x0002, 0};
    // A read that succeeded only on a retry still returns 0x8000 as its status. The same value is
    // stored as lastMeasurementStatus, and the record is filled from 768.
    EXPECT_EQ(ReadLatchedMeasurement(h.device, h.exception), 0x8000); // the transaction's own word
    EXPECT_EQ(h.params.lastMeasurementStatus, 0x8000);
    EXPECT_EQ(h.params.measurement.relativeValue, 7);

    // The failed live read still records its status, 0x0040|0x0002 = 0x0042, but leaves the record
    // as the latched read set it: PIZMF stays 1.0 and relativeValue stays 7.
    EXPECT_EQ(ReadMeasurement(h.device, MeasurementBlock::Live, h.exception), 0x0042);
    EXPECT_EQ(h.params.lastMeasurementStatus, 0x0042);
    EXPECT_EQ(h.params.measurement.PIZMF.value, 1.0f);
    EXPECT_EQ(h.params.measurement.relativeValue, 7);
}

// The processing block holds eight two-word floats from 288, then EXERR and STATP. The NaN and 2e7
// come back as 0.0 flagged bad, while -1e7 passes unflagged, so a value exactly at that bound is
// still accepted.
TEST(DiagnosticBlocks, ProcessingAndAdcCodes)
{
    Harness h;
    // 8 floats: 1.0, NaN, -2.5, 2e7, 0.5, 100.0, 25.0, -1e7 (the bound is good).
    h.bus.set(288, {0x3F80, 0, 0x7FC0, 0, 0xC020, 0, 0x4B98, 0x9680, 0x3F00, 0, 0x42C8, 0, 0x41C8, 0, 0xCB18, 0x9680,
                    0x0006, 0x8512});
    EXPECT_EQ(ReadProcessingValues(h.device, h.exception), 0);
    const ProcessingValues& p = h.params.processing;
    EXPECT_EQ(p.IZMPsenskpa.value, 1.0f);
    EXPECT_TRUE(p.IZMPsensun.bad);
    EXPECT_EQ(p.IZMPsensun.value, 0.0f);
    EXPECT_EQ(p.IZMPavr.value, -2.5f);
    EXPECT_TRUE(p.IZMPsd.bad);
    EXPECT_EQ(p.IZMPcutoff.value, 0.5f);
    EXPECT_EQ(p.IZMPsqr.value, 100.0f);
    EXPECT_EQ(p.IZMTF.value, 25.0f);
    EXPECT_EQ(p.CPUTF.value, -1e7f);
    EXPECT_FALSE(p.CPUTF.bad);
    EXPECT_EQ(p.EXERR, 0x0006);
    EXPECT_EQ(p.STATP, 0x8512);

    // The block holds five 32-bit codes, each built from a register pair high word first (0x00F0,
    // 0x1234 gives 0x00F01234), followed by AERR and supply as single words. The pair 0x8000, 0
    // shows that the top bit lands in an unsigned value without sign extension.
    h.bus.set(512, {0x00F0, 0x1234, 0x00FF, 0xFFFF, 0, 1, 0x8000, 0, 0x0012, 0x3456, 0x00A0, 0x0B0C});
    EXPECT_EQ(ReadAdcCodes(h.device, h.exception), 0);
    const AdcCodes& a = h.params.adcCodes;
    EXPECT_EQ(a.A1, 0x00F01234u);
    EXPECT_EQ(a.A2, 0x00FFFFFFu);
    EXPECT_EQ(a.A3, 1u);
    EXPECT_EQ(a.A4, 0x80000000u);
    EXPECT_EQ(a.fifth, 0x00123456u);
    EXPECT_EQ(a.AERR, 0x00A0);
    EXPECT_EQ(a.supply, 0x0B0C);
}

// scriptSensorSettings scripts each range ReadSensorSettings reads: 27 words from 1280, eight user
// text words at 1038, sixteen design text words at 1311, five words from 1505, and the digit count
// at 1574. Every field gets a distinct value so a shifted offset shows.
void scriptSensorSettings(FakeBus& bus)
{
    bus.set(1280, {
                      0x0004,                     // unit
                      0x0011, 0x0022,             // XNUL, XBND
                      0x0999,                     // 1283, not interpreted
                      0x0033,                     // XFSET
                      0x0044, 0x0055,             // XEPWR, XHCHK: not this group's
                      0x0010,                     // NS
                      0xC2C8, 0x0000,             // diap_min -100.0
                      0x447A, 0x0000,             // diap_max 1000.0
                      1,      2,      3, 4, 5, 6, // cut-offs, overloads, XSQR
                      0x3F80, 0x0000,             // SHIFT 1.0
                      0x437A, 0x0000,             // DIAP 250.0
                      0x0003,                     // fltype
                      0xC020, 0x0000,             // design min -2.5
                      0x4120, 0x0000,             // design max 10.0
                  });
    bus.set(1038, {0xC0C1, 0xC220, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020});
    bus.set(1311, {0xCAC2, 0xC520, 0x3230});                 // "КВЕ 20" then zeros
    // The sensor number is the pair 0xFFFF, 0xFFFE taken high word first as a signed 32-bit value,
    // which gives 0xFFFFFFFE = -2.
    bus.set(1505, {0x0002, 0xFFFF, 0xFFFE, 0x2E30, 0x0035}); // sensor number -2, class "0.5"
    bus.set(1574, {0x0003});
}

// XEPWR and XHCHK are preset to values unlike the scripted 0x0044 and 0x0055. This proves that
// registers 1285 and 1286 arrive inside the 27-word read but are not stored by this group, while
// 1283 is skipped entirely.
TEST(SensorSettings, ReadStoresEveryGroupItReads)
{
    Harness h;
    scriptSensorSettings(h.bus);
    h.params.XEPWR = 0x0707;
    h.params.XHCHK = 0x0808;
    EXPECT_EQ(ReadSensorSettings(h.device, h.bus, h.exception), 0);
    const DeviceParams& p = h.params;
    EXPECT_EQ(p.unit, 4);
    EXPECT_EQ(p.XNUL, 0x0011);
    EXPECT_EQ(p.XBND, 0x0022);
    EXPECT_EQ(p.XFSET, 0x0033);
    EXPECT_EQ(p.XEPWR, 0x0707);
    EXPECT_EQ(p.XHCHK, 0x0808);
    EXPECT_EQ(p.NS, 0x0010);
    EXPECT_EQ(p.diap_min, -100.0f);
    EXPECT_EQ(p.diap_max, 1000.0f);
    EXPECT_EQ(p.NULCUTOFF, 1);
    EXPECT_EQ(p.XSQR, 6);
    EXPECT_EQ(p.SHIFT, 1.0f);
    EXPECT_EQ(p.DIAP, 250.0f);
    EXPECT_EQ(p.fltype, 3);
    EXPECT_EQ(p.konstrMin, -2.5f);
    EXPECT_EQ(p.konstrMax, 10.0f);
    // The user text keeps its space padding to sixteen characters. The design text ends where its
    // zero words begin.
    EXPECT_EQ(DecodeRegisterText(p.userText), QStringLiteral("АБВ             "));
    EXPECT_EQ(DecodeRegisterText(p.designText), QStringLiteral("КВЕ 20"));
    EXPECT_EQ(p.sensorUnit, 2);
    EXPECT_EQ(p.sensorNumber, -2);
    EXPECT_EQ(DecodeAccuracyClass(p.accuracyClass), QStringLiteral("0.5"));
    EXPECT_EQ(p.displayDigits, 3);
}

// Outcome 1 fails the second transaction, the user text read at 1038. Everything from the first
// 27-word group is already stored. The user text, design text, sensor number and digit count keep
// the values they had before the call, and the busy text is still hidden at the end.
TEST(SensorSettings, FailureOnSecondGroupKeepsTheFirst)
{
    Harness h;
    scriptSensorSettings(h.bus);
    h.params.userText.fill(0x5858);
    h.params.sensorNumber = 77;
    h.params.displayDigits = 1;
    h.bus.outcomes[1] = {0x0040, 0};
    EXPECT_EQ(ReadSensorSettings(h.device, h.bus, h.exception), 0x0040);
    EXPECT_EQ(h.params.unit, 4);
    EXPECT_EQ(h.params.diap_max, 1000.0f);
    EXPECT_EQ(h.params.MINOVLD, 5);
    EXPECT_EQ(h.params.SHIFT, 1.0f);
    EXPECT_EQ(h.params.DIAP, 250.0f);
    EXPECT_EQ(h.params.fltype, 3);
    EXPECT_EQ(h.params.userText[0], 0x5858);
    EXPECT_EQ(h.params.designText[0], 0);
    EXPECT_EQ(h.params.sensorNumber, 77);
    EXPECT_EQ(h.params.displayDigits, 1);
    EXPECT_EQ(h.bus.events.back(), "hide");
}

// Five words come from 1032: network number, speed, parity, word1035 and wdt. DELY then comes from
// 1050. The link fields and DELY go into both the current and the to-write copies, and DELY is
// also returned through replyDelay.
TEST(ExchangeParams, ReadFillsBothCopiesAndTheReplyDelay)
{
    Harness h;
    h.bus.set(1032, {0x0005, 0x000A, 0x0002, 0x0AAA, 0x0001});
    h.bus.set(1050, {0x0014});
    uint16_t replyDelay = 0;
    EXPECT_EQ(ReadExchangeParams(h.device, replyDelay, h.exception), 0);
    for (const ExchangeGroup* group : {&h.params.exchange, &h.params.exchangeToWrite}) {
        EXPECT_EQ(group->Net_num_new, 5);
        EXPECT_EQ(group->ser_spd_new, 10);
        EXPECT_EQ(group->ser_parity_new, 2);
        EXPECT_EQ(group->DELY, 0x14);
    }
    EXPECT_EQ(h.params.word1035, 0x0AAA);
    EXPECT_EQ(h.params.wdt, 1);
    EXPECT_EQ(replyDelay, 0x14);
}

// WriteExchangeParams sends fltype, then DELY, then the link triple as transactions 0, 1 and 2.
// exchangeToWrite is copied into exchange after the DELY write succeeds and before the triple is
// sent. A failure on the third write therefore leaves the new link current, and a failure on the
// second leaves the old one.
TEST(ExchangeParams, WriteMakesTheNewLinkCurrentJustBeforeSendingIt)
{
    struct Row
    {
        const char* what;
        int failing;
        bool copied;
    };
    const Row rows[] = {
        {"third write fails: already copied", 2, true},
        {"second write fails: not copied yet", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Harness h;
        h.params.exchange.Net_num_new = 1;
        h.params.exchange.ser_spd_new = 7;
        h.params.exchange.ser_parity_new = 0;
        h.params.exchangeToWrite.Net_num_new = 5;
        h.params.exchangeToWrite.ser_spd_new = 10;
        h.params.exchangeToWrite.ser_parity_new = 2;
        h.bus.outcomes[row.failing] = {0x0040, 0};
        EXPECT_EQ(WriteExchangeParams(h.device, 20, h.exception), 0x0040);
        EXPECT_EQ(h.params.exchange.Net_num_new, row.copied ? 5 : 1);
        EXPECT_EQ(h.params.exchange.ser_spd_new, row.copied ? 10 : 7);
        EXPECT_EQ(h.params.exchange.ser_parity_new, row.copied ? 2 : 0);
    }
}

// Every row logs the same r100 wait and a single three-word read at 1152, whatever the outcome.
// Match needs status 0 and all three words equal to the expected identity. In these rows each
// NoAnswer status carries 0x0040 or 0x0100, and no NoMatch status does: a retry, a corrupted
// answer and an exception answer all give NoMatch.
TEST(Identity, CheckAnswersMatchOnlyForACleanReadOfTheExpectedWords)
{
    struct Row
    {
        const char* what;
        uint16_t words[3];
        ExchangeStatus status;
        IdentityCheck result;
    };
    const Row rows[] = {
        {"expected words", {0x4B56, 0x4532, 0x0014}, 0, IdentityCheck::Match},
        {"third word differs", {0x4B56, 0x4532, 0x000A}, 0, IdentityCheck::NoMatch},
        {"designator differs", {0x4B57, 0x4532, 0x0014}, 0, IdentityCheck::NoMatch},
        {"answer only on a retry", {0x4B56, 0x4532, 0x0014}, 0x8000, IdentityCheck::NoMatch},
        {"corrupted answer", {0x4B56, 0x4532, 0x0014}, 0x0020, IdentityCheck::NoMatch},
        {"exception answer", {0x4B56, 0x4532, 0x0014}, 0x0010 | 0x0002 | 0x0008, IdentityCheck::NoMatch},
        {"silent device",
         {0x4B56, 0x4532, 0x0014},
         0x0040 | 0x0020 | 0x0008 | 0x0004 | 0x0002,
         IdentityCheck::NoAnswer},
        {"silent after a bad answer", {0x4B56, 0x4532, 0x0014}, 0x8000 | 0x0040 | 0x0002, IdentityCheck::NoAnswer},
        {"port gone", {0x4B56, 0x4532, 0x0014}, 0x0080 | 0x0040, IdentityCheck::NoAnswer},
        {"broadcast refused", {0x4B56, 0x4532, 0x0014}, 0x0100, IdentityCheck::NoAnswer},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Harness h;
        h.bus.set(1152, {row.words[0], row.words[1], row.words[2]});
        h.bus.outcomes[0] = {row.status, 0};
        EXPECT_EQ(CheckIdentity(h.device), row.result);
        EXPECT_EQ(h.bus.events, (test::Events{"r100", "R 1152x3"}));
    }
    // Guard words from guard.dat replace the defaults everywhere.
    Harness h;
    // Replacing the context's guard words changes both the identity the check expects and what
    // UnlockWrites sends. ULDESIG gets the two designator words and USERLOCK gets unlockWord
    // twice. Event indexes 3 and 6 count from the identity check's r100 and read.
    h.device.guard = GuardWords{{0x1111, 0x2222}, 0x3333, 0x0044};
    h.bus.set(1152, {0x1111, 0x2222, 0x0044});
    EXPECT_EQ(CheckIdentity(h.device), IdentityCheck::Match);
    EXPECT_EQ(UnlockWrites(h.device, h.exception), 0);
    EXPECT_EQ(h.bus.events[3], "W 1264x2 1111 2222 | Запись ULDESIG.");
    EXPECT_EQ(h.bus.events[6], "W 1278x2 3333 3333 | Запись USERLOCK.");
}

// The area 1341..1574 is read in three blocks of 85, 85 and 64 words, which fills
// polynomialImage's 234 words. Coefficients take two words each, ten to a row, so rows[r][c]
// starts at word 2*(10r+c); S starts at word 120, M1 at 128, M2 at 130 and WS at 132. For example,
// E2 = rows[4][2] starts at word 84, register 1425, the last register of the first block.
TEST(Polynomials, ReadDecodesCoefficientsAcrossBlockBoundaries)
{
    Harness h;
    h.bus.set(1341, {0x3F80, 0x0000}); // A0 = 1.0
    h.bus.set(1425, {0x4049, 0x0FDB}); // E2 = pi, split over the first two blocks
    h.bus.set(1459, {0xC020, 0x0000}); // F9 = -2.5
    h.bus.set(1467, {0x3F00, 0x0000}); // S3 = 0.5
    h.bus.set(1469, {0x42C8, 0x0000}); // M1 = 100
    h.bus.set(1471, {0x7FC0, 0x0001}); // M2: a NaN, kept bit for bit
    h.bus.set(1473, {0x41C8, 0x0000}); // WS = 25
    h.bus.set(1510, {0xAAAA, 0xBBBB}); // last of block 2, first of block 3
    h.bus.set(1574, {0xCCCC});
    EXPECT_EQ(ReadPolynomials(h.device, h.exception), 0);
    const PolynomialSet& set = h.params.polynomials;
    EXPECT_EQ(set.rows[0][0], 1.0f);
    EXPECT_EQ(bitsOf(set.rows[4][2]), 0x40490FDBu);
    EXPECT_EQ(set.rows[5][9], -2.5f);
    EXPECT_EQ(set.S[3], 0.5f);
    EXPECT_EQ(set.M1, 100.0f);
    EXPECT_EQ(bitsOf(set.M2), 0x7FC00001u);
    EXPECT_EQ(set.WS, 25.0f);
    // The image keeps the raw words at offset register minus 1341, including the split E2 halves
    // and the pair straddling blocks two and three.
    EXPECT_EQ(h.params.polynomialImage[1425 - 1341], 0x4049);
    EXPECT_EQ(h.params.polynomialImage[1426 - 1341], 0x0FDB);
    EXPECT_EQ(h.params.polynomialImage[1510 - 1341], 0xAAAA);
    EXPECT_EQ(h.params.polynomialImage[1511 - 1341], 0xBBBB);
    EXPECT_EQ(h.params.polynomialImage[233], 0xCCCC);
}

// The image is filled with 0xA000+i and one coefficient is set to 7.0, so any overwrite would
// show.
TEST(Polynomials, FailedReadKeepsImageAndCoefficientsTogether)
{
    // Whichever block fails, neither the words nor the coefficients change, so
    // a later write cannot pair old coefficients with new words 1475..1504.
    struct Row
    {
        const char* what;
        int failingRead;
    };
    const Row rows[] = {{"first block", 0}, {"second block", 1}, {"third block", 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Harness h;
        for (size_t i = 0; i < h.params.polynomialImage.size(); ++i)
            h.params.polynomialImage[i] = static_cast<uint16_t>(0xA000 + i);
        h.params.polynomials.rows[0][0] = 7.0f;
        const auto imageBefore = h.params.polynomialImage;
        const auto bufferBefore = PolynomialWriteBuffer(h.params);
        // Every register of the area is scripted as 0x1234, so any block that was read before the
        // failure would be visible if it had been committed.
        for (uint16_t reg = 1341; reg <= 1574; ++reg)
            h.bus.image[reg] = 0x1234;
        h.bus.outcomes[row.failingRead] = {0x0020, 0};
        EXPECT_EQ(ReadPolynomials(h.device, h.exception), 0x0020);
        EXPECT_EQ(h.params.polynomials.rows[0][0], 7.0f);
        EXPECT_EQ(h.params.polynomialImage, imageBefore);
        EXPECT_EQ(PolynomialWriteBuffer(h.params), bufferBefore);
    }
}

// Four coefficients are set, and the image stands for the registers as last read. The write goes
// out as two frames: 85 words from 1341, then 79 words from 1426, covering words 0..163.
TEST(Polynomials, WriteSendsCoefficientsThenTheAreaAsLastRead)
{
    Harness h;
    h.params.polynomials.rows[0][0] = 1.0f;  // A0, words 0-1
    h.params.polynomials.rows[4][2] = -2.5f; // E2, words 84-85: across the two frames
    h.params.polynomials.S[0] = 0.5f;        // words 120-121
    h.params.polynomials.WS = 100.0f;        // words 132-133
    for (size_t i = 0; i < h.params.polynomialImage.size(); ++i)
        h.params.polynomialImage[i] = static_cast<uint16_t>(0xA000 + i); // registers 1341.. as read
    EXPECT_EQ(WritePolynomials(h.device, h.bus, h.exception), 0);
    ASSERT_EQ(h.bus.events.size(), 7u);
    std::string first = "W 1341x85 3F80 0000";
    for (int i = 2; i < 84; ++i)
        first += " 0000";
    first += " C020 | Записать коэфф полиномов.";
    std::string second = "W 1426x79 0000";
    // Word 85 is E2's low half, already placed at the start of the frame. The remaining words
    // 86..163 are zero except S[0] at 120-121 and WS at 132-133. Words 134 and up come from the
    // image, for example word 134 as A086.
    for (int word = 86; word < 164; ++word) {
        if (word == 120)
            second += " 3F00";
        else if (word == 132)
            second += " 42C8";
        else if (word >= 134) {
            // Registers 1475..1504 go back as last read (0xA000 + offset).
            char hex[8];
            std::snprintf(hex, sizeof hex, " %04X", 0xA000 + word);
            second += hex;
        } else
            second += " 0000";
    }
    second += " | Записать коэфф полинома.";
    const test::Events expected{
        "busy Идет запись коэффициентов полинома", "w100", "w400", first, "w400", second, "hide"};
    EXPECT_EQ(h.bus.events, expected);
}

// Each row reads register 1286 into XHCHK, merges the box state through HeadCheckWordToWrite, and
// writes the result back. The sent word differs from the read one only in bit 0: 0xFFFE ticked
// becomes FFFF, and 0x8001 ticked stays 8001.
TEST(HeadCheck, TheBoxDecidesBitZeroOfTheWordAsRead)
{
    // Read the word, merge the box into it and write: only bit 0 may change.
    struct Row
    {
        const char* what;
        uint16_t read;
        bool ticked;
        const char* sent;
    };
    const Row rows[] = {
        {"ticked sets bit 0", 0x0006, true, "W 1286x1 0007 | Записать XHCHK."},
        {"unticked clears bit 0", 0x0007, false, "W 1286x1 0006 | Записать XHCHK."},
        {"ticked on all other bits set", 0xFFFE, true, "W 1286x1 FFFF | Записать XHCHK."},
        {"ticked and already set", 0x8001, true, "W 1286x1 8001 | Записать XHCHK."},
        {"unticked and already clear", 0x0000, false, "W 1286x1 0000 | Записать XHCHK."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Harness h;
        h.bus.set(1286, {row.read});
        ASSERT_EQ(ReadHeadCheck(h.device, h.exception), 0);
        h.params.XHCHK = HeadCheckWordToWrite(h.params.XHCHK, row.ticked);
        ASSERT_EQ(WriteHeadCheck(h.device, h.bus, h.exception), 0);
        ASSERT_GE(h.bus.events.size(), 5u);
        // Index 4 skips the read's two events and the write's busy text and w100.
        EXPECT_EQ(h.bus.events[4], row.sent);
    }
}

// The Metran block is 22 words from 1546, and only sixteen are scripted here, so the rest read as
// zero. mprecis is the fifth word, and mdat starts at word 6, so mdat[9] is the sixteenth word.
// Although ten text words are set, the decoded text stops at sixteen characters. The user
// registers are the last eight addresses, 65528..65535.
TEST(MetranAndUserRegisters, Read)
{
    Harness h;
    h.bus.set(1546,
              {1, 2, 3, 4, 25, 6, 0x4142, 0x4344, 0x4546, 0x4748, 0x494A, 0x4B4C, 0x4D4E, 0x4F50, 0x5152, 0x5354});
    h.bus.set(65528, {0xFFF8, 0xFFF9, 0xFFFA, 0xFFFB, 0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF});
    EXPECT_EQ(ReadMetranParams(h.device, h.exception), 0);
    EXPECT_EQ(h.params.mprecis, 25);
    EXPECT_EQ(h.params.mdat[9], 0x5354);
    EXPECT_EQ(DecodeMetranText(h.params.mdat), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(ReadUserRegisters(h.device, h.exception), 0);
    EXPECT_EQ(h.params.USR_REG_HOLD[0], 0xFFF8);
    EXPECT_EQ(h.params.USR_REG_HOLD[7], 0xFFFF);
}

// Short input is padded with space words (0x2020) to all eight words. Longer input is cut to
// sixteen characters, so words[7] holds the fifteenth and sixteenth. DecodeAccuracyClass stops at
// a zero byte, so {0x0031, 0x3035} yields only "1".
TEST(RegisterText, Encoding)
{
    std::array<uint16_t, 8> words{};
    EncodeRegisterText(QStringLiteral("АБВ"), words);
    const std::array<uint16_t, 8> abv{0xC0C1, 0xC220, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020};
    EXPECT_EQ(words, abv);
    EncodeRegisterText(QStringLiteral("0123456789ABCDEFGH"), words);
    EXPECT_EQ(words[7], 0x4546); // cut to 16 characters
    EXPECT_EQ(DecodeAccuracyClass({0x2E31, 0x3035}), QStringLiteral("1.50"));
    EXPECT_EQ(DecodeAccuracyClass({0x0031, 0x3035}), QStringLiteral("1"));
}

} // namespace
} // namespace kve
