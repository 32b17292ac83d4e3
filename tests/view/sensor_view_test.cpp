// SPDX-License-Identifier: MIT
// The sensor settings page without widgets: what it shows of the registers,
// how it reads its fields back, the user text and the sensor information.
#include "view/sensor_view.h"

#include <gtest/gtest.h>

namespace kve {
namespace {

// Settings fields with unit index 2, damping index 0 and digits index 2; the five texts, in the
// order zero cut-off, edge cut-off, lower overshoot, upper overshoot and linear zone, default to
// numbers inside every limit.
SensorSettingsFields fields(const char* nul = "0", const char* max = "0", const char* minOvld = "10",
                            const char* maxOvld = "10", const char* lin = "1")
{
    SensorSettingsFields f;
    f.unitIndex = 2;
    f.dampingIndex = 0;
    f.digitsIndex = 2;
    f.nulCutoff = nul;
    f.maxCutoff = max;
    f.minOverload = minOvld;
    f.maxOverload = maxOvld;
    f.linCutoff = lin;
    return f;
}

// ShareOfPercent turns a percent into a part of 65535 and drops the fraction: 1 % is 655.35 and
// becomes 655, 5 % is 3276.75 and becomes 3276; a negative percent counts by its absolute value,
// and anything over the limit is cut to it, so 25 % under the 10 % linear-zone limit gives 6553.
TEST(SensorView, SharesInPercent)
{
    struct Row
    {
        const char* what;
        float percent;
        float limit;
        uint16_t share;
    };
    const Row rows[] = {
        {"100 % is the whole register", 100.0f, kShareLimit, 65535},
        {"1 %", 1.0f, kShareLimit, 655},
        {"150 % is limited to 100 %", 150.0f, kShareLimit, 65535},
        {"a negative percent counts as positive", -5.0f, kLinearZoneLimit, 3276},
        {"the linear zone stops at 10 %", 25.0f, kLinearZoneLimit, 6553},
        {"nothing", 0.0f, kShareLimit, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ShareOfPercent(row.percent, row.limit), row.share) << row.what;
    // ShareText goes back to a percent with two decimals, padded on the right to five characters:
    // 655 is 0.99946 % and prints as "1.00 ".
    EXPECT_EQ(ShareText(65535), QStringLiteral("100.00"));
    EXPECT_EQ(ShareText(655), QStringLiteral("1.00 "));
    EXPECT_EQ(ShareText(6553), QStringLiteral("10.00"));
}

TEST(SensorView, GatheringTheShares)
{
    DeviceParams held;
    // "150" in the zero cut-off and "25" in the linear zone are accepted, but cut to 100 % and 10
    // %.
    const Gathered<SensorSettingsInput> lin = ParseSensorSettingsFields(fields("150", "0", "10", "10", "25"), held);
    ASSERT_TRUE(lin.ok());
    EXPECT_EQ(lin.value.NULCUTOFF, 65535);
    EXPECT_EQ(lin.value.LINCUTOFF, 6553);
    // -5 % for the linear zone is taken as 5 %, which is 3276.
    const Gathered<SensorSettingsInput> negative = ParseSensorSettingsFields(fields("0", "0", "10", "10", "-5"), held);
    EXPECT_EQ(negative.value.LINCUTOFF, 3276);

    // Every typed share taken otherwise than typed is said so; a share taken
    // as typed says nothing.
    struct Warned
    {
        const char* what;
        SensorSettingsFields f;
        QStringList warnings;
    };
    // Warnings come in field order, and one field can give two: -999999 is first made positive,
    // then cut to 100 %. A comma counts as the decimal point, so "100,5" is over 100 %.
    const Warned warned[] = {
        {"all as typed", fields("0", "100", "10", "10", "10"), {}},
        {"zero cut-off above 100 %, linear zone above 10 %",
         fields("150", "0", "10", "10", "25"),
         {QStringLiteral("Значение отсечки в 0 будет ограничено 100%."),
          QStringLiteral("Линейная область при корнеизвлечении будет ограничена 10%.")}},
        {"negative linear zone",
         fields("0", "0", "10", "10", "-5"),
         {QStringLiteral("Отрицательное значение линейной области при корнеизвлечении будет взято по модулю.")}},
        {"negative and beyond the limit",
         fields("0", "0", "-999999"),
         {QStringLiteral("Отрицательное значение допустимого выхода за диапазон в min будет взято по модулю."),
          QStringLiteral("Значение допустимого выхода за диапазон в min будет ограничено 100%.")}},
        {"edge cut-off and upper overshoot",
         fields("0", "101", "10", "100,5"),
         {QStringLiteral("Значение отсечки на краях диапазона будет ограничено 100%."),
          QStringLiteral("Значение допустимого выхода за диапазон в max будет ограничено 100%.")}},
    };
    for (const Warned& row : warned) {
        const Gathered<SensorSettingsInput> g = ParseSensorSettingsFields(row.f, held);
        ASSERT_TRUE(g.ok()) << row.what;
        EXPECT_EQ(g.value.warnings, row.warnings) << row.what;
    }

    // Typed or pasted: a comma is the decimal point, anything else after the
    // number is refused rather than cut off.
    struct Typed
    {
        const char* text;
        uint16_t share;
        bool refused;
    };
    // "1,5" and " 1.5 " both give 1.5 %, 983; trailing text, a value past the float range such as
    // 1e39, and "nan" refuse the whole gathering.
    const Typed typed[] = {
        {"1,5", 983, false}, {" 1.5 ", 983, false}, {"2.5x", 0, true}, {"1e39", 0, true}, {"nan", 0, true},
    };
    for (const Typed& row : typed) {
        const Gathered<SensorSettingsInput> g = ParseSensorSettingsFields(fields(row.text), held);
        // Only an accepted gathering has a share worth comparing.
        EXPECT_EQ(!g.ok(), row.refused) << row.text;
        if (g.ok()) {
            EXPECT_EQ(g.value.NULCUTOFF, row.share) << row.text;
        }
    }

    // The first field that is not a number names itself; the ones after it are not looked at.
    struct Row
    {
        const char* what;
        SensorSettingsFields f;
        const char* message;
    };
    // In the first two rows a later field is bad as well, yet only the first bad one is named; an
    // empty field, a blank one and a lone "-" or "." count as no number too.
    const Row rows[] = {
        {"zero cut-off", fields("abc", "x"), "Данные отсечки в 0 не удается представить числом. Проверьте поле ввода."},
        {"edge cut-off", fields("1", "", "x"),
         "Данные отсечки на краях диапазона не удается представить числом. Проверьте поле ввода."},
        {"lower overshoot", fields("1", "1", "-"),
         "Допустимый выход за диапазон в min не удается представить числом. Проверьте поле ввода."},
        {"upper overshoot", fields("1", "1", "1", " "),
         "Допустимый выход за диапазон в max не удается представить числом. Проверьте поле ввода."},
        {"linear zone", fields("1", "1", "1", "1", "."),
         "Линейнуюю область при корнеизвлечении не удается представить числом. Проверьте поле ввода."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParseSensorSettingsFields(row.f, held).error, QString::fromUtf8(row.message)) << row.what;
}

TEST(SensorView, ListsAndFlagBits)
{
    DeviceParams held;
    // These flag registers hold bits the page does not show; gathering may change only the page's
    // own bits.
    held.XNUL = 0xFF00;
    held.XBND = 0x0030;
    held.XFSET = 0x8001;
    held.XSQR = 0x0104;
    SensorSettingsFields f = fields();
    f.unitIndex = 4;
    f.dampingIndex = 1;
    f.digitsIndex = 5;
    f.flags.reedZero = true;
    f.flags.upperOverload = true;
    f.flags.edgeCutoff = true;
    f.flags.linearZone = true;
    // With these four flags set by the test, XNUL and XSQR gain 0x0002, XBND gains 0x000A and
    // XFSET loses 0x0001, while 0xFF00, 0x0030, 0x8000 and 0x0104 pass through from held.
    const SensorSettingsInput in = ParseSensorSettingsFields(f, held).value;
    EXPECT_EQ(in.unit, 4);
    // Damping index 1 is written as 10 tenths of a second.
    EXPECT_EQ(in.NS, 10);
    EXPECT_EQ(in.displayDigits, 3); // above 3 written as 3
    // Bits the page does not show stay as the device gave them.
    EXPECT_EQ(in.XNUL, 0xFF02);
    EXPECT_EQ(in.XBND, 0x003A);
    EXPECT_EQ(in.XFSET, 0x8000);
    EXPECT_EQ(in.XSQR, 0x0106);

    // No selection keeps what is held.
    held.unit = 7;
    held.NS = 35;
    held.displayDigits = 1;
    // -1 is the index of a list with nothing selected; the held unit, NS and digits then go
    // through unchanged.
    f.unitIndex = f.dampingIndex = f.digitsIndex = -1;
    const SensorSettingsInput kept = ParseSensorSettingsFields(f, held).value;
    EXPECT_EQ(kept.unit, 7);
    EXPECT_EQ(kept.NS, 35);
    EXPECT_EQ(kept.displayDigits, 1);
}

TEST(SensorView, ShownSettings)
{
    DeviceParams p;
    p.unit = 0;
    p.diap_min = 0.0f;
    p.diap_max = 250.0f;
    p.SHIFT = 2.5f;
    p.DIAP = 1.0f;
    p.DIAP_USR = 0.99f;
    p.konstrMax = 250.0f;
    p.NS = 15;
    p.MAXOVLD = 6553;
    p.XBND = 0x0005;
    p.displayDigits = 2;
    const SensorSettingsView v = ViewSensorSettings(p);
    // SHIFT is shown as a percent of the sensor span, 2.5 of 0-250 being 1 %, with six decimals
    // and padded to 13 characters; DIAP and DIAP_USR are printed as they are.
    EXPECT_EQ(v.trim.shift, QStringLiteral("1.000000     ")); // percent of 0-250
    EXPECT_EQ(v.trim.diap, QStringLiteral("1.000000     "));
    EXPECT_EQ(v.trim.diapUsr, QStringLiteral("0.990000     "));
    EXPECT_EQ(v.sensorMax, QStringLiteral("250.0000   "));
    EXPECT_EQ(v.rangeMax, QStringLiteral("250.0000   "));
    // MAXOVLD 6553 is 9.9992 % and rounds to "10.00".
    EXPECT_EQ(v.maxOverload, QStringLiteral("10.00"));
    EXPECT_EQ(v.unitIndex, 0);
    EXPECT_EQ(v.dampingIndex, 1); // 15 tenths show as 1 s
    EXPECT_EQ(v.digitsIndex, 2);
    // XBND 0x0005 checks the lower-overload and zero cut-off boxes and leaves upper overload
    // clear.
    EXPECT_TRUE(v.flags.lowerOverload);
    EXPECT_FALSE(v.flags.upperOverload);
    EXPECT_TRUE(v.flags.zeroCutoff);

    p.NS = 1001;
    p.unit = 12;
    p.displayDigits = 4;
    // NS 1001 gives index 100; a unit of 12 and 4 digits are in neither list and show as -1,
    // although a digits index above 3 is written as 3.
    const SensorSettingsView beyond = ViewSensorSettings(p);
    EXPECT_EQ(beyond.dampingIndex, 100);
    EXPECT_EQ(beyond.unitIndex, -1);
    EXPECT_EQ(beyond.digitsIndex, -1);
}

// ParseSensorProfileFields fills the params with no error or warning: in these rows a share text
// that fails to parse, trailing letters included, becomes 0, and a parsed one is limited as on the
// settings page (200 % is 65535, -3 % is 1966, "1,5" is 983); float fields that fail, or are
// empty, come out 0.
TEST(SensorView, ProfileGatheringIsSilent)
{
    DeviceParams p;
    p.displayDigits = 1;
    SensorProfileFields f;
    // A text the write would refuse counts as no number; "," is the point.
    f.settings = fields("abc", "200", "-3", "2.5x", "1,5");
    // With unit index 0, percent, the shift texts are read as percent of the 0-250 range and
    // stored in kPa: 1 % is 2.5 and -2 % is -5.
    f.settings.unitIndex = 0; // percent
    f.settings.digitsIndex = 3;
    f.sensorMin = "0";
    f.sensorMax = "250";
    f.rangeMin = "x";
    f.rangeMax = "250";
    f.shift = "1.000000";
    f.shiftScale = "";
    f.shiftUsr = "-2";
    f.diap = "1.02";
    f.diapUsr = "0.99y";
    ParseSensorProfileFields(f, p);
    EXPECT_EQ(p.unit, 0);
    EXPECT_EQ(p.NULCUTOFF, 0);
    EXPECT_EQ(p.MAXCUTOFF, 65535);
    EXPECT_EQ(p.MINOVLD, 1966);
    EXPECT_EQ(p.MAXOVLD, 0);
    EXPECT_EQ(p.LINCUTOFF, 983);
    EXPECT_EQ(p.displayDigits, 1); // not taken
    EXPECT_EQ(p.diap_max, 250.0f);
    EXPECT_EQ(p.konstrMin, 0.0f);
    EXPECT_EQ(p.SHIFT, 2.5f); // 1 % of 0-250 back in kPa
    EXPECT_EQ(p.SHIFT_USR, -5.0f);
    EXPECT_EQ(p.SHIFT_SCALE, 0.0f);
    EXPECT_EQ(p.DIAP, 1.02f);
    EXPECT_EQ(p.DIAP_USR, 0.0f);

    f.settings.linCutoff = "zz";
    ParseSensorProfileFields(f, p);
    // An unparseable linear zone becomes 6, i.e. 0.01 %, not 0 as the other shares do.
    EXPECT_EQ(p.LINCUTOFF, 6); // 0.01 %
}

TEST(SensorView, UserText)
{
    // A short text is filled with blanks, first character in the high byte.
    const std::array<uint16_t, 8> abc = PackUserText(QStringLiteral("abc"));
    const std::array<uint16_t, 8> expected = {0x6162, 0x6320, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020};
    EXPECT_EQ(abc, expected);
    // A Cyrillic letter goes in as one code-page byte, not as a UTF-16 unit.
    EXPECT_EQ(PackUserText(QStringLiteral("КВЕ"))[0], 0xCAC2);

    struct Row
    {
        const char* what;
        const char* typed;
        const char* kept;
    };
    // FitUserText cuts to 16 characters and drops the characters the code page lacks without
    // putting anything in their place; a typed "?" must still survive.
    const Row rows[] = {
        {"short text as it is", "КВЕ 20MB", "КВЕ 20MB"},
        {"a long paste is cut to 16", "0123456789abcdefXYZ", "0123456789abcdef"},
        {"characters the code page lacks are dropped", "a\u4e2db\U0001F600c", "abc"},
        {"the question mark is a character of its own", "a?b", "a?b"},
        {"the euro sign is in the code page", "5\u20ac", "5\u20ac"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FitUserText(QString::fromUtf8(row.typed)), QString::fromUtf8(row.kept)) << row.what;
}

TEST(SensorView, SensorInformation)
{
    DeviceParams p;
    p.sensorUnit = 8;
    p.sensorNumber = -12;
    // Here the first character sits in the low byte, the reverse of the user text, and a zero byte
    // ends the text: the second word 0x0035 ends after "5".
    p.accuracyClass = {static_cast<uint16_t>('.' << 8 | '0'), '5'}; // "0.5", then a zero byte
    SensorInfoView v = ViewSensorInfo(p);
    EXPECT_EQ(v.sensorUnit, QStringLiteral("мм вод столба"));
    EXPECT_EQ(v.accuracyClass, QStringLiteral("0.5"));
    EXPECT_EQ(v.sensorNumber, QStringLiteral("-12"));
    // Unit 12 is outside the list and gives no name, not an empty one.
    p.sensorUnit = 12;
    EXPECT_FALSE(ViewSensorInfo(p).sensorUnit.has_value());
    // The three parts are joined with two blanks between each.
    EXPECT_EQ(ComposeDesignType(QStringLiteral("ДИ"), QStringLiteral("250"), QStringLiteral("кПа")),
              QStringLiteral("ДИ  250  кПа"));
}

} // namespace
} // namespace kve
