// SPDX-License-Identifier: MIT
// The Metran-compatibility fields as shown and as read back into registers:
// accuracy, material code, list indexes and the 32-character text.
#include "view/metran_view.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace kve;

namespace {

MetranFields fields(const char* accuracy, const char* material = "1", const char* text = "")
{
    MetranFields f;
    f.sensorType = QStringLiteral("3");
    f.accuracy = QString::fromUtf8(accuracy);
    f.material = QString::fromUtf8(material);
    f.text = QString::fromUtf8(text);
    return f;
}

} // namespace

TEST(MetranView, AccuracyStoredInHundredths)
{
    struct Row
    {
        const char* text;
        uint16_t stored;
    };
    const Row rows[] = {
        {"0.29", 29},                                   // the float 0.29 is just below it, and rounds to it
        {"0.25", 25},    {"3", 255},     {"2.55", 255}, // 2.55f is 2.5499999...
        {"2.56", 255},   {"0", 0},       {" 1.5 % ", 150}, {"1,5", 150}, // a comma is the point
        {"0.254", 25},   {"0.256", 26},  {"abc", 0},       {"1.5x", 0},  // what the write refuses is no number here
        {"", 0},         {"-0.01", 255},                                 // a negative accuracy is the widest there is
        {"655.36", 255},                                                 // not wrapped to 0 by its low 16 bits
        {"1e30", 255},
    };
    std::setlocale(LC_ALL, "ru_RU.UTF-8");
    for (const Row& row : rows)
        EXPECT_EQ(MetranAccuracyFromText(QString::fromUtf8(row.text)), row.stored) << row.text;
    std::setlocale(LC_ALL, "C");
}

TEST(MetranView, MaterialAndSensorTypeFallBack)
{
    struct Row
    {
        const char* material;
        uint16_t mmat;
        const char* sensorType;
        uint16_t msenstype;
    };
    const Row rows[] = {
        {"5", 5, "12", 12},         {"127", 127, " 7 ", 7}, {"200", 127, "abc", 0},
        {"-1", 127, "-1", 0},       {"abc", 0, "", 0},      {"65536", 127, "65537", 0}, // not cut to the low 16 bits
        {"12x", 0, "1.5", 0},                                                           // an integer and nothing else
        {"+3", 3, "65535", 0xFFFF},
    };
    for (const Row& row : rows) {
        DeviceParams params;
        MetranFields f = fields("0.25", row.material);
        f.sensorType = QString::fromUtf8(row.sensorType);
        ParseMetranFields(f, params);
        EXPECT_EQ(params.mmat, row.mmat) << row.material;
        EXPECT_EQ(params.msenstype, row.msenstype) << row.sensorType;
    }
}

