// SPDX-License-Identifier: MIT
// kvectl's names over the register groups: how the device's registers read,
// which transactions a get needs, and what a typed value becomes or why it
// is refused. Register words are written by hand.
#include "view/setting_names.h"

#include "support/fake_bus.h"

#include <gtest/gtest.h>

#include <set>

using namespace kve;
using namespace kve::test;

namespace {

// Looks a name up and reports an unknown one as a test failure, printing the name.
const SettingName& named(const char* name)
{
    const SettingName* n = FindSettingName(name);
    EXPECT_NE(n, nullptr) << name;
    return *n;
}

// The words of the name's registers as image holds them to be written.
std::vector<uint16_t> wordsOf(const SettingName& n, const DeviceImage& image)
{
    // WindowOf gives the first register and the count of the name's block; the words come from the
    // params for a params group, otherwise from the exchange settings waiting to be written.
    const RegisterWindow w = WindowOf(n);
    std::vector<uint16_t> words(w.count);
    if (n.params)
        EncodeRegisters(*n.params, w.first, std::span<uint16_t>(words), image.params);
    else
        EncodeRegisters(*n.exchange, w.first, std::span<uint16_t>(words), image.params.exchangeToWrite);
    return words;
}

} // namespace

TEST(SettingNames, ValuesAsTheDeviceHoldsThem)
{
    // Each read below is answered from the registers laid in here by address.
    FakeBus bus;
    bus.set(1280, {4});                                                              // unit: kgf/cm2
    bus.set(1287, {75});                                                             // NS, tenths of a second
    bus.set(1292, {655});                                                            // NULCUTOFF, 65535 = 100 %
    bus.set(1302, {2});                                                              // fltype
    bus.set(1568, {0x3FC0, 0x0000});                                                 // SHIFT_USR 1.5
    bus.set(1038, {0xCFF0, 0xE8E2, 0xE5F2, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020}); // "Привет" in Windows-1251
    bus.set(1050, {10});                                                             // DELY
    bus.set(1032, {5, 10, 2});                                                       // address, speed code 115200, even
    bus.set(1025, {0x0001, 0x0002});                                                 // serial number
    bus.set(1029, {3, 7, 24});                                                       // day, month, years since 2000
    bus.set(1332, {7});                                                              // ADCGAIN: the eighth entry
    bus.set(1508, {0x2E30, 0x3532}); // "0.25", first character in the low byte
    bus.set(1550, {25});             // mprecis, hundredths of a percent
    // user.reg3 is shown in hex.
    bus.set(65531, {0x1234});
    // 1.0 in byte order "2 3 0 1" (code 1), the unit kPa in STATP bits 13-8.
    bus.set(256, {0x0000, 0x3F80, 0, 0, 0x4200});
    // Traced lines: serial words 0x0001, 0x0002 read high word first as 65538; NULCUTOFF 655 of
    // 65535 shows "1.00 %"; NS 75 tenths shows "7.5 с"; mprecis 25 hundredths shows "0.25 %".
    const struct
    {
        const char* name;
        const char* line;
    } rows[] = {
        {"sensor.unit", "кгс/см2 (атм тех)"},
        {"sensor.ns", "7.5 с"},
        {"sensor.nulcutoff", "1.00 %"},
        {"link.byte_order", "1 0 3 2"},
        {"trim.shift_usr", "1.5 кПа"},
        {"sensor.user_text", "Привет"},
        {"link.reply_delay", "10 мс"},
        {"link.address", "5"},
        {"link.baud", "115200"},
        {"link.parity", "even"},
        {"identity.serial", "65538"},
        {"identity.date", "03.07.2024"},
        {"adc.gain", "128"},
        {"sensor.accuracy_class", "0.25"},
        {"metran.mprecis", "0.25 %"},
        {"user.reg3", "0x1234"},
        {"measure.value", "1 кПа"},
    };
    for (const auto& row : rows) {
        const SettingName* n = &named(row.name);
        // A fresh image for each row, so each line comes only from the registers read for that
        // name.
        DeviceImage image;
        DeviceContext device{bus, bus, image.params};
        uint16_t exception = 0;
        // 0 means every read succeeded.
        ASSERT_EQ(ReadSettings(device, image, std::span(&n, 1), exception), 0) << row.name;
        EXPECT_EQ(SettingValueLine(ReadSetting(*n, image)), row.line) << row.name;
    }
}

