// SPDX-License-Identifier: MIT
#pragma once

// What the exchange parameters page shows of the device's link parameters and
// identity data, and how its fields are read back: the values to write, or
// the message of the first field that is not a number.

#include "device/device_params.h"
#include "link/link_codes.h"
#include "view/gathered.h"
#include "view/numeric.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kve {

// A list selection that shows nothing.
inline constexpr int kNoSelection = -1;

// The page's controls for one refresh, from the values to write.
struct ExchangeView
{
    QString model;                // Edit87
    QString serialHigh;           // Edit90
    QString serialLow;            // Edit91
    QString serialWhole;          // Edit100: high x 65536 + low
    bool longSerial = false;      // Edit100 shown, Edit90 and Edit91 hidden; else the reverse
    int day = kNoSelection;       // ComboBox17: day - 1
    int month = kNoSelection;     // ComboBox18: month - 1
    int year = kNoSelection;      // ComboBox19: years since 2000
    QString date;                 // Panel53: day, 16 blanks, month, 18 blanks, year
    std::optional<int> baud;      // ComboBox14: speed code - 3; none leaves the list alone
    bool parityOn = false;        // CheckBox19
    bool parityEven = false;      // CheckBox20
    QString paritySummary;        // Label208
    std::optional<int> address;   // ComboBox15; none leaves the list alone
    int byteOrder = kNoSelection; // ComboBox16
    QString replyDelay;           // Edit86
    QString software;             // Edit88
    QString hardware;             // Edit89
};

ExchangeView ViewExchangePage(const DeviceParams& params, bool longSerial, uint16_t portNumber);

// Label208: "COM1, 19200 ,четный паритет " ("?" for an unknown speed code).
QString ParitySummary(uint16_t portNumber, uint16_t speedCode, uint16_t parityCode);
// The parity code of the two boxes: none unless "Паритет" is ticked, then
// even or odd by "Четный".
uint16_t ParityOfBoxes(bool parityOn, bool parityEven);

// What the page's fields hold.
struct ExchangeFields
{
    QString model;
    bool longSerial = false;
    QString serialHigh;
    QString serialLow;
    QString serialWhole;
    int day = kNoSelection;
    int month = kNoSelection;
    int year = kNoSelection;
    int baud = kNoSelection;
    bool parityOn = false;
    bool parityEven = false;
    int address = kNoSelection;
    QString replyDelay;
    int byteOrder = kNoSelection;
    QString hardware;
    QString software;
};

// The link values to write. A list without selection keeps the value held.
struct LinkParamsInput
{
    uint16_t speedCode = kBaudIndex19200;
    uint16_t parity = kParityNone;
    std::optional<uint16_t> address;
    uint16_t replyDelay = 0; // DELY, at most 255
    uint16_t fltype = 0;
    QStringList warnings; // a typed delay above 255 was limited
};

struct ExchangePageInput
{
    uint16_t model = 0;
    uint16_t serialHigh = 0;
    uint16_t serialLow = 0;
    std::optional<uint16_t> day;
    std::optional<uint16_t> month;
    std::optional<uint16_t> year;
    LinkParamsInput link;
    uint16_t hardware = 0;
    uint16_t software = 0;
};

inline QString SerialNotANumberText()
{
    return QCoreApplication::translate("kve::ExchangeView",
                                       "Вводимые данные заводского номера не получается представить целым числом.");
}
inline QString ModelNotANumberText()
{
    return QCoreApplication::translate("kve::ExchangeView", "Вводимые данные не получается представить целым числом.");
}
// Shown after ModelNotANumberText(), titled "Сообщение".
inline QString NothingWillBeWrittenText()
{
    return QCoreApplication::translate("kve::ExchangeView", "Запись данных не будет производиться.");
}

Gathered<LinkParamsInput> ParseLinkParamsFields(const ExchangeFields& fields);
Gathered<ExchangePageInput> ParseExchangePageFields(const ExchangeFields& fields);

// Into the values to write; DELY also into the link settings' mirror of it.
void TakeLinkParams(const LinkParamsInput& input, DeviceParams& params, uint16_t& replyDelay);
void TakeExchangePage(const ExchangePageInput& input, DeviceParams& params, uint16_t& replyDelay);

// Before the link parameters go to a device: the message when the address to
// write is one the device would stop answering at (0 is the broadcast, above
// 247 no master can reach it); empty when it is fine.
QString NewAddressError(uint16_t address);

// The serial number's fields after the long view has been switched on or off:
// the number is taken from the view that was shown and written into all three.
// Nothing when the view shown does not hold a number that fits (the page then
// says so and stays in that view).
struct SerialTexts
{
    QString high;
    QString low;
    QString whole;
};
std::optional<SerialTexts> SwitchSerialView(bool nowLong, const SerialTexts& shown);

// A byte gap as typed into its list: a decimal integer from 0 to 255 (what
// the link settings file keeps), else failed.
Parsed<uint16_t> ByteGapFromText(const QString& text);
inline QString DeviceGapNotANumberText()
{
    return QCoreApplication::translate("kve::ExchangeView",
                                       "Временной зазор между байтами в приборе задается целым числом от 0 до 255.");
}
inline QString ProgramGapNotANumberText()
{
    return QCoreApplication::translate("kve::ExchangeView",
                                       "Временной зазор между байтами в компьютере задается целым числом от 0 до 255.");
}

} // namespace kve
