// SPDX-License-Identifier: MIT
#include "view/text_tables.h"

#include <gtest/gtest.h>

namespace kve {
namespace {

// Codes without an entry give an empty string rather than a null pointer, so EXPECT_STREQ can
// compare them: baud codes 2 and 11, and parity code 3.
TEST(TextTables, CodesAndTheirTexts)
{
    EXPECT_STREQ(FloatByteOrderText(FloatByteOrder::Order0123), "0 1 2 3");
    EXPECT_STREQ(FloatByteOrderText(FloatByteOrder::Order2301), "2 3 0 1");
    EXPECT_STREQ(FloatByteOrderText(FloatByteOrder::Order1032), "1 0 3 2");
    EXPECT_STREQ(FloatByteOrderText(FloatByteOrder::Order3210), "3 2 1 0");
    EXPECT_STREQ(BaudRateText(3), "1200");
    EXPECT_STREQ(BaudRateText(7), "19200");
    EXPECT_STREQ(BaudRateText(10), "115200");
    EXPECT_STREQ(BaudRateText(2), "");
    EXPECT_STREQ(BaudRateText(11), "");
    EXPECT_STREQ(ParityName(2), "even");
    EXPECT_STREQ(ParityName(3), "");
}

} // namespace
} // namespace kve
