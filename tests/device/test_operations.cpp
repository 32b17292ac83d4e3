// SPDX-License-Identifier: MIT
#include "support/fake_bus.h"

#include "device/operations.h"
#include "device/register_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

namespace kve {
namespace {

using test::Events;
using test::FakeBus;

// Distinct values in every field a write sends, so a swapped or missing word shows.
DeviceParams sampleParams()
{
    DeviceParams p;
    p.unit = 3;
    p.XNUL = 0x0010;
    p.XBND = 0x0020;
    p.XFSET = 0x0001;
    p.XEPWR = 0x0009;
    p.XHCHK = 0x0007;
    p.NS = 5;
    p.NULCUTOFF = 1;
    p.MAXCUTOFF = 2;
    p.LINCUTOFF = 3;
    p.MAXOVLD = 4;
    p.MINOVLD = 5;
    p.XSQR = 6;
    p.userText = {0xC0C1, 0xC220, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020};
    p.displayDigits = 2;
    p.SHIFT = 1.0f;
    p.DIAP = 250.0f;
    p.SHIFT_USR = -2.5f;
    p.SHIFT_SCALE = 0.5f;
    p.DIAP_USR = 100.0f;
    p.fltype = 2;
    // The two 24-bit ADC limits are each sent as a high word and a low word, which appear as 00F0
    // 0000 and 00FF FFFF.
    p.ADCMAX = 0xF00000;
    p.ADCMIN = 0xFFFFFF;
    p.ADCGAIN = 1;
    p.ADCRATE = 2;
    p.ADCNS = 3;
    p.ADCCALIB = 4;
    p.XADC = 5;
    p.ADCGAIN2 = 6;
    p.exchangeToWrite.model_new = 0x1234;
    p.exchangeToWrite.fack_num_new_hi = 1;
    // The serial number 1, 4464 appears in the written frame as 0001 1170, and year 24 as 0018.
    p.exchangeToWrite.fack_num_new_lo = 4464;
    p.exchangeToWrite.day_new = 11;
    p.exchangeToWrite.month_new = 12;
    p.exchangeToWrite.year_new = 24;
    p.exchangeToWrite.hard_new = 3;
    p.exchangeToWrite.soft_new = 7;
    p.exchangeToWrite.Net_num_new = 5;
    p.exchangeToWrite.ser_spd_new = 10;
    p.exchangeToWrite.ser_parity_new = 2;
    p.wdt = 0x0055;
    p.pgmcsacnt1 = 0xBEEF;
    p.msenstype = 1;
    p.mox = 2;
    p.mcl = 3;
    p.mdest = 4;
    p.mprecis = 5;
    p.mmat = 6;
    p.mdat.fill(0x2020);
    p.mdat[0] = 0x4142;
    p.USR_REG_HOLD = {1, 2, 3, 4, 5, 6, 7, 8};
    return p;
}

// Harness starts every row from sampleParams, so each write has distinct words to send. Each row
// supplies its own exception variable instead of using a field.
struct Harness
{
    FakeBus bus;
    DeviceParams params = sampleParams();
    DeviceContext device{bus, bus, params, kDefaultGuard};
};

using Operation = std::function<ExchangeStatus(Harness&, uint16_t&)>;

// Each row runs one operation on a fresh harness and compares the whole event log. The log records
// reads as "R start x count", writes as "W start x count words | label", and the r or w entries
// with numbers that come before or after them. The log also records busy texts, their hiding, and
// the "events" entry that WriteUserRegisters ends with.
TEST(DeviceOperations, TransactionsWaitsAndWords)
{
    struct Row
    {
        const char* name;
        Operation run;
        Events expected;
    };
    const Row rows[] = {
        {"ReadMeasurement live",
         [](Harness& h, uint16_t& e) { return ReadMeasurement(h.device, MeasurementBlock::Live, e); },
         {"R 256x11"}},
        {"ReadMeasurement constant",
         [](Harness& h, uint16_t& e) { return ReadMeasurement(h.device, MeasurementBlock::Constant, e); },
         {"R 2048x11"}},
        {"ReadLatchedMeasurement",
         [](Harness& h, uint16_t& e) { return ReadLatchedMeasurement(h.device, e); },
         {"R 768x11"}},
        {"LatchMeasurement",
         [](Harness& h, uint16_t& e) { return LatchMeasurement(h.device, e); },
         {"W 1047x1 0001 | Записать LATCH"}},
        {"ReadProcessingValues",
         [](Harness& h, uint16_t& e) { return ReadProcessingValues(h.device, e); },
         {"r100", "R 288x18"}},
        {"ReadAdcCodes", [](Harness& h, uint16_t& e) { return ReadAdcCodes(h.device, e); }, {"r100", "R 512x12"}},
        {"ReadLoadErrors",
         [](Harness& h, uint16_t& e) { return ReadLoadErrors(h.device, e); },
         {"r100", "R 1008x16", "r100"}},
        {"ReadModel", [](Harness& h, uint16_t& e) { return ReadModel(h.device, e); }, {"r100", "R 1024x1"}},
        {"WriteModel",
         [](Harness& h, uint16_t& e) { return WriteModel(h.device, e); },
         {"w400", "W 1024x1 1234 | Записать model_new"}},
        {"ReadSerialAndDate",
         [](Harness& h, uint16_t& e) { return ReadSerialAndDate(h.device, e); },
         {"r100", "R 1025x2", "r100", "R 1029x3"}},
        {"WriteSerialAndDate",
         [](Harness& h, uint16_t& e) { return WriteSerialAndDate(h.device, e); },
         {"w400", "W 1025x2 0001 1170 | Записать fack_num_new_hi, fack_num_new_lo. ", "w400",
          "W 1029x3 000B 000C 0018 | Записать day_new, month_new, year_new. "}},
        {"ReadVersions",
         [](Harness& h, uint16_t& e) { return ReadVersions(h.device, e); },
         {"r100", "R 1027x2", "r100"}},
        {"WriteVersions",
         [](Harness& h, uint16_t& e) { return WriteVersions(h.device, e); },
         {"w400", "W 1027x2 0003 0007 | Записать hard_new, soft_new. "}},
        {"ReadExchangeParams",
         [](Harness& h, uint16_t& e) {
             // The delay is local to this row; its decoded value is checked in the decoding tests.
             uint16_t delay = 0;
             return ReadExchangeParams(h.device, delay, e);
         },
         {"r100", "R 1032x5", "R 1050x1"}},
        {"WriteExchangeParams",
         [](Harness& h, uint16_t& e) { return WriteExchangeParams(h.device, 255, e); },
         {"w400", "W 1302x1 0002 | Запись fltype", "w400", "W 1050x1 00FF | Запись DELY", "w300",
          "W 1032x3 0005 000A 0002 | Запись Net_num_new, ser_spd_new, ser_parity_new."}},
        {"ReadWatchdog", [](Harness& h, uint16_t& e) { return ReadWatchdog(h.device, e); }, {"r100", "R 1036x1"}},
        {"WriteWatchdog",
         [](Harness& h, uint16_t& e) { return WriteWatchdog(h.device, e); },
         {"w400", "W 1036x1 0055 | Записать wdt. "}},
        {"ReadTimeGapDev",
         [](Harness& h, uint16_t& e) {
             uint16_t gap = 0;
             return ReadTimeGapDev(h.device, gap, e);
         },
         {"r100", "R 1051x1"}},
        {"WriteTimeGapDev",
         [](Harness& h, uint16_t& e) { return WriteTimeGapDev(h.device, 50, e); },
         {"w400", "W 1051x1 0032 | Записать TimeGapDev. "}},
        {"ReadInitModeFlag", [](Harness& h, uint16_t& e) { return ReadInitModeFlag(h.device, e); }, {"R 1048x1"}},
        {"ReadFloatType", [](Harness& h, uint16_t& e) { return ReadFloatType(h.device, e); }, {"r100", "R 1302x1"}},
        {"BlinkCommand",
         [](Harness& h, uint16_t& e) { return BlinkCommand(h.device, e); },
         {"W 1046x1 0001 | Команда на мигание."}},
        {"UnlockWrites",
         [](Harness& h, uint16_t& e) { return UnlockWrites(h.device, e); },
         {"w400", "W 1264x2 4B56 4532 | Запись ULDESIG.", "w100", "w100", "W 1278x2 A55A A55A | Запись USERLOCK.",
          "w100"}},
        {"LockWrites",
         [](Harness& h, uint16_t& e) { return LockWrites(h.device, e); },
         {"w400", "W 1278x2 0000 0000 | Запись USERLOCK.", "w100"}},
        {"ReadIdentity",
         [](Harness& h, uint16_t& e) {
             // The identity words are discarded here; CheckIdentity's tests compare their values.
             std::array<uint16_t, 3> w{};
             return ReadIdentity(h.device, w, e);
         },
         {"r100", "R 1152x3"}},
        {"FactorySetCommand restore",
         [](Harness& h, uint16_t& e) {
             return FactorySetCommand(h.device, FactorySetAction::RestoreFactorySettings, e);
         },
         {"w100", "W 1276x1 0001 | Записать FSET."}},
        {"FactorySetCommand store",
         [](Harness& h, uint16_t& e) {
             return FactorySetCommand(h.device, FactorySetAction::StoreAsFactorySettings, e);
         },
         {"w100", "W 1276x1 A55A | Записать FSET."}},
        {"RequestHeadRead",
         [](Harness& h, uint16_t& e) { return RequestHeadRead(h.device, e); },
         {"W 1277x1 A55A | Записать HEAD_READ_ASK"}},
        {"ReadUnit", [](Harness& h, uint16_t& e) { return ReadUnit(h.device, e); }, {"r100", "R 1280x1"}},
        {"ReadSensorSettings",
         [](Harness& h, uint16_t& e) { return ReadSensorSettings(h.device, h.bus, e); },
         {"busy Идет чтение настроек датчика", "r100", "R 1280x27", "r100", "R 1038x8", "r100", "R 1311x16", "R 1505x5",
          "R 1574x1", "hide"}},
        {"WriteSensorSettings",
         [](Harness& h, uint16_t& e) { return WriteSensorSettings(h.device, h.bus, e); },
         {"busy Идет запись параметров датчика", "w100", "W 1280x3 0003 0010 0020 | Запись unit, XNUL, XBND ", "w400",
          "W 1284x1 0001 | Запись XFSET", "w400", "W 1287x1 0005 | Запись NS (T90)", "w400",
          "W 1292x6 0001 0002 0003 0004 0005 0006 | Запись NULCUTOFF, MAXCUTOFF, LINCUTOFF, MAXOVLD, MINOVLD, XSQR",
          "w400", "W 1038x8 C0C1 C220 2020 2020 2020 2020 2020 2020 | Запись пользовательский текст", "w400",
          "W 1574x1 0002 | Запись числа цифр после запятой", "hide"}},
        {"WriteShiftAndRange",
         [](Harness& h, uint16_t& e) { return WriteShiftAndRange(h.device, h.bus, e); },
         {"busy Идет запись параметров датчика", "w100", "W 1298x4 3F80 0000 437A 0000 | Запись SHIFT, DIAP.", "w400",
          "W 1568x6 C020 0000 3F00 0000 42C8 0000 | Запись shift_usr, shift_scale, diap_usr.", "hide"}},
        {"ReadShiftGroup",
         [](Harness& h, uint16_t& e) { return ReadShiftGroup(h.device, e); },
         {"r100", "R 1298x2", "r100", "R 1568x4"}},
        {"WriteShiftGroup",
         [](Harness& h, uint16_t& e) { return WriteShiftGroup(h.device, e); },
         {"w400", "W 1298x2 3F80 0000 | Запись SHIFT", "w400",
          "W 1568x4 C020 0000 3F00 0000 | Запись SHIFT_SCALE, SHIFT_USR", "w300"}},
        {"ReadRangeGroup",
         [](Harness& h, uint16_t& e) { return ReadRangeGroup(h.device, e); },
         {"r100", "R 1300x2", "r100", "R 1572x2"}},
        {"WriteRangeGroup",
         [](Harness& h, uint16_t& e) { return WriteRangeGroup(h.device, e); },
         {"w400", "W 1300x2 437A 0000 | Запись DIAP", "w400", "W 1572x2 42C8 0000 | Запись DIAP_USR", "w300"}},
        {"ReadHeadCheck", [](Harness& h, uint16_t& e) { return ReadHeadCheck(h.device, e); }, {"r100", "R 1286x1"}},
        {"WriteHeadCheck",
         [](Harness& h, uint16_t& e) { return WriteHeadCheck(h.device, h.bus, e); },
         {"busy Идет запись разрешения анализа номера головки", "w100", "W 1286x1 0007 | Записать XHCHK.", "w300",
          "hide"}},
        {"ReadAdcSettings",
         [](Harness& h, uint16_t& e) { return ReadAdcSettings(h.device, e); },
         {"r100", "R 1328x10", "r100", "R 1285x1"}},
        {"WriteAdcSettings",
         [](Harness& h, uint16_t& e) { return WriteAdcSettings(h.device, e); },
         {"w400",
          "W 1328x10 00F0 0000 00FF FFFF 0001 0002 0003 0004 0005 0006 | Запись ADCMAX, ADCMIN, ADCGAIN, ADCRATE, "
          "ADCNS, ADCCALIB, XADC, ADCGAIN2.",
          "w400", "W 1285x1 0009 | Запись XEPWR."}},
        {"ReadPolynomials",
         [](Harness& h, uint16_t& e) { return ReadPolynomials(h.device, e); },
         {"r100", "R 1341x85", "r100", "R 1426x85", "r100", "R 1511x64"}},
        {"ReadProgramChecksum", [](Harness& h, uint16_t& e) { return ReadProgramChecksum(h.device, e); }, {"R 1150x2"}},
        {"WriteChecksumReference",
         [](Harness& h, uint16_t& e) { return WriteChecksumReference(h.device, e); },
         {"w100", "W 1151x1 BEEF | Записать pgmcsacnt1.", "w300"}},
        {"ReadMetranParams",
         [](Harness& h, uint16_t& e) { return ReadMetranParams(h.device, e); },
         {"r100", "R 1546x22"}},
        {"WriteMetranParams",
         [](Harness& h, uint16_t& e) { return WriteMetranParams(h.device, e); },
         {"w100",
          "W 1546x22 0001 0002 0003 0004 0005 0006 4142 2020 2020 2020 2020 2020 2020 2020 2020 2020 2020 2020 2020 "
          "2020 2020 2020 | Запись msenstype, mox, mcl, mdest, mprecis, mmat.",
          "w300"}},
        {"ReadUserRegisters",
         [](Harness& h, uint16_t& e) { return ReadUserRegisters(h.device, e); },
         {"r100", "R 65528x8", "r100"}},
        {"WriteUserRegisters",
         [](Harness& h, uint16_t& e) { return WriteUserRegisters(h.device, e); },
         {"W 65528x8 0001 0002 0003 0004 0005 0006 0007 0008 | Записать USR_REG_HOLD.", "w300", "events"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        // The exception starts at 0xFFFF, so each success must store 0 in it.
        uint16_t exception = 0xFFFF;
        EXPECT_EQ(row.run(h, exception), 0);
        EXPECT_EQ(exception, 0);
        EXPECT_EQ(h.bus.events, row.expected);
    }
}

// The first failing transaction ends every operation: nothing after it is
// sent, the status comes back as it was, and a shown busy text is hidden.
TEST(DeviceOperations, StopAtFirstFailure)
{
    // failing is the index of the transaction that gets the scripted status and exception word.
    // Only reads and writes are counted, not waits or busy texts. For example, failing 2 in
    // WriteSensorSettings hits the NS write at 1287, after the unit and XFSET writes.
    struct Row
    {
        const char* name;
        Operation run;
        int failing;
        ExchangeStatus status;
        uint16_t exception;
        Events expected;
    };
    const Row rows[] = {
        {"failing write ends the write sequence",
         [](Harness& h, uint16_t& e) { return WriteSensorSettings(h.device, h.bus, e); },
         2,
         0x0040 | 0x0002,
         0,
         {"busy Идет запись параметров датчика", "w100", "W 1280x3 0003 0010 0020 | Запись unit, XNUL, XBND ", "w400",
          "W 1284x1 0001 | Запись XFSET", "w400", "W 1287x1 0005 | Запись NS (T90)", "hide"}},
        {"unlock: no second write and no closing wait",
         [](Harness& h, uint16_t& e) { return UnlockWrites(h.device, e); },
         0,
         0x0040 | 0x0002,
         0,
         {"w400", "W 1264x2 4B56 4532 | Запись ULDESIG."}},
        {"device exception on a read",
         [](Harness& h, uint16_t& e) { return ReadPolynomials(h.device, e); },
         1,
         0x0010 | 0x0002 | 0x0008,
         2,
         {"r100", "R 1341x85", "r100", "R 1426x85"}},
        {"sensor read fails on its second group",
         [](Harness& h, uint16_t& e) { return ReadSensorSettings(h.device, h.bus, e); },
         1,
         0x0020,
         0,
         {"busy Идет чтение настроек датчика", "r100", "R 1280x27", "r100", "R 1038x8", "hide"}},
        {"polynomial write fails on the first frame",
         [](Harness& h, uint16_t& e) { return WritePolynomials(h.device, h.bus, e); },
         0,
         0x0040,
         0,
         {"busy Идет запись коэффициентов полинома", "w100", "w400", "W 1341x85", "hide"}},
        {"head check write: no closing wait",
         [](Harness& h, uint16_t& e) { return WriteHeadCheck(h.device, h.bus, e); },
         0,
         0x0020,
         0,
         {"busy Идет запись разрешения анализа номера головки", "w100", "W 1286x1 0007 | Записать XHCHK.", "hide"}},
        {"shift write: no closing w300",
         [](Harness& h, uint16_t& e) { return WriteShiftGroup(h.device, e); },
         1,
         0x0004,
         0,
         {"w400", "W 1298x2 3F80 0000 | Запись SHIFT", "w400",
          "W 1568x4 C020 0000 3F00 0000 | Запись SHIFT_SCALE, SHIFT_USR"}},
        {"user registers: no wait and no repaint",
         [](Harness& h, uint16_t& e) { return WriteUserRegisters(h.device, e); },
         0,
         0x0040,
         0,
         {"W 65528x8 0001 0002 0003 0004 0005 0006 0007 0008 | Записать USR_REG_HOLD."}},
        {"versions read: no trailing wait",
         [](Harness& h, uint16_t& e) { return ReadVersions(h.device, e); },
         0,
         0x0040,
         0,
         {"r100", "R 1027x2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        h.bus.outcomes[row.failing] = {row.status, row.exception};
        uint16_t exception = 0;
        EXPECT_EQ(row.run(h, exception), row.status);
        EXPECT_EQ(exception, row.exception);
        // The polynomial frame is long; its words are checked on their own.
        Events events = h.bus.events;
        // The 85-word polynomial frame is cut down to its prefix, so the expected log can list it
        // without its words.
        for (std::string& event : events)
            if (event.rfind("W 1341x85", 0) == 0)
                event = "W 1341x85";
        EXPECT_EQ(events, row.expected);
    }
}

// The device confirmed the write on its second attempt: it holds the words,
// and the sequence goes on to its end.
TEST(DeviceOperations, WriteConfirmedOnARetryGoesOn)
{
    // The third write, NS at 1287, is confirmed only on a retry with status 0x8000. It still
    // counts as success: the operation returns 0, and the log ends with the digit count write at
    // 1574 followed by hide.
    Harness h;
    h.bus.outcomes[2] = {0x8000, 0};
    uint16_t exception = 0;
    EXPECT_EQ(WriteSensorSettings(h.device, h.bus, exception), 0);
    EXPECT_EQ(h.bus.events.back(), "hide");
    EXPECT_EQ(h.bus.events[h.bus.events.size() - 2], "W 1574x1 0002 | Запись числа цифр после запятой");
}

// The first read succeeds only on a retry, and its words are still stored. fack_num_new_lo lands
// in exchange and year_new in exchangeToWrite, so both copies are filled. Four events mean that no
// extra read or wait was added.
TEST(DeviceOperations, ReadThatNeededRetryStillSucceeds)
{
    Harness h;
    h.bus.set(1025, {0x0001, 0x1170});
    h.bus.set(1029, {0x0001, 0x0002, 0x0017});
    h.bus.outcomes[0] = {0x8000, 0};
    uint16_t exception = 0;
    EXPECT_EQ(ReadSerialAndDate(h.device, exception), 0);
    EXPECT_EQ(h.params.exchange.fack_num_new_lo, 0x1170);
    EXPECT_EQ(h.params.exchangeToWrite.year_new, 0x0017);
    EXPECT_EQ(h.bus.events.size(), 4u);
}

} // namespace
} // namespace kve