TEST(SettingNames, OneReadPerRegisterBlockSpanningTheNamesWanted)
{
    FakeBus bus;
    // sensor.unit and sensor.ns fall in 1280..1287, and link.address and link.parity in
    // 1032..1034, so seven names need five reads, made in the order the blocks are first named.
    const std::vector<const SettingName*> names{
        &named("sensor.unit"),  &named("trim.shift_usr"), &named("sensor.ns"),    &named("link.reply_delay"),
        &named("link.address"), &named("link.parity"),    &named("measure.value")};
    DeviceImage image;
    DeviceContext device{bus, bus, image.params};
    uint16_t exception = 0;
    ASSERT_EQ(ReadSettings(device, image, names, exception), 0);
    EXPECT_EQ(bus.events, (Events{"R 1280x8", "R 1568x2", "R 1050x1", "R 1032x3", "R 256x11"}));

    // The first failure ends the read and is returned.
    FakeBus failing;
    // The second transaction answers with status 0x0040; ReadSettings stops there and returns it,
    // and the last three blocks are never asked for.
    failing.outcomes[1] = {0x0040, 0};
    DeviceContext second{failing, failing, image.params};
    EXPECT_EQ(ReadSettings(second, image, names, exception), 0x0040);
    EXPECT_EQ(failing.events, (Events{"R 1280x8", "R 1568x2"}));
}

TEST(SettingNames, TypedValuesBecomeTheRegistersWritten)
{
    // Traced: a unit or gain is taken by its text or as "#n" for entry n, and in these rows the
    // gain entry is the power of two (4 is entry 2, 128 entry 7); shares become parts of 65535 (1
    // % is 655), NS is kept in tenths and may carry its unit, integers take hex, and 32-bit values
    // go high word first (16777215 is 0x00FF, 0xFFFF).
    const struct
    {
        const char* name;
        const char* typed;
        std::vector<uint16_t> words;
    } rows[] = {
        {"sensor.unit", "кПа", {2}},
        {"sensor.unit", "#4", {4}},
        {"adc.gain", "128", {7}},
        {"adc.gain", "4", {2}},
        {"adc.gain", "#4", {4}},
        {"link.baud", "19200", {7}},
        {"link.parity", "odd", {1}},
        {"link.byte_order", "3 2 1 0", {3}},
        {"sensor.point", "2", {2}},
        {"sensor.nulcutoff", "1", {655}},
        {"sensor.maxovld", "100", {65535}},
        {"sensor.ns", "7.5", {75}},
        {"sensor.ns", "100 с", {1000}},
        {"link.reply_delay", "10 мс", {10}},
        {"link.address", "0x10", {16}},
        {"metran.mprecis", "0.29", {29}},
        {"user.reg7", "0xBEEF", {0, 0, 0, 0, 0, 0, 0, 0xBEEF}}, // the group goes whole
        {"sensor.xbnd", "15", {15}},
        {"adc.max", "16777215", {0x00FF, 0xFFFF}},
        {"trim.shift_usr", "-1.5", {0xBFC0, 0x0000}},
        {"trim.diap_usr", "1,01", {0x3F81, 0x47AE}},
        {"sensor.user_text", "Привет", {0xCFF0, 0xE8E2, 0xE5F2, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020}},
    };
    for (const auto& row : rows) {
        DeviceImage image;
        // Gives the sensor range that trim.shift_usr is judged against, as
        // UserZeroAgainstTheSensorRange shows.
        image.params.diap_max = 250.0f;
        const SettingName& n = named(row.name);
        // An empty string means the text was accepted and put into the image.
        ASSERT_EQ(PutSetting(n, row.typed, image).toStdString(), "") << row.name << '=' << row.typed;
        // user.reg7 is compared over its whole group with the other words at zero, since wordsOf
        // encodes the full window.
        EXPECT_EQ(wordsOf(n, image), row.words) << row.name << '=' << row.typed;
    }
}

