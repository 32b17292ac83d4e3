// SPDX-License-Identifier: MIT
#pragma once

// kvectl's names for the values of the register groups: "sensor.unit",
// "trim.shift_usr", "link.address", … Each name stands for one field of the
// device's field tables (register_fields.h), so no address or layout is
// written here a second time. A name knows how its value reads (units by
// their text, floats as the device holds them, texts in Windows-1251), how a
// typed value is checked and put into the register image, and which group of
// the dump writes it; the names of identity data and measurements are
// read-only.

#include "device/device_context.h"
#include "device/register_fields.h"
#include "view/dump_groups.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kve {

enum class SettingKind : uint8_t
{
    Number, // an integer
    Float,  // a decimal number
    Text,   // characters of Windows-1251
    Choice, // one entry of a fixed list, by its text or its code
    Bits,   // a 16-bit word of flags, shown in hexadecimal
};

// "number", "float", "text", "choice", "bits".
const char* SettingKindName(SettingKind kind);

// How a name's registers become its value and back.
enum class SettingCodec : uint8_t
{
    Word,       // u16 in decimal
    Hex,        // u16 of flags or raw data, "0x%04X"
    Pair,       // u32 (or i32) in decimal
    Real,       // float, bit for bit
    Share,      // u16 share of the range, 65535 = 100 %, shown in percent
    Tenths,     // u16 in tenths (the damping in seconds)
    Hundredths, // u16 in hundredths, shown with two decimals (the Metran accuracy)
    Text,       // two Windows-1251 characters a register
    Accuracy,   // the accuracy class, first character in the low byte
    Choice,     // u16 code of a list entry
    Checked,    // a float the device's check may reject (measurement)
    ListWord,   // one u16 of a list of registers (index)
    Serial,     // the serial number, hi and lo words
    Date,       // day, month and year since 2000
    Relative,   // the measurement's share of its range, 65536 = 100 %
};

struct SettingName
{
    const char* name;
    SettingKind kind;
    SettingCodec codec;
    const char* unit; // "" when the value has none
    // Where the value sits: a field of one block of one record.
    const RegisterBlock<DeviceParams>* params;
    const RegisterBlock<ExchangeGroup>* exchange;
    const RegisterBlock<MeasurementRecord>* measurement;
    const char* field;
    // The dump group that writes the value; nullptr for a read-only name.
    const char* section;
    // Number, Bits, Pair, Share, Hundredths: the range; Text: the most characters.
    double min = 0;
    double max = 0;
    // ListWord: the element; Serial and Date: the registers they span.
    uint16_t index = 0;
    // Choice: the entries, the first standing for firstCode.
    QStringList (*choices)() = nullptr;
    uint16_t firstCode = 0;
    // What the window says when its field holds no number; "" for the
    // general message.
    const char* notNumber = "";

    bool writable() const { return section != nullptr; }
};

// Every name, grouped as kvectl names lists them.
std::span<const SettingName> SettingNames();
// The name; nullptr when there is none.
const SettingName* FindSettingName(std::string_view name);

// The range as kvectl names prints it: "0..11", "1..247", "16 characters",
// the entries of a choice; "" when the value takes anything its registers hold.
std::string SettingRangeText(const SettingName& name);

// A value read.
struct SettingValue
{
    SettingKind kind = SettingKind::Number;
    double number = 0; // Number, Float, Bits; a Choice's code
    QString text;      // Text; a Choice's entry ("" for a code beyond the list)
    QString unit;      // the name's unit, or the one the device reports (measure.value)
    bool valid = true; // false: the device's own check rejected the float
    std::string shown; // the value as text, without its unit
};

SettingValue ReadSetting(const SettingName& name, const DeviceImage& image);
// "2.5 кПа", "кПа", "0x0003", "<ошибка>" for a rejected float.
std::string SettingValueLine(const SettingValue& value);

// The registers a name's value spans.
struct RegisterWindow
{
    uint16_t first = 0;
    uint16_t count = 0;
};
RegisterWindow WindowOf(const SettingName& name);

// Reads what the names need, one transaction per register block (the
// window from the first to the last register wanted), into image; the
// measurement block through ReadMeasurement, whose byte order comes with
// it. Stops at the first failure and returns its status.
ExchangeStatus ReadSettings(DeviceContext& device, DeviceImage& image, std::span<const SettingName* const> names,
                            uint16_t& exception);

// Checks a typed value without the device: "" when it can be written (as far
// as the device's own values do not decide it), else the reason naming the
// name. A unit after the number ("10 мс") is taken as the name's own.
QString CheckSettingText(const SettingName& name, std::string_view text);

// Puts the typed value into image (which holds the device's groups as read),
// with the checks that need the device's values (the user zero against the
// sensor range). The reason when it cannot, and image is then unchanged.
QString PutSetting(const SettingName& name, std::string_view text, DeviceImage& image);

// The dump groups to read before writing the sections given (what their
// writes send besides the names, and what the checks need), in the dump's
// order; also the groups that read the written values back.
std::vector<std::string> SectionsToRead(const std::vector<std::string>& written);

// The message refusing the write of a section whose other values the device
// must never be given (a trim value that is not finite); "" when it may go.
QString SectionWriteRefusal(const std::string& section, const DeviceImage& image);

} // namespace kve
