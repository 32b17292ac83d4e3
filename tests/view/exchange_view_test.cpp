// SPDX-License-Identifier: MIT
// The exchange parameters page without widgets: what it shows of the values
// to write, and how its fields are read back.
#include "view/exchange_view.h"

#include <gtest/gtest.h>

namespace kve {
namespace {

// Holds raw values to write: serial high 1 and low 4464 make 1 × 65536 + 4464 = 70000, and speed
// code 10, parity 2 and delay 40 are the codes the page maps onto its lists.
ExchangeGroup group()
{
    ExchangeGroup g;
    g.model_new = 20;
    g.fack_num_new_hi = 1;
    g.fack_num_new_lo = 4464;
    g.hard_new = 3;
    g.soft_new = 17;
    g.day_new = 15;
    g.month_new = 6;
    g.year_new = 24;
    g.Net_num_new = 5;
    g.ser_spd_new = 10;
    g.ser_parity_new = 2;
    g.DELY = 40;
    return g;
}

TEST(ExchangeView, ShowsTheValuesToWrite)
{
    DeviceParams params;
    params.exchangeToWrite = group();
    params.exchange.model_new = 99; // as read: not what the page shows
    params.fltype = 2;
    // The bool comes back as longSerial, and the number names the port in the parity summary as
    // COM3. Day and month show as list positions one below their values (15 to 14, 6 to 5). Year
    // 24 shows as position 24 and as 2024 in the date line. Speed code 10 shows as rate position
    // 7, which the summary calls 115200.
    const ExchangeView v = ViewExchangePage(params, false, 3);
    EXPECT_EQ(v.model, QStringLiteral("20"));
    EXPECT_EQ(v.serialHigh, QStringLiteral("1"));
    EXPECT_EQ(v.serialLow, QStringLiteral("4464"));
    EXPECT_EQ(v.serialWhole, QStringLiteral("70000"));
    EXPECT_FALSE(v.longSerial);
    EXPECT_EQ(v.day, 14);
    EXPECT_EQ(v.month, 5);
    EXPECT_EQ(v.year, 24);
    // The date line keeps its blank padding whatever it shows: 16 blanks after the day and 18
    // after the month, so with nothing valid it is 34 blanks.
    EXPECT_EQ(v.date, QStringLiteral("15") + QString(16, u' ') + QStringLiteral("6") + QString(18, u' ')
                          + QStringLiteral("2024"));
    EXPECT_EQ(v.baud, 7);
    EXPECT_TRUE(v.parityOn);
    EXPECT_TRUE(v.parityEven);
    EXPECT_EQ(v.paritySummary, QStringLiteral("COM3, 115200 ,четный паритет "));
    EXPECT_EQ(v.address, 5);
    EXPECT_EQ(v.byteOrder, 2);
    EXPECT_EQ(v.replyDelay, QStringLiteral("40"));
    EXPECT_EQ(v.software, QStringLiteral("17"));
    EXPECT_EQ(v.hardware, QStringLiteral("3"));
}

TEST(ExchangeView, ValuesOutsideTheListsLeaveThemWithoutSelection)
{
    DeviceParams params;
    params.exchangeToWrite = group();
    ExchangeGroup& g = params.exchangeToWrite;
    // Every value here lies outside the list it maps to, so each selection comes out as
    // kNoSelection or empty.
    g.day_new = 0;
    g.month_new = 13;
    g.year_new = 26;
    g.ser_spd_new = 11;
    g.ser_parity_new = 5;
    g.Net_num_new = 250;
    params.fltype = 4;
    const ExchangeView v = ViewExchangePage(params, true, 1);
    EXPECT_EQ(v.day, kNoSelection);
    EXPECT_EQ(v.month, kNoSelection);
    EXPECT_EQ(v.year, kNoSelection);
    EXPECT_EQ(v.date, QString(34, u' '));
    EXPECT_FALSE(v.baud.has_value());
    EXPECT_FALSE(v.parityOn);
    EXPECT_FALSE(v.parityEven);
    EXPECT_EQ(v.paritySummary, QStringLiteral("COM1, ?без паритета "));
    EXPECT_FALSE(v.address.has_value());
    EXPECT_EQ(v.byteOrder, kNoSelection);
    EXPECT_TRUE(v.longSerial);
}

// These field texts and list positions mirror group(), with byte order position 1, so a parse of
// the untouched fields gives back the same codes.
ExchangeFields fields()
{
    ExchangeFields f;
    f.model = QStringLiteral("20");
    f.serialHigh = QStringLiteral("1");
    f.serialLow = QStringLiteral("4464");
    f.serialWhole = QStringLiteral("70000");
    f.day = 14;
    f.month = 5;
    f.year = 24;
    f.baud = 7;
    f.parityOn = true;
    f.parityEven = true;
    f.address = 5;
    f.replyDelay = QStringLiteral("40");
    f.byteOrder = 1;
    f.hardware = QStringLiteral("3");
    f.software = QStringLiteral("17");
    return f;
}

TEST(ExchangeView, LinkParamsAsGathered)
{
    struct Row
    {
        const char* what;
        void (*change)(ExchangeFields&);
        uint16_t speed;
        uint16_t parity;
        std::optional<uint16_t> address;
        uint16_t delay;
        uint16_t fltype;
    };
    // Rate position 7 gives speed code 10, and no rate chosen gives 7. Parity is 2 for even and 1
    // for odd, and 0 whenever the parity box is off, whatever the even box says. No address gives
    // nullopt, so the held address stays. The byte order position becomes fltype, or 0 when
    // nothing is chosen. A delay above 255 is taken as 255.
    const Row rows[] = {
        {"115200, even, address 5", [](ExchangeFields&) {}, 10, 2, 5, 40, 1},
        {"delay of 300 becomes 255", [](ExchangeFields& f) { f.replyDelay = QStringLiteral("300"); }, 10, 2, 5, 255, 1},
        {"no rate chosen: 19200", [](ExchangeFields& f) { f.baud = kNoSelection; }, 7, 2, 5, 40, 1},
        {"even ticked without parity: none", [](ExchangeFields& f) { f.parityOn = false; }, 10, 0, 5, 40, 1},
        {"parity without even: odd", [](ExchangeFields& f) { f.parityEven = false; }, 10, 1, 5, 40, 1},
        {"no address chosen keeps the one held", [](ExchangeFields& f) { f.address = kNoSelection; }, 10, 2,
         std::nullopt, 40, 1},
        {"no byte order chosen: 0", [](ExchangeFields& f) { f.byteOrder = kNoSelection; }, 10, 2, 5, 40, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExchangeFields f = fields();
        row.change(f);
        const Gathered<LinkParamsInput> g = ParseLinkParamsFields(f);
        ASSERT_TRUE(g.ok()) << g.error.toStdString();
        EXPECT_EQ(g.value.speedCode, row.speed);
        EXPECT_EQ(g.value.parity, row.parity);
        EXPECT_EQ(g.value.address, row.address);
        EXPECT_EQ(g.value.replyDelay, row.delay);
        EXPECT_EQ(g.value.fltype, row.fltype);
        // A delay taken otherwise than typed is said so.
        EXPECT_EQ(g.value.warnings.isEmpty(), row.delay != 255);
    }
    // The default fields keep the delay at 40, so there is no warning; 300 brings the single
    // warning about the limit.
    EXPECT_EQ(ParseLinkParamsFields(fields()).value.warnings, QStringList{});
    ExchangeFields limited = fields();
    limited.replyDelay = QStringLiteral("300");
    EXPECT_EQ(ParseLinkParamsFields(limited).value.warnings,
              QStringList{QStringLiteral("Время задержки будет ограничено 255 мс.")});
}

// What the user typed or pasted is taken whole or refused: nothing is cut at a
// stray character or wrapped into 16 bits.
TEST(ExchangeView, TypedIntegersTakenWholeOrRefused)
{
    struct Row
    {
        const char* what;
        QString ExchangeFields::*field;
        const char* text;
        bool refused;
    };
    // Texts are trimmed and must then be a plain unsigned decimal within 16 bits: 65535 passes,
    // while 70000, a sign, a comma or a trailing letter refuses the page. The delay is limited to
    // 255 only once it fits 16 bits, so 300 is taken as 255 but 70000 is refused.
    const Row rows[] = {
        {"model with blanks around", &ExchangeFields::model, "  20 ", false},
        {"model 65535", &ExchangeFields::model, "65535", false},
        {"model 70000", &ExchangeFields::model, "70000", true},
        {"model 12abc", &ExchangeFields::model, "12abc", true},
        {"model -1", &ExchangeFields::model, "-1", true},
        {"model 1,5", &ExchangeFields::model, "1,5", true},
        {"serial low 70000", &ExchangeFields::serialLow, "70000", true},
        {"serial high 2x", &ExchangeFields::serialHigh, "2x", true},
        {"delay 12abc", &ExchangeFields::replyDelay, "12abc", true},
        {"delay 70000 is not limited to 255", &ExchangeFields::replyDelay, "70000", true},
        {"delay -5", &ExchangeFields::replyDelay, "-5", true},
        {"hardware 3.9", &ExchangeFields::hardware, "3.9", true},
        {"software 99999", &ExchangeFields::software, "99999", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExchangeFields f = fields();
        // The member pointer picks the one field each row replaces in otherwise valid fields.
        f.*row.field = QString::fromUtf8(row.text);
        EXPECT_EQ(!ParseExchangePageFields(f).ok(), row.refused);
    }

    // The long view: the whole 32-bit number, nothing beyond it.
    ExchangeFields f = fields();
    f.longSerial = true;
    f.serialWhole = QStringLiteral(" 4294967295 ");
    // The long view splits the whole number into high and low words: 4294967295 gives 0xFFFF and
    // 0xFFFF. Anything from 2^32 up, trailing letters or an empty text give the serial message.
    const Gathered<ExchangePageInput> whole = ParseExchangePageFields(f);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole.value.serialHigh, 0xFFFF);
    EXPECT_EQ(whole.value.serialLow, 0xFFFF);
    for (const char* bad : {"4294967296", "70000x", ""}) {
        f.serialWhole = QString::fromUtf8(bad);
        EXPECT_EQ(ParseExchangePageFields(f).error, SerialNotANumberText()) << bad;
    }
}

TEST(ExchangeView, FirstBadFieldStopsTheGathering)
{
    struct Row
    {
        const char* what;
        void (*change)(ExchangeFields&);
        const char* message; // UTF-8
    };
    // Fields are checked in the order model, serial, reply delay, hardware, software, and the
    // first bad one's message is the error. The rows with two bad fields show that the earlier
    // field wins.
    const Row rows[] = {
        {"model",
         [](ExchangeFields& f) {
             f.model = QStringLiteral("x");
             f.replyDelay = QStringLiteral("abc");
         },
         "Вводимые данные не получается представить целым числом."},
        {"serial, short view", [](ExchangeFields& f) { f.serialLow = QString(); },
         "Вводимые данные заводского номера не получается представить целым числом."},
        {"reply delay before the versions",
         [](ExchangeFields& f) {
             f.replyDelay = QStringLiteral("abc");
             f.hardware = QStringLiteral("x");
         },
         "Вводимое время задержки не получается представить целым числом."},
        {"hardware version", [](ExchangeFields& f) { f.hardware = QStringLiteral("x"); },
         "Вводимые данные версии железа не получается представить целым числом."},
        {"software version", [](ExchangeFields& f) { f.software = QStringLiteral(" "); },
         "Вводимые данные версии ПО не получается представить целым числом."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExchangeFields f = fields();
        row.change(f);
        EXPECT_EQ(ParseExchangePageFields(f).error, QString::fromUtf8(row.message));
    }
    // With default fields, the reply delay is where ParseLinkParamsFields stops.
    EXPECT_EQ(ParseLinkParamsFields(ExchangeFields{}).error,
              QStringLiteral("Вводимое время задержки не получается представить целым числом."));
}

TEST(ExchangeView, WholePageTakenIntoTheValuesToWrite)
{
    DeviceParams params;
    params.exchangeToWrite.day_new = 40; // out of its list, so not selected
    ExchangeFields f = fields();
    f.longSerial = true;
    // The long view wins: 70001 = 1 × 65536 + 4465, and serialHigh's text is ignored.
    f.serialWhole = QStringLiteral("70001");
    f.serialHigh = QStringLiteral("garbage: the long view is used");
    // With no day chosen, the held day_new of 40 is kept rather than cleared.
    f.day = kNoSelection;
    const Gathered<ExchangePageInput> g = ParseExchangePageFields(f);
    ASSERT_TRUE(g.ok());
    uint16_t linkDelay = 0;
    // The delay goes both to DELY and to linkDelay, rate position 7 goes back to speed code 10,
    // and the day and month positions go back one up.
    TakeExchangePage(g.value, params, linkDelay);
    const ExchangeGroup& w = params.exchangeToWrite;
    EXPECT_EQ(w.model_new, 20);
    EXPECT_EQ(w.fack_num_new_hi, 1);
    EXPECT_EQ(w.fack_num_new_lo, 4465);
    EXPECT_EQ(w.day_new, 40);
    EXPECT_EQ(w.month_new, 6);
    EXPECT_EQ(w.year_new, 24);
    EXPECT_EQ(w.Net_num_new, 5);
    EXPECT_EQ(w.ser_spd_new, 10);
    EXPECT_EQ(w.ser_parity_new, 2);
    EXPECT_EQ(w.DELY, 40);
    EXPECT_EQ(linkDelay, 40);
    EXPECT_EQ(params.fltype, 1);
    EXPECT_EQ(w.hard_new, 3);
    EXPECT_EQ(w.soft_new, 17);
    EXPECT_EQ(params.exchange.model_new, 0); // the copy as read is not touched
}

TEST(ExchangeView, SerialViewSwitchAndSmallHelpers)
{
    // The bool names the view switched to. False fills high and low from the whole number, 70000
    // to 1 and 4464, replacing what they held; true rebuilds the whole number from high and low.
    const std::optional<SerialTexts> toShort = SwitchSerialView(
        false, {QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("70000")});
    ASSERT_TRUE(toShort);
    EXPECT_EQ(toShort->high, QStringLiteral("1"));
    EXPECT_EQ(toShort->low, QStringLiteral("4464"));
    EXPECT_EQ(toShort->whole, QStringLiteral("70000"));
    const std::optional<SerialTexts> toLong = SwitchSerialView(
        true, {QStringLiteral("1"), QStringLiteral("4464"), QStringLiteral("5")});
    ASSERT_TRUE(toLong);
    EXPECT_EQ(toLong->whole, QStringLiteral("70000"));
    // A view holding no number that fits is not switched away from.
    EXPECT_FALSE(SwitchSerialView(true, {QStringLiteral("1"), QStringLiteral("70000"), QStringLiteral("5")}));
    EXPECT_FALSE(SwitchSerialView(false, {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("12abc")}));

    // Network addresses 1 to 247 pass; 0 and 248 each get a message.
    EXPECT_TRUE(NewAddressError(1).isEmpty());
    EXPECT_TRUE(NewAddressError(247).isEmpty());
    EXPECT_EQ(NewAddressError(0),
              QStringLiteral("Прибору можно назначить сетевой адрес от 1 до 247: с адресом 0 он перестанет отвечать."));
    EXPECT_FALSE(NewAddressError(248).isEmpty());

    struct Gap
    {
        const char* text;
        uint16_t value;
        bool failed;
    };
    // A byte gap is a trimmed decimal from 0 to 255. Unlike the reply delay, 300 is refused rather
    // than limited, and a failed parse's value is not checked.
    const Gap gaps[] = {
        {"50", 50, false}, {" 10 ", 10, false}, {"255", 255, false}, {"abc", 0, true},
        {"300", 0, true},  {"12abc", 0, true},  {"-1", 0, true},     {"", 0, true},
    };
    for (const Gap& gap : gaps) {
        const Parsed<uint16_t> got = ByteGapFromText(QString::fromUtf8(gap.text));
        EXPECT_EQ(got.failed, gap.failed) << gap.text;
        if (!gap.failed) {
            EXPECT_EQ(got.value, gap.value) << gap.text;
        }
    }
    // As in the gathering above, the even box alone gives no parity.
    EXPECT_EQ(ParityOfBoxes(false, true), 0);
}

} // namespace
} // namespace kve