// Before the write the page is told what the gathering would otherwise do
// silently: a field that is not a value stops it, a limited value is named.
TEST(MetranView, CheckedBeforeTheWrite)
{
    struct Row
    {
        const char* what;
        const char* sensorType;
        const char* accuracy;
        const char* material;
        const char* error;
        QStringList warnings;
    };
    const QString accuracyLimited = QStringLiteral("Точность вне диапазона от 0 до 2.55 % будет записана как 2.55 %.");
    const QString materialLimited = QStringLiteral("Код материала вне диапазона от 0 до 127 будет записан как 127.");
    const Row rows[] = {
        {"all as typed", "12", "0,25", "5", nullptr, {}},
        {"percent sign after the accuracy", "12", "0.25 %", "5", nullptr, {}},
        {"sensor type beyond 16 bits",
         "70000",
         "0.25",
         "5",
         "Исполнение по типу сенсора не получается представить целым числом от 0 до 65535.",
         {}},
        {"sensor type with a letter",
         "12abc",
         "0.25",
         "5",
         "Исполнение по типу сенсора не получается представить целым числом от 0 до 65535.",
         {}},
        {"accuracy with a letter",
         "12",
         "2.5x",
         "5",
         "Точность не удается представить числом. Проверьте поле ввода.",
         {}},
        {"accuracy beyond a float",
         "12",
         "1e39",
         "5",
         "Точность не удается представить числом. Проверьте поле ввода.",
         {}},
        {"material not an integer", "12", "0.25", "12x", "Код материала не получается представить целым числом.", {}},
        {"accuracy above 2.55", "12", "3", "5", nullptr, {accuracyLimited}},
        {"negative accuracy", "12", "-0.01", "5", nullptr, {accuracyLimited}},
        {"material above 127 and negative", "12", "2.56", "-1", nullptr, {accuracyLimited, materialLimited}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MetranFields f = fields(row.accuracy, row.material);
        f.sensorType = QString::fromUtf8(row.sensorType);
        const Gathered<QStringList> checked = CheckMetranFields(f);
        EXPECT_EQ(checked.error, row.error ? QString::fromUtf8(row.error) : QString());
        EXPECT_EQ(checked.value, row.warnings);
    }
}

TEST(MetranView, TextTwoCharactersARegister)
{
    DeviceParams params;
    ParseMetranFields(fields("0.25", "1", "АБВ"), params);
    std::array<uint16_t, 16> abv{};
    abv.fill(0x2020);
    abv[0] = 0xC0C1;
    abv[1] = 0xC220;
    EXPECT_EQ(params.mdat, abv);

    // Longer than 32 characters: cut to them.
    ParseMetranFields(fields("0.25", "1", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), params);
    EXPECT_EQ(params.mdat[0], 0x3031);
    EXPECT_EQ(params.mdat[15], 0x5556);
}

TEST(MetranView, ListsAndTheirIndexes)
{
    DeviceParams params;
    MetranFields f = fields("0.25");
    f.oxygen = 1;
    f.climate = 4;
    f.destination = -1; // nothing selected
    ParseMetranFields(f, params);
    EXPECT_EQ(params.mox, 1);
    EXPECT_EQ(params.mcl, 4);
    EXPECT_EQ(params.mdest, 0xFFFF);

    // Beyond a list's last item: its first item.
    params.mox = 2;
    params.mcl = 7;
    params.mdest = 3;
    const MetranFields shown = ViewMetranParams(params);
    EXPECT_EQ(shown.oxygen, 0);
    EXPECT_EQ(shown.climate, 0);
    EXPECT_EQ(shown.destination, 3);
}

TEST(MetranView, ShownAndGatheredBackUnchanged)
{
    DeviceParams params;
    params.msenstype = 4660;
    params.mprecis = 29;
    params.mmat = 127;
    const char* text = "0123456789abcdefghijklmnopqrstuv"; // all 32 characters
    for (int i = 0; i < 16; ++i)
        params.mdat[size_t(i)] = uint16_t(uint8_t(text[2 * i]) << 8 | uint8_t(text[2 * i + 1]));
    std::setlocale(LC_ALL, "ru_RU.UTF-8");
    const MetranFields shown = ViewMetranParams(params);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(shown.sensorType, QStringLiteral("4660"));
    EXPECT_EQ(shown.accuracy, QStringLiteral("0.29"));
    EXPECT_EQ(shown.material, QStringLiteral("127"));
    EXPECT_EQ(shown.text, QString::fromLatin1(text));

    DeviceParams back;
    ParseMetranFields(shown, back);
    EXPECT_EQ(back.msenstype, params.msenstype);
    EXPECT_EQ(back.mprecis, params.mprecis);
    EXPECT_EQ(back.mmat, params.mmat);
    EXPECT_EQ(back.mdat, params.mdat);

    // A text that ends early: up to its first zero character.
    params.mdat.fill(0);
    params.mdat[0] = 0xC0C1;
    EXPECT_EQ(ViewMetranParams(params).text, QStringLiteral("АБ"));
    params.mprecis = 255;
    EXPECT_EQ(ViewMetranParams(params).accuracy, QStringLiteral("2.55"));
}

// Every accuracy the device can hold comes back as itself, however often it
// is shown and gathered again (as each start and close of the program does).
TEST(MetranView, AccuracySurvivesShowAndGather)
{
    for (int code = 0; code <= kMostAccurate; ++code) {
        DeviceParams params;
        params.mprecis = uint16_t(code);
        for (int cycle = 0; cycle < 10; ++cycle)
            ParseMetranFields(ViewMetranParams(params), params);
        EXPECT_EQ(params.mprecis, code) << ViewMetranParams(params).accuracy.toStdString();
    }
}
