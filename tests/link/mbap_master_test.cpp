// SPDX-License-Identifier: MIT
// The master on a Modbus TCP gateway: the same transactions framed with the
// MBAP header, frames written by hand.
#include "link/modbus_master.h"
#include "support/link_test_support.h"

#include <gtest/gtest.h>

using namespace kve;
using namespace kve::test;

namespace {

struct Rig
{
    Rig()
    {
        port.portFraming = Framing::Mbap;
        settings.attempts = 1;
    }
    ScriptedPort port;
    LinkSettings settings;
    RecordingWaiter waiter{port.calls};
    ExchangeLog log{[] { return LogTime{5, 3, 2024, 14, 7, 9, 42}; }};
    ModbusMaster master{port, settings, waiter, log};
};

} // namespace

// Identifier, protocol 0, length of unit and request, the link's address as
// unit, the request without its CRC; each transaction a new identifier.
TEST(MbapMaster, RequestFrames)
{
    Rig rig;
    rig.settings.netAddress = 5;
    uint16_t read[2] = {};
    const uint16_t values[2] = {0x0005, 0xBEEF};
    uint16_t exception = 0;
    rig.master.ReadRegisters(1298, 2, read, exception);
    rig.master.WriteRegisters(100, 2, values, exception, u"Запись");
    rig.settings.netAddress = 1;
    const uint16_t one = 1;
    rig.master.WriteRegisters(1046, 1, &one, exception, u"Запись");
    ASSERT_EQ(rig.port.sent.size(), 3u);
    EXPECT_EQ(rig.port.sent[0], hex("00 01 00 00 00 06 05 03 05 12 00 02"));
    EXPECT_EQ(rig.port.sent[1], hex("00 02 00 00 00 0B 05 10 00 64 00 02 04 00 05 BE EF"));
    EXPECT_EQ(rig.port.sent[2], hex("00 03 00 00 00 09 01 10 04 16 00 01 02 00 01"));
}

// What the read of two registers at 1298 (identifier 1, unit 1) makes of the
// gateway's answer, received in one piece or, for "late answer" rows, over
// several receives.
TEST(MbapMaster, OutcomeOfAnswers)
{
    struct Row
    {
        const char* what;
        std::vector<Bytes> receives;
        uint16_t status;
        uint16_t exception;
    };
    const Row rows[] = {
        {"correct answer", {hex("00 01 00 00 00 07 01 03 04 00 0A 00 0B")}, 0x0000, 0},
        {"gateway: path unavailable", {hex("00 01 00 00 00 03 01 83 0A")}, 0x001A, 0x0A},
        {"gateway: target did not answer", {hex("00 01 00 00 00 03 01 83 0B")}, 0x001A, 0x0B},
        {"device exception through the gateway", {hex("00 01 00 00 00 03 01 83 02")}, 0x001A, 2},
        {"another transaction's identifier", {hex("12 34 00 00 00 07 01 03 04 00 0A 00 0B")}, 0x0202, 0},
        {"late answer read past, then ours",
         {hex("FF FF 00 00 00 07 01 03 04 00 01 00 02"), hex("00 01 00 00 00 07 01 03 04 00 0A 00 0B")},
         0x0000,
         0},
        {"late answers alone", {hex("00 00 00 00 00 07 01 03 04 00 01 00 02")}, 0x0202, 0},
        {"protocol not 0", {hex("00 01 00 01 00 07 01 03 04 00 0A 00 0B")}, 0x0402, 0},
        {"length short of the answer", {hex("00 01 00 00 00 05 01 03 04 00 0A 00 0B")}, 0x0402, 0},
        {"length beyond what came", {hex("00 01 00 00 00 09 01 03 04 00 0A 00 0B")}, 0x0402, 0},
        {"length 0", {hex("00 01 00 00 00 00 01 03 04 00 0A 00 0B")}, 0x0402, 0},
        {"header cut short", {hex("00 01 00 00")}, 0x0402, 0},
        {"other unit", {hex("00 01 00 00 00 07 02 03 04 00 0A 00 0B")}, 0x0004, 0},
        {"other function", {hex("00 01 00 00 00 07 01 04 04 00 0A 00 0B")}, 0x0008, 0},
        {"fewer registers than asked", {hex("00 01 00 00 00 05 01 03 02 00 0A")}, 0x0002, 0},
        {"nothing", {}, 0x004E, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig;
        for (const Bytes& bytes : row.receives)
            rig.port.answers.push_back({bytes});
        uint16_t values[2] = {};
        uint16_t exception = 0;
        EXPECT_EQ(rig.master.ReadRegisters(1298, 2, values, exception), row.status);
        EXPECT_EQ(exception, row.exception);
        if (row.status == 0) {
            EXPECT_EQ(values[0], 0x000A);
            EXPECT_EQ(values[1], 0x000B);
        }
        EXPECT_TRUE(rig.port.answers.empty()); // every receive scripted was asked for
    }
}

TEST(MbapMaster, WriteAnswerAndRetry)
{
    Rig rig;
    rig.settings.attempts = 2;
    // First attempt: an answer to somebody else; the second gets a new
    // identifier and its own answer.
    rig.port.answers.push_back({hex("77 77 00 00 00 06 01 10 04 16 00 01")});
    rig.port.answers.push_back({hex("00 02 00 00 00 06 01 10 04 16 00 01")});
    const uint16_t one = 1;
    uint16_t exception = 0;
    EXPECT_EQ(rig.master.WriteRegisters(1046, 1, &one, exception, u"Запись"), kRetried);
    ASSERT_EQ(rig.port.sent.size(), 2u);
    EXPECT_EQ(rig.port.sent[1], hex("00 02 00 00 00 09 01 10 04 16 00 01 02 00 01"));
    ASSERT_EQ(rig.waiter.waits.size(), 1u);
    EXPECT_EQ(rig.waiter.waits[0].ms, 1000);
}
