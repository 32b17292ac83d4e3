// SPDX-License-Identifier: MIT
#include "view/address_list.h"

#include <gtest/gtest.h>

using namespace kve;

// Table-driven: each row's text is parsed, and a row with an error fragment must give a failed
// list with no addresses and an error containing that fragment, while any other row must parse to
// exactly its addresses.
TEST(AddressList, ParsesListsAndRefusesWhatIsNoAddress)
{
    struct Row
    {
        const char* what;
        const char* text;
        std::vector<uint16_t> addresses;
        // Compared as a substring of the error, so a row pins only the part of the message that
        // tells its case apart.
        const char* errorPart; // nullptr: valid
    };
    // Valid addresses run from 1 to 247: 0 and 248 are refused. Repeats are kept once, at their
    // first place, so "3,1-4,3" gives 3, 1, 2, 4. Typed order is never sorted.
    const Row rows[] = {
        {"one address", "5", {5}, nullptr},
        {"list and range", "1,3,5-7", {1, 3, 5, 6, 7}, nullptr},
        {"blanks around items and dash", " 1 , 3 - 4 ", {1, 3, 4}, nullptr},
        {"typed order kept", "9,2", {9, 2}, nullptr},
        {"duplicates polled once", "3,1-4,3", {3, 1, 2, 4}, nullptr},
        {"range of one", "7-7", {7}, nullptr},
        {"whole range", "1-247", {}, nullptr}, // size checked below
        {"broadcast", "0", {}, "вне диапазона 1…247"},
        {"range from broadcast", "0-3", {}, "вне диапазона"},
        {"248", "1,248", {}, "«248» вне диапазона"},
        {"huge number", "99999999999", {}, "вне диапазона"},
        {"backwards range", "7-5", {}, "от большего адреса к меньшему"},
        {"empty", "  ", {}, "Не задан ни один адрес"},
        {"empty item", "1,,2", {}, "пустой элемент"},
        {"trailing comma", "1,", {}, "пустой элемент"},
        {"letters", "1,a", {}, "«a» — не адрес"},
        {"hex is not taken", "0x10", {}, "не адрес"},
        {"negative", "-5", {}, "не адрес"},
        {"two dashes", "1-2-3", {}, "не адрес"},
        {"blank inside a number", "1 2", {}, "не адрес"},
        {"sign", "+3", {}, "не адрес"},
    };
    for (const Row& row : rows) {
        const AddressList list = ParseAddressList(QString::fromUtf8(row.text));
        if (row.errorPart) {
            EXPECT_FALSE(list.ok()) << row.what;
            EXPECT_TRUE(list.addresses.empty()) << row.what;
            EXPECT_TRUE(list.error.contains(QString::fromUtf8(row.errorPart)))
                << row.what << ": " << list.error.toStdString();
        } else if (std::string(row.what) == "whole range") {
            EXPECT_TRUE(list.ok()) << row.what;
            EXPECT_EQ(list.addresses.size(), 247u);
        } else {
            EXPECT_TRUE(list.ok()) << row.what << ": " << list.error.toStdString();
            EXPECT_EQ(list.addresses, row.addresses) << row.what;
        }
    }
}

// A run of three or more addresses, such as 5, 6, 7, is written as a range, while the pair 9, 10
// stays as two items; parsing that text again must give back the same vector, order included.
TEST(AddressList, WrittenBackShortestAndReadAgainTheSame)
{
    const std::vector<uint16_t> addresses{1, 3, 5, 6, 7, 9, 10, 247};
    EXPECT_EQ(AddressListText(addresses), QStringLiteral("1,3,5-7,9,10,247"));
    EXPECT_EQ(ParseAddressList(AddressListText(addresses)).addresses, addresses);
}
