// SPDX-License-Identifier: MIT
// The link's named codes against the rates and texts they stand for, the
// port's name, and the three verdicts on one exchange's outcome.
#include "link/link_codes.h"
#include "link/link_settings.h"
#include "link/transport.h"

#include <gtest/gtest.h>

namespace kve {
namespace {

TEST(LinkCodes, BaudIndexNamesTheRate)
{
    struct Row
    {
        uint16_t code;
        uint32_t rate;     // baudRateOfIndex
        const char* text;  // BaudRateText: speed codes only
        uint16_t followed; // speedCodeOr19200
    };
    const Row rows[] = {
        {kBaudIndex110, 110, "", 7},
        {kBaudIndex600, 600, "", 7},
        {kBaudIndex1200, 1200, "1200", 3},
        {kBaudIndex9600, 9600, "9600", 6},
        {kBaudIndex19200, 19200, "19200", 7},
        {kBaudIndex38400, 38400, "38400", 8},
        {kBaudIndex115200, 115200, "115200", 10},
        {11, 19200, "", 7},
        {0xFFFF, 19200, "", 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(baudRateOfIndex(row.code), row.rate);
        EXPECT_STREQ(BaudRateText(row.code), row.text);
        EXPECT_EQ(isSpeedCode(row.code), *row.text != '\0');
        EXPECT_EQ(speedCodeOr19200(row.code), row.followed);
    }
}

TEST(LinkCodes, ParityOnOnlyForOddAndEven)
{
    EXPECT_FALSE(parityOn(kParityNone));
    EXPECT_TRUE(parityOn(kParityOdd));
    EXPECT_TRUE(parityOn(kParityEven));
    EXPECT_FALSE(parityOn(3));
    EXPECT_FALSE(parityOn(0xFFFF));
}

TEST(LinkCodes, PortName)
{
    EXPECT_EQ(PortName(1), QStringLiteral("COM1"));
    EXPECT_EQ(PortName(10), QStringLiteral("COM10"));
    EXPECT_EQ(PortName(255), QStringLiteral("COM255"));
}

// Clean is the first attempt answered without fault; a read or a write also
// succeeds on a later attempt. An exception code fails all three, even with
// a clean status word.
TEST(LinkCodes, CleanExchangeAgainstSuccess)
{
    struct Row
    {
        const char* what;
        ExchangeStatus status;
        uint16_t exception;
        bool clean;
        bool succeeded;
    };
    const Row rows[] = {
        {"first attempt answered", 0x0000, 0, true, true},
        {"answered on a later attempt", 0x8000, 0, false, true},
        {"silent, tried twice", 0x806E, 0, false, false},
        {"CRC mismatch", 0x0020, 0, false, false},
        {"device exception", 0x001A, 3, false, false},
        {"exception code with a clean word", 0x0000, 2, false, false},
        {"refused broadcast", 0x0100, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(exchangeClean(row.status, row.exception), row.clean);
        EXPECT_EQ(readSucceeded(row.status, row.exception), row.succeeded);
        EXPECT_EQ(writeSucceeded(row.status, row.exception), row.succeeded);
    }
}

} // namespace
} // namespace kve