TEST(SettingNames, RefusedWithTheReasonAndNothingPut)
{
    // These limits differ from the settings page: "-1" for the zero cut-off is refused here, while
    // the page takes a negative share by its absolute value with a warning; 1e39 gets the page's
    // own not-a-number message.
    const struct
    {
        const char* name;
        const char* typed;
        const char* reason; // a part of it
    } rows[] = {
        {"sensor.unit", "12", "нет в списке"},
        {"sensor.unit", "#12", "нет в списке"},
        {"adc.gain", "3", "нет в списке"},
        {"sensor.ns", "100.1", "допустимо от 0 до 100 с"},
        {"sensor.ns", "семь", "«семь» не число"},
        {"sensor.nulcutoff", "1e39", "Данные отсечки в 0 не удается представить числом"},
        {"sensor.nulcutoff", "-1", "допустимо от 0 до 100 %"},
        {"sensor.lincutoff", "10.5", "допустимо от 0 до 10 %"},
        {"sensor.user_text", "семнадцать знаков", "не более 16 символов"},
        {"sensor.user_text", "Ω", "символ «Ω» нельзя записать в кодировке Windows-1251"},
        {"link.address", "0", "допустимо от 1 до 247"},
        {"link.address", "248", "допустимо от 1 до 247"},
        {"link.reply_delay", "256", "допустимо от 0 до 255 мс"},
        {"link.reply_delay", "2.5", "Вводимое время задержки не получается представить целым числом."},
        {"trim.diap_usr", "1.05", "Данные пользовательской подстройки выходят за допустимый диапазон"},
        {"trim.diap_usr", "nan", "Данные пользовательской подстройки не удается представить числом"},
        {"trim.shift_usr", "inf", "Данные пользовательского смещения не удается представить числом"},
        {"user.reg0", "0x10000", "допустимо от 0x0 до 0xFFFF"},
        {"metran.mprecis", "2.56", "допустимо от 0 до 2.55 %"},
        {"metran.mmat", "128", "допустимо от 0 до 127"},
        {"identity.model", "1", "только для чтения"},
        {"trim.shift", "0", "только для чтения"},
        {"measure.value", "0", "только для чтения"},
    };
    for (const auto& row : rows) {
        const SettingName& n = named(row.name);
        const std::string checked = CheckSettingText(n, row.typed).toStdString();
        EXPECT_NE(checked.find(row.reason), std::string::npos) << row.name << '=' << row.typed << ": " << checked;
        // rfind from position 0 checks that the text begins with the name and ": ".
        EXPECT_EQ(checked.rfind(std::string(row.name) + ": ", 0), 0u) << checked;
        DeviceImage image;
        // PutSetting must refuse with exactly the same text, and a writable name must leave every
        // word of its window at 0.
        EXPECT_EQ(PutSetting(n, row.typed, image).toStdString(), checked);
        if (n.writable()) {
            EXPECT_EQ(wordsOf(n, image), std::vector<uint16_t>(WindowOf(n).count, 0)) << row.name;
        }
    }
}

// The user zero is judged against the sensor range the device holds: at most
// 30 % of it, whatever unit the device shows.
TEST(SettingNames, UserZeroAgainstTheSensorRange)
{
    // -50 to 200 spans 250, and 30 % of that allows -75 to 75.
    DeviceImage image;
    image.params.diap_min = -50.0f;
    image.params.diap_max = 200.0f;
    image.params.unit = 1; // MPa on the device; the name is in kPa all the same
    const SettingName& zero = named("trim.shift_usr");
    EXPECT_EQ(PutSetting(zero, "75", image).toStdString(), "");
    EXPECT_EQ(image.params.SHIFT_USR, 75.0f);
    // 76 is refused and the 75 put before stays.
    const std::string refused = PutSetting(zero, "76", image).toStdString();
    EXPECT_NE(refused.find("Допустимо от -75 до 75 кПа"), std::string::npos) << refused;
    EXPECT_EQ(image.params.SHIFT_USR, 75.0f);
}

TEST(SettingNames, EveryNameFindsItsFieldAndIsListedOnce)
{
    std::set<std::string> seen;
    // Each listed name must be unique and cover at least one register; a writable one must belong
    // to a dump group, and a choice needs its list.
    for (const SettingName& n : SettingNames()) {
        EXPECT_TRUE(seen.insert(n.name).second) << n.name;
        EXPECT_GT(WindowOf(n).count, 0) << n.name;
        if (n.writable()) {
            EXPECT_NE(FindDumpGroup(n.section), nullptr) << n.name;
        }
        if (n.kind == SettingKind::Choice) {
            EXPECT_NE(n.choices, nullptr) << n.name;
        }
    }
}
