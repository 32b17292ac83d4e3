// SPDX-License-Identifier: MIT
// The measured value page's reading of IZMERR, STATP and BTN, its counters and
// its log line, without a window.
#include "view/measurement_view.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace kve;

namespace {

MeasurementRecord record(float value, uint16_t relative, float temperature, uint16_t btn = 0)
{
    MeasurementRecord r;
    r.PIZMF.value = value;
    r.relativeValue = relative;
    r.TIZMF.value = temperature;
    r.BTN = btn;
    return r;
}

TEST(MeasurementView, StateWordsAndColours)
{
    struct Row
    {
        const char* what;
        uint16_t izmerr;
        const char* state;
        bool error;
    };
    // Words sit between single spaces, with one at each end. Bits without a word leave a lone
    // space but still mark an error, while 0x1000 shows neither. The order is the page's, not bit
    // order: 0x0005 gives Сенс. before ВПИ, bit 1 alone is НПИ, and АЦП leads when all are set.
    const Row rows[] = {
        {"no error", 0x0000, "Нормальное измерение", false},
        {"below the range alone", 0x0002, " НПИ ", true},
        {"counted but not shown bits", 0x1000, "Нормальное измерение", false},
        {"error without a word", 0x0080, " ", true},
        {"bits 10 and 11 without words", 0x0C00, " ", true},
        {"every word, in the page's order", 0x037F, " АЦП Сенс. НПИ ВПИ PWR Float EEPROM H_EEPROM PGM_EEPROM ", true},
        {"sensor and above the range", 0x0005, " Сенс. ВПИ ", true},
    };
    const MeasurementRecord r = record(1.0f, 0, 20.0f);
    for (const Row& row : rows) {
        // The arguments are the record, IZMERR, STATP and the exchange status, in that order.
        const MeasurementView v = ViewMeasurement(r, row.izmerr, 0x0200, 0);
        EXPECT_EQ(v.state, row.state) << row.what;
        EXPECT_EQ(v.measurementError, row.error) << row.what;
    }
}

TEST(MeasurementView, ByteOrderAndUnitFromStatp)
{
    struct Row
    {
        uint16_t statp;
        const char* order;
        const char* unit;
    };
    // Bits 15–14 pick the byte order and bits 13–8 the unit. 0xC200 has 11 and unit 2 (кПа),
    // 0x4A00 has 01 and unit 10 (psi), and 0x8B00 has 10 and unit 11 (миллибар). Unit 0 is "%".
    const Row rows[] = {
        {0x0000, "0 1 2 3", "%"},        {0xC200, "3 2 1 0", "кПа"},           {0x4A00, "2 3 0 1", "psi"},
        {0x8B00, "1 0 3 2", "миллибар"}, {0x0100, "0 1 2 3", "МПа"},           {0x0400, "0 1 2 3", "кгс/см2"},
        {0x0700, "0 1 2 3", "Атм физ"},  {0x0800, "0 1 2 3", "мм вод столба"}, {0x0900, "0 1 2 3", "мм ртутн столба"},
        {0x0C00, "0 1 2 3", ""},  // unit code 12
        {0x3F00, "0 1 2 3", ""},  // unit code 63
        {0x00FF, "0 1 2 3", "%"}, // bits 7-0 are not the unit
    };
    for (const Row& row : rows) {
        const MeasurementView v = ViewMeasurement(MeasurementRecord{}, 0, row.statp, 0);
        EXPECT_EQ(v.byteOrder, row.order) << std::hex << row.statp;
        EXPECT_EQ(v.unit, row.unit) << std::hex << row.statp;
    }
}

TEST(MeasurementView, NumbersExchangeAndContacts)
{
    // The locale is set without checking that it took; the expected text has points either way.
    setlocale(LC_ALL, "ru_RU.UTF-8");
    const MeasurementView v = ViewMeasurement(record(100.0f, 32768, 21.25f, 0x0050), 0, 0, 0);
    setlocale(LC_ALL, "C");
    // The value has four decimals and three trailing spaces, and 32768 shows as 50.00 %.
    EXPECT_EQ(v.value, "100.0000   ");
    EXPECT_EQ(v.relative, "32768");
    EXPECT_EQ(v.percent, "50.00 %");
    EXPECT_EQ(v.temperature, "21.25");
    EXPECT_FALSE(v.exchangeError);
    EXPECT_EQ(v.exchange, "Нормальный обмен");

    // The top raw value 65535 shows as 100.00 %, and the temperature keeps two decimals below
    // zero.
    EXPECT_EQ(ViewMeasurement(record(-0.5f, 65535, -40.0f), 0, 0, 0).percent, "100.00 %");
    EXPECT_EQ(ViewMeasurement(record(-0.5f, 0, -40.0f), 0, 0, 0).temperature, "-40.00");

    // Any status bit, the retried bit alone included, marks the exchange.
    for (const ExchangeStatus status : {ExchangeStatus(0x8000), ExchangeStatus(0x0040), ExchangeStatus(0x0001)}) {
        const MeasurementView bad = ViewMeasurement(MeasurementRecord{}, 0, 0, status);
        EXPECT_TRUE(bad.exchangeError) << std::hex << status;
        EXPECT_EQ(bad.exchange, "Ошибка в обмене");
    }

    struct Row
    {
        uint16_t btn;
        std::array<bool, 5> lit;
    };
    // Bits 4, 6, 7, 8 and 9 light the five contacts in that order. 0xFC2F sets exactly the bits
    // outside those five and lights none.
    const Row rows[] = {
        {0x0010, {true, false, false, false, false}},
        {0x0040, {false, true, false, false, false}},
        {0x0080, {false, false, true, false, false}},
        {0x0100, {false, false, false, true, false}},
        {0x0200, {false, false, false, false, true}},
        {0xFC2F, {false, false, false, false, false}}, // bits the page does not show
        {0x03D0, {true, true, true, true, true}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ViewMeasurement(record(0, 0, 0, row.btn), 0, 0, 0).contacts, row.lit) << std::hex << row.btn;
    // The page lights Panel11, Panel7 … Panel10 in this order; their captions say which is which.
    EXPECT_STREQ(kContactIndicators[0].caption, "Смена стр. индикации");
    EXPECT_STREQ(kContactIndicators[1].caption, "INIT");
    EXPECT_STREQ(kContactIndicators[4].caption, "Заводские установки");
}

// What a read leaves on the panels: a block that came is shown under its own
// STATP, a retried one included; a read that brought none repeats nothing as
// new and invents nothing (no zeros, no "%" for a value never read).
TEST(MeasurementView, AfterARead)
{
    // In the block read, 49152 is 75.00 %, STATP 0xC200 gives кПа in order 3 2 1 0, IZMERR bit 1
    // gives НПИ, and BTN 0x0040 lights contact 1.
    MeasurementRecord kpa = record(187.5f, 49152, 21.25f, 0x0040);
    kpa.STATP = 0xC200;
    kpa.IZMERR = 0x0002;
    // A default view has empty text everywhere, and the silent first read must leave it that way.
    const MeasurementView blank;
    const MeasurementView shown = ViewMeasurement(kpa, kpa.IZMERR, kpa.STATP, 0);
    struct Row
    {
        const char* what;
        // A reference suffices here because blank and shown outlive rows.
        const MeasurementView& before;
        ExchangeStatus status;
        uint16_t exception;
        bool current;
        const char* value;
        const char* percent;
        const char* unit;
        const char* order;
        const char* state;
        bool measurementError;
        bool exchangeError;
        bool contact;
    };
    // Status 0x8000 alone still shows the new block but marks the exchange. With 0x0040 or a
    // device exception, the earlier view's numbers stay, the state becomes kNoNewMeasurement, and
    // the measurement error and contacts go off.
    const Row rows[] = {
        {"clean read", blank, 0x0000, 0, true, "187.5000   ", "75.00 %", "кПа", "3 2 1 0", " НПИ ", true, false, true},
        {"read on a second attempt", blank, 0x8000, 0, true, "187.5000   ", "75.00 %", "кПа", "3 2 1 0", " НПИ ", true,
         true, true},
        {"first read silent", blank, 0x8040, 0, false, "", "", "", "", kNoNewMeasurement, false, true, false},
        {"silent after a reading", shown, 0x0040, 0, false, "187.5000   ", "75.00 %", "кПа", "3 2 1 0",
         kNoNewMeasurement, false, true, false},
        {"device exception after a reading", shown, 0x0010, 2, false, "187.5000   ", "75.00 %", "кПа", "3 2 1 0",
         kNoNewMeasurement, false, true, false},
    };
    for (const Row& row : rows) {
        const MeasurementView v = ViewMeasurementRead(row.before, kpa, row.status, row.exception);
        EXPECT_EQ(v.current, row.current) << row.what;
        EXPECT_EQ(v.value, row.value) << row.what;
        EXPECT_EQ(v.unit, row.unit) << row.what;
        EXPECT_EQ(v.byteOrder, row.order) << row.what;
        EXPECT_EQ(v.percent, row.percent) << row.what;
        EXPECT_EQ(v.state, row.state) << row.what;
        EXPECT_EQ(v.measurementError, row.measurementError) << row.what;
        EXPECT_EQ(v.exchangeError, row.exchangeError) << row.what;
        EXPECT_EQ(v.contacts[1], row.contact) << row.what;
    }
}

TEST(PollCounters, WhatEachTickCounts)
{
    struct Row
    {
        const char* what;
        ExchangeStatus status;
        uint16_t izmerr;
        PollCounters after;
    };
    // After is cycles, exchange errors, retries, measurement errors. 0x8000 counts only a retry,
    // 0x8040 adds an error, and 0x006A lacks 0x8000, so no retry. IZMERR 0x0006 holds only the two
    // range bits and is not counted, whereas hidden or wordless bits are.
    const Row rows[] = {
        {"clean read", 0x0000, 0x0000, {1, 0, 0, 0}},
        {"retry that succeeded", 0x8000, 0x0000, {1, 0, 1, 0}},
        {"failure after retries", 0x8040, 0x0000, {1, 1, 1, 0}},
        {"silent device, one attempt", 0x006A, 0x0000, {1, 1, 0, 0}},
        {"below and above the range are not counted", 0x0000, 0x0006, {1, 0, 0, 0}},
        {"hidden bits are counted", 0x0000, 0x1000, {1, 0, 0, 1}},
        {"error without a word is counted", 0x0000, 0x0080, {1, 0, 0, 1}},
    };
    for (const Row& row : rows) {
        PollCounters c;
        c.count(row.status, row.izmerr);
        EXPECT_EQ(c.cycles, row.after.cycles) << row.what;
        EXPECT_EQ(c.exchangeErrors, row.after.exchangeErrors) << row.what;
        EXPECT_EQ(c.retries, row.after.retries) << row.what;
        EXPECT_EQ(c.measurementErrors, row.after.measurementErrors) << row.what;
    }
}

TEST(PollCounters, PassFrom65535BackToZero)
{
    // Every counter starts at 65535, and one count with a retried failure and a measurement error
    // wraps all four to 0. The next count takes cycles to 1.
    PollCounters c{65535, 65535, 65535, 65535};
    c.count(0x8001, 0x0008);
    EXPECT_EQ(c.cycles, 0);
    EXPECT_EQ(c.exchangeErrors, 0);
    EXPECT_EQ(c.retries, 0);
    EXPECT_EQ(c.measurementErrors, 0);
    c.count(0x8001, 0x0008);
    EXPECT_EQ(c.cycles, 1);
    c.reset();
    EXPECT_EQ(c.cycles, 0);
}

TEST(MeasurementLogLine, ExactLineWhateverTheLocale)
{
    struct Row
    {
        const char* what;
        float value;
        uint16_t izmerr;
        float temperature;
        uint16_t statp;
        uint16_t btn;
        LogTime time;
        const char* line;
    };
    // The time fields are day, month, year, hour, minute, second and milliseconds, and the
    // milliseconds are not written. PIZMF fills ten columns with four decimals and widens when
    // longer; TIZMF fills ten with two. IZMERR, STATP and BTN are lowercase hex, space-padded to
    // four, without 0x. Each line ends in four spaces and CRLF.
    const Row rows[] = {
        {"plain reading",
         100.0f,
         0x0000,
         21.25f,
         0x0200,
         0x0000,
         {5, 3, 2024, 7, 8, 9, 123},
         "05 03 2024 07 08 09  PIZMF=   100.0000 IZMERR=   0 TIZMF=      21.25 STATP= 200 BTN=   0    \r\n"},
        {"negative value, words in lower-case hex",
         -1234.5625f,
         0x037F,
         0.125f,
         0xC200,
         0x03D0,
         {31, 12, 1999, 23, 59, 58, 0},
         "31 12 1999 23 59 58  PIZMF= -1234.5625 IZMERR= 37f TIZMF=       0.12 STATP=c200 BTN= 3d0    \r\n"},
        {"widest value overflows the field",
         10000000.0f,
         0xFFFF,
         -40.0f,
         0xFFFF,
         0xFFFF,
         {1, 1, 2000, 0, 0, 0, 0},
         "01 01 2000 00 00 00  PIZMF=10000000.0000 IZMERR=ffff TIZMF=     -40.00 STATP=ffff BTN=ffff    \r\n"},
    };
    // The lines are built in a comma locale where one is installed, so the points expected show
    // that formatting ignores it.
    setlocale(LC_ALL, "ru_RU.UTF-8");
    for (const Row& row : rows) {
        MeasurementRecord r = record(row.value, 0, row.temperature, row.btn);
        r.IZMERR = row.izmerr;
        r.STATP = row.statp;
        EXPECT_EQ(MeasurementLogLine(r, row.time), row.line) << row.what;
    }
    setlocale(LC_ALL, "C");
}

} // namespace
