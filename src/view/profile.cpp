// SPDX-License-Identifier: MIT
#include "view/profile.h"

#include "device/register_fields.h"
#include "device/register_text.h"
#include "files/append_file.h"
#include "view/coefficient_files.h"
#include "view/numeric.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace kve {

namespace {

// How a value stands in the file.
enum class Form
{
    Integer, // decimal; read as decimal or 0x-hex, the low 16 bits held
    Fixed2,  // "%-5.2f", read as "%E"
    Fixed6,  // "%-13.6f", read as "%E"
    General, // shortest text of the float widened to double
    Hex,     // "%X", read as "%X"; no digit keeps the value held
    Text,
};

// Where a value is held.
struct RateSlot
{
    size_t index; // of the eight search rates
};
struct SpareSlot
{
    size_t index; // reg_0..reg_7
};
struct UserRegisterSlot
{
    size_t index; // reg_8..reg_15: USR_REG_HOLD
};
struct Discarded
{
};
using Target =
    std::variant<uint16_t DeviceParams::*, float DeviceParams::*, uint32_t DeviceParams::*,
                 std::array<uint16_t, 8> DeviceParams::*, std::array<uint16_t, 16> DeviceParams::*,
                 uint16_t ExchangeGroup::*, uint16_t ProfileValues::*, float ProfileValues::*, QString ProfileValues::*,
                 uint16_t SearchChoices::*, RateSlot, SpareSlot, UserRegisterSlot, Discarded>;

// One key of the profile: its section and name, the text a new file gets, the text an absent key
// reads as, and the value it fills. created and missing may differ, so "KONSTR_bound/max" is
// written as 250.0 into a new file but reads 10.0 from a file that lacks it.
struct Key
{
    const char* section;
    const char* key;
    Form form;
    const char* created; // the text of a new file; nullptr: a new file lacks the key
    const char* missing; // the text a missing key reads as
    Target target;
};

// A new file gets the value held at the moment it is made.
constexpr const char kHeld[] = "";

// A register mirror, found by the device's own name for it.
template <class T>
Target reg(const char* name)
{
    return MemberNamed<T, DeviceParams>(name);
}
Target link(const char* name)
{
    return MemberNamed<uint16_t, ExchangeGroup>(name);
}

using P = ProfileValues;
using S = SearchChoices;

// Every key, in the layout of a new file: sections in order, each key a new
// file holds in the order of the sections' tables. Keys only a load adds
// follow.
const std::vector<Key>& keys()
{
    // Built once on first use and never changed, so the pointers that key() keeps into it stay
    // valid. A new file gets its created keys in exactly this order.
    static const std::vector<Key> all = {
        {"TAB", "num", Form::Integer, "0", "0", Discarded{}},
        {"Definition", "txt0", Form::Text, "КВЕ 20 MB 0.0.19", "КВЕ 20 MB 0.0.19", Discarded{}},
        {"Definition", "txt1", Form::Text, "19200", "", Discarded{}},
        {"Definition", "txt2", Form::Text, "", "", Discarded{}},
        {"Definition", "txt3", Form::Text, "", "", Discarded{}},
        {"TX", "INTERVAL", Form::Integer, "10", "10", &P::txInterval},
        {"SET_0", "SET_0_N", Form::Integer, "32", "32", &P::zeroCount},
        {"SET_0", "SET_0_VAL", Form::General, "0.0", "0.0", &P::zeroTarget},
        {"SET_DIAP", "SET_DIAP_N", Form::Integer, "32", "32", &P::spanCount},
        {"SET_DIAP", "SET_DIAP_VAL", Form::General, "250.0", "250.0", &P::spanTarget},
        {"KONSTR_bound", "max", Form::Fixed2, "250.0", "10.0", reg<float>("konstr_max")},
        {"KONSTR_bound", "min", Form::Fixed2, "0.0", "0.0", reg<float>("konstr_min")},
        {"KONSTR", "konstr_line_index", Form::Integer, "0", "0", &P::designTypeIndex},
        {"KONSTR", "konstr_pres_index", Form::Integer, "0", "0", &P::designPressureIndex},
        {"KONSTR", "konstr_case_index", Form::Integer, "0", "0", &P::designCaseIndex},
        {"KONSTR", "konstr_unit_index", Form::Integer, "0", "0", &P::designUnitIndex},
        {"KONSTR", "konstr_txt", Form::Text, "КВЕ 20MB", "КВЕ 20MB", &DeviceParams::designText},
        {"USR", "usr_txt", Form::Text, "КВЕ 20MB", "КВЕ 20MB", &DeviceParams::userText},
        {"CH", "unit", Form::Integer, "2", "2", reg<uint16_t>("unit")},
        {"CH", "diap_max", Form::Fixed2, "250", "10", reg<float>("diap_max")},
        {"CH", "diap_min", Form::Fixed2, "0", "0", reg<float>("diap_min")},
        {"CH", "diap", Form::Fixed6, "1.0", "1.0", reg<float>("DIAP")},
        {"CH", "shift", Form::Fixed6, "0.0", "0", reg<float>("SHIFT")},
        {"CH", "T90", Form::Integer, "0", "0", reg<uint16_t>("NS")},
        {"X", "XNUL", Form::Integer, "0", "1", reg<uint16_t>("XNUL")},
        {"X", "XBND", Form::Integer, "0", "0", reg<uint16_t>("XBND")},
        {"X", "XSQR", Form::Integer, "0", "0", reg<uint16_t>("XSQR")},
        {"CUTOFF", "NULCUTOFF", Form::Integer, "0", "0", reg<uint16_t>("NULCUTOFF")},
        {"CUTOFF", "MAXCUTOFF", Form::Integer, "0", "0", reg<uint16_t>("MAXCUTOFF")},
        {"CUTOFF", "LINCUTOFF", Form::Integer, "0", "0", reg<uint16_t>("LINCUTOFF")},
        // A new file gets the overshoot limits held at that moment.
        {"OVLD", "MINOVLD", Form::Integer, kHeld, "0", reg<uint16_t>("MINOVLD")},
        {"OVLD", "MAXOVLD", Form::Integer, kHeld, "0", reg<uint16_t>("MAXOVLD")},
        {"ADC", "GAIN", Form::Integer, "6", "4", reg<uint16_t>("ADCGAIN")},
        {"ADC", "GAIN2", Form::Integer, "0", "0", reg<uint16_t>("ADCGAIN2")},
        {"ADC", "ADCCALIB", Form::Integer, "0", "2400", reg<uint16_t>("ADCCALIB")},
        {"ADC", "RATE", Form::Integer, "7", "5", reg<uint16_t>("ADCRATE")},
        {"ADC", "NS", Form::Integer, "0", "0", reg<uint16_t>("ADCNS")},
        {"ADC", "XADC", Form::Integer, "0", "3", reg<uint16_t>("XADC")},
        {"ADC", "ADCMAX", Form::Hex, "0XF00000", "0XF00000", reg<uint32_t>("ADCMAX")},
        {"ADC", "ADCMIN", Form::Hex, "0X0FFFFFF", "0X0FFFFF", reg<uint32_t>("ADCMIN")},
        {"Seach", "1200", Form::Integer, "0", "0", RateSlot{0}},
        {"Seach", "2400", Form::Integer, "0", "0", RateSlot{1}},
        {"Seach", "4800", Form::Integer, "0", "0", RateSlot{2}},
        {"Seach", "9600", Form::Integer, "1", "0", RateSlot{3}},
        {"Seach", "19200", Form::Integer, "1", "1", RateSlot{4}},
        {"Seach", "38400", Form::Integer, "0", "1", RateSlot{5}},
        {"Seach", "57600", Form::Integer, "0", "1", RateSlot{6}},
        {"Seach", "115200", Form::Integer, "0", "1", RateSlot{7}},
        {"Seach", "beg", Form::Integer, "1", "1", &S::firstAddress},
        {"Seach", "end", Form::Integer, "3", "5", &S::lastAddress},
        {"Seach", "parity_non", Form::Integer, "1", "0", &S::parityNone},
        {"Seach", "parity_odd", Form::Integer, "1", "0", &S::parityOdd},
        {"Seach", "parity_ev", Form::Integer, "1", "1", &S::parityEven},
        {"NEW_DAT", "NUM_HI", Form::Integer, "0", "0", link("fack_num_new_hi")},
        {"NEW_DAT", "NUM_LO", Form::Integer, "0", "0", link("fack_num_new_lo")},
        {"NEW_DAT", "MODEL", Form::Integer, "10", "0", link("model_new")},
        {"NEW_DAT", "SOFT_NEW", Form::Integer, "0", "0", link("soft_new")},
        {"NEW_DAT", "HARD_NEW", Form::Integer, "0", "0", link("hard_new")},
        {"NEW_DAT", "YEAR_NEW", Form::Integer, "11", "11", link("year_new")},
        {"NEW_DAT", "MONTH_NEW", Form::Integer, "6", "6", link("month_new")},
        {"NEW_DAT", "DAY_NEW", Form::Integer, "15", "1", link("day_new")},
        // Not in a new file: the load adds them.
        {"TAB", "ActivePageIndex", Form::Integer, nullptr, "0", &P::activePageIndex},
        {"CH", "diap_usr", Form::Fixed6, nullptr, "1.0", reg<float>("DIAP_USR")},
        {"CH", "shift_scale", Form::Fixed6, nullptr, "0", reg<float>("SHIFT_SCALE")},
        {"CH", "shift_usr", Form::Fixed6, nullptr, "0", reg<float>("SHIFT_USR")},
        {"X", "XHCHK", Form::Integer, nullptr, "1", reg<uint16_t>("XHCHK")},
        {"X", "XFSET", Form::Integer, nullptr, "1", reg<uint16_t>("XFSET")},
        {"X", "XEPWR", Form::Integer, nullptr, "1", reg<uint16_t>("XEPWR")},
        {"ADC", "write_file", Form::Integer, nullptr, "1", &P::adcLog},
        {"ADC", "adc_name", Form::Text, nullptr, "adc.txt", &P::adcLogName},
        {"NEW_DAT", "LONG_NUM", Form::Integer, nullptr, "1", &P::longSerial},
        {"NEW_COMM", "NET_NUM", Form::Integer, nullptr, "1", link("Net_num_new")},
        {"NEW_COMM", "NET_SPD", Form::Integer, nullptr, "7", link("ser_spd_new")},
        {"NEW_COMM", "NET_PAR", Form::Integer, nullptr, "0", link("ser_parity_new")},
        {"NEW_COMM", "NET_DELY", Form::Integer, nullptr, "0", link("DELY")},
        {"NEW_COMM", "NET_FLTYPE", Form::Integer, nullptr, "0", reg<uint16_t>("fltype")},
        {"IND", "point", Form::Integer, nullptr, "3", reg<uint16_t>("point")},
        {"MTR", "msenstype", Form::Integer, nullptr, "0", reg<uint16_t>("msenstype")},
        {"MTR", "mox", Form::Integer, nullptr, "0", reg<uint16_t>("mox")},
        {"MTR", "mcl", Form::Integer, nullptr, "0", reg<uint16_t>("mcl")},
        {"MTR", "mdest", Form::Integer, nullptr, "0", reg<uint16_t>("mdest")},
        {"MTR", "mprecis", Form::Integer, nullptr, "10", reg<uint16_t>("mprecis")},
        {"MTR", "mmat", Form::Integer, nullptr, "0", reg<uint16_t>("mmat")},
        {"MTR", "mdat", Form::Text, nullptr, "Варнек 100МП4", &DeviceParams::mdat},
        {"IZM", "izm_file_name", Form::Text, nullptr, "izm.txt", &P::measurementLogName},
        {"IZM", "all_izm_file_name", Form::Text, nullptr, "all_izm.txt", &P::processingLogName},
        {"IZM", "write_file", Form::Integer, nullptr, "1", &P::measurementLog},
        {"IZM", "write_all_izm_file", Form::Integer, nullptr, "1", &P::processingLog},
    };
    return all;
}

// The sixteen words of "USR_REG_HOLD": reg_0..reg_7 spare, reg_8..reg_15 the
// user registers.
const std::vector<Key>& userRegisterKeys()
{
    static const std::vector<Key> all = [] {
        static const char* const kNames[] = {"reg_0",  "reg_1",  "reg_2",  "reg_3", "reg_4",  "reg_5",
                                             "reg_6",  "reg_7",  "reg_8",  "reg_9", "reg_10", "reg_11",
                                             "reg_12", "reg_13", "reg_14", "reg_15"};
        std::vector<Key> k;
        // reg_0 to reg_7 fill the spare words, and reg_8 to reg_15 fill the user registers from
        // index 0, so reg_11 is USR_REG_HOLD[3]. None of them is in a new file, and none can be
        // reached through key(), which looks only at keys().
        for (size_t i = 0; i < 16; ++i)
            k.push_back({"USR_REG_HOLD", kNames[i], Form::Integer, nullptr, "0",
                         i < 8 ? Target(SpareSlot{i}) : Target(UserRegisterSlot{i - 8})});
        return k;
    }();
    return all;
}

const Key& key(const char* section, const char* name)
{
    // Keys are looked up as "section/name". at() throws std::out_of_range for a pair that keys()
    // lacks, so a misspelt name in the lists below fails at its first use instead of writing a
    // stray key.
    static const std::map<std::string, const Key*> byName = [] {
        std::map<std::string, const Key*> map;
        for (const Key& k : keys())
            map[std::string(k.section) + '/' + k.key] = &k;
        return map;
    }();
    return *byName.at(std::string(section) + '/' + name);
}

// The values a load or save works on.
struct Values
{
    DeviceParams& params;
    ProfileValues& profile;
};

// The held value of a key as the file holds it.
QString textOf(const Key& k, const DeviceParams& params, const ProfileValues& profile)
{
    // Fixed2 and Fixed6 floats keep the padding of their formats: a diap of 1.0 is written as
    // "1.000000" plus five blanks, to width 13. Every other float uses the shortest text of up to
    // 15 digits.
    const auto number = [&](double value) {
        switch (k.form) {
        case Form::Fixed2:
            return QString::fromStdString(FormatFixed2(value));
        case Form::Fixed6:
            return QString::fromStdString(FormatFixed6(value));
        default:
            return QString::fromStdString(FormatGeneral(float(value)));
        }
    };
    // Each target kind has its own text. 16-bit values are decimal. 32-bit values are "%X" with no
    // "0x", so ADCMAX 0xF00000 becomes "F00000", which ParseHex32 reads back. Register arrays are
    // decoded and trimmed. Link values come from exchangeToWrite, not exchange. A Discarded key
    // gives an empty text.
    return std::visit(
        [&](auto target) -> QString {
            using T = decltype(target);
            if constexpr (std::is_same_v<T, uint16_t DeviceParams::*>)
                return QString::number(params.*target);
            else if constexpr (std::is_same_v<T, float DeviceParams::*>)
                return number(params.*target);
            else if constexpr (std::is_same_v<T, uint32_t DeviceParams::*>)
                return QString::fromStdString(FormatHex(params.*target));
            else if constexpr ((std::is_same_v<T, std::array<uint16_t, 8> DeviceParams::*>)
                               || (std::is_same_v<T, std::array<uint16_t, 16> DeviceParams::*>))
                return DecodeRegisterText(params.*target).trimmed();
            else if constexpr (std::is_same_v<T, uint16_t ExchangeGroup::*>)
                return QString::number(params.exchangeToWrite.*target);
            else if constexpr (std::is_same_v<T, uint16_t ProfileValues::*>)
                return QString::number(profile.*target);
            else if constexpr (std::is_same_v<T, float ProfileValues::*>)
                return number(profile.*target);
            else if constexpr (std::is_same_v<T, QString ProfileValues::*>)
                return profile.*target;
            else if constexpr (std::is_same_v<T, uint16_t SearchChoices::*>)
                return QString::number(profile.search.*target);
            else if constexpr (std::is_same_v<T, RateSlot>)
                return QString::number(profile.search.rates[target.index]);
            else if constexpr (std::is_same_v<T, SpareSlot>)
                return QString::number(profile.spareUserWords[target.index]);
            else if constexpr (std::is_same_v<T, UserRegisterSlot>)
                return QString::number(params.USR_REG_HOLD[target.index]);
            else
                return QString();
        },
        k.target);
}

// Reads a key into its value, as its form reads.
void take(const Key& k, const SettingsFile& file, DeviceParams& params, ProfileValues& profile)
{
    // Section and key names are taken as Latin-1, the missing text as UTF-8, since several missing
    // texts hold Cyrillic.
    const QString section = QString::fromLatin1(k.section);
    const QString name = QString::fromLatin1(k.key);
    const QString missing = QString::fromUtf8(k.missing);
    // A value read as 70000 keeps 4464, its low 16 bits. An absent key reads as its missing text
    // taken as an integer.
    const auto integer = [&] {
        // Only the low 16 bits are held: -1 is 65535.
        return uint16_t(file.readInteger(section, name, missing.toInt()));
    };
    // Floats use the lenient ParseFloat, so a text with no number gives 0.0 and "250 kPa" gives
    // 250.
    const auto real = [&] { return ParseFloat(file.readString(section, name, missing).toStdString()).value; };
    // The target's type alone chooses how a value is read. k.form is not consulted here; in textOf
    // it only picks the format of a float.
    std::visit(
        [&](auto target) {
            using T = decltype(target);
            if constexpr (std::is_same_v<T, uint16_t DeviceParams::*>) {
                params.*target = integer();
            } else if constexpr (std::is_same_v<T, float DeviceParams::*>) {
                params.*target = real();
            } else if constexpr (std::is_same_v<T, uint32_t DeviceParams::*>) {
                uint32_t value = params.*target;
                if (ParseHex32(file.readString(section, name, missing).toStdString(), value))
                    params.*target = value;
            } else if constexpr ((std::is_same_v<T, std::array<uint16_t, 8> DeviceParams::*>)
                                 || (std::is_same_v<T, std::array<uint16_t, 16> DeviceParams::*>)) {
                EncodeRegisterText(file.readString(section, name, missing), params.*target);
            } else if constexpr (std::is_same_v<T, uint16_t ExchangeGroup::*>) {
                // NEW_DAT and NEW_COMM link keys fill exchangeToWrite, the link values to be
                // written, and never exchange.
                params.exchangeToWrite.*target = integer();
            } else if constexpr (std::is_same_v<T, uint16_t ProfileValues::*>) {
                profile.*target = integer();
            } else if constexpr (std::is_same_v<T, float ProfileValues::*>) {
                profile.*target = real();
            } else if constexpr (std::is_same_v<T, QString ProfileValues::*>) {
                profile.*target = file.readString(section, name, missing);
            } else if constexpr (std::is_same_v<T, uint16_t SearchChoices::*>) {
                profile.search.*target = integer();
            } else if constexpr (std::is_same_v<T, RateSlot>) {
                profile.search.rates[target.index] = integer();
            } else if constexpr (std::is_same_v<T, SpareSlot>) {
                profile.spareUserWords[target.index] = integer();
            } else if constexpr (std::is_same_v<T, UserRegisterSlot>) {
                params.USR_REG_HOLD[target.index] = integer();
            }
        },
        k.target);
}

void put(const Key& k, SettingsFile& file, const QString& text)
{
    file.writeString(QString::fromLatin1(k.section), QString::fromLatin1(k.key), text);
}

void put(const Key& k, SettingsFile& file, const DeviceParams& params, const ProfileValues& profile)
{
    put(k, file, textOf(k, params, profile));
}

// Read, then written back at once, key after key: a key the file lacks lands
// where the file has always had it.
void readBack(SettingsFile& file, DeviceParams& params, ProfileValues& profile,
              std::initializer_list<std::pair<const char*, const char*>> names)
{
    // Reading and then writing back normalises the file. An absent key is written with its missing
    // value, and a float text such as "2.5x" under a Fixed6 key comes back as "2.500000" plus five
    // blanks.
    for (const auto& [section, name] : names) {
        const Key& k = key(section, name);
        take(k, file, params, profile);
        put(k, file, params, profile);
    }
}

void write(SettingsFile& file, const DeviceParams& params, const ProfileValues& profile,
           std::initializer_list<std::pair<const char*, const char*>> names)
{
    // Writes only the values held; nothing is read from the file.
    for (const auto& [section, name] : names)
        put(key(section, name), file, params, profile);
}

// ---- Design lists -------------------------------------------------------------

struct DesignList
{
    const char* entryKey;
    const char* lastIndexKey;
    QStringList DesignLists::*list;
    QStringList created;
    QString missing;
};

// Catalogue codes of three or four digits, each followed by one blank as the
// file has always kept them.
QStringList createdDesignTypes()
{
    // 14 codes from 110 to 240 and 120 codes from 1020 to 2210, 134 entries in all, so a new
    // list's last index is 133.
    QStringList types;
    for (int code = 110; code <= 240; code += 10)
        types << QStringLiteral("%1 ").arg(code);
    for (int code = 1020; code <= 2210; code += 10)
        types << QStringLiteral("%1 ").arg(code);
    return types;
}

const std::vector<DesignList>& designLists()
{
    // Each list's entries are keyed by entryKey plus the index (konstr_type0, konstr_type1, and so
    // on), and lastIndexKey holds the highest index. missing is what an absent entry reads as.
    static const std::vector<DesignList> lists = {
        {"konstr_type", "type_line_val", &DesignLists::types, createdDesignTypes(), QStringLiteral("1      ")},
        {"konstr_pres",
         "pres_line_val",
         &DesignLists::pressures,
         {"0.1", "0.16", "0.25", "0.4", "0.63", "1",   "1.6", "2.5", "4",   "6.3", "10",  "12.5", "16",  "20",
          "25",  "40",   "50",   "60",  "63",   "100", "160", "250", "300", "400", "500", "630",  "900", "6000"},
         QStringLiteral("   ")},
        {"konstr_case",
         "case_line_val",
         &DesignLists::cases,
         {QStringLiteral("ВН-10"), QStringLiteral("ОП-20")},
         QStringLiteral("ВН-10 ")},
        {"konstr_unit",
         "unit_line_val",
         &DesignLists::units,
         {QStringLiteral("кПа"), QStringLiteral("МПа")},
         QStringLiteral("кПа ")},
    };
    return lists;
}

// A list holds at most 256 entries.
constexpr int kLastDesignIndex = 255;

FileResult loadDesignLists(DesignLists& design)
{
    // The design lists live in a file of their own, in one "KONSTR" section, and are committed
    // apart from the profile.
    SettingsFile file(kDesignListsFile);
    const QString section = QStringLiteral("KONSTR");
    SettingsBatch batch(file);
    // Only a file that is not yet there gets the built-in lists, each with its last index, for
    // example 27 for the 28 pressures.
    if (!file.exists()) {
        for (const DesignList& list : designLists()) {
            for (qsizetype i = 0; i < list.created.size(); ++i)
                file.writeString(section, QString::fromLatin1(list.entryKey) + QString::number(i), list.created[i]);
            file.writeInteger(section, QString::fromLatin1(list.lastIndexKey), int32_t(list.created.size() - 1));
        }
    }
    for (const DesignList& list : designLists()) {
        const QString lastKey = QString::fromLatin1(list.lastIndexKey);
        // A last index outside 0..255 is clamped and written back: 300 becomes 255, so 256 entries
        // are read, and a negative value reads one entry. Each entry is read with the list's
        // missing text and written back, so gaps are filled in the file.
        const int last = std::clamp(file.readInteger(section, lastKey, 0), 0, kLastDesignIndex);
        file.writeInteger(section, lastKey, last);
        QStringList entries;
        for (int i = 0; i <= last; ++i) {
            const QString entryKey = QString::fromLatin1(list.entryKey) + QString::number(i);
            entries << file.readString(section, entryKey, list.missing);
            file.writeString(section, entryKey, entries.back());
        }
        // The whole list replaces what design held; nothing is merged.
        design.*list.list = entries;
    }
    return batch.commit();
}

FileResult first(const FileResult& a, const FileResult& b)
{
    // A result that tests true passes on to b, so the first result that tests false is kept; when
    // a failed, b is dropped.
    return a ? b : a;
}

} // namespace

QString PageKeyName(const PageProfileKey& key)
{
    // The same "section/name" form that key() uses, here keying pageKeys in ProfileValues.
    return QString::fromLatin1(key.section) + QLatin1Char('/') + QString::fromLatin1(key.key);
}

// Loads the profile into params, values and design, writing back each key it reads so that a key
// the file lacks gets created, then loads the design lists and the polynomial file.
FileResult LoadProfile(const QString& path, DeviceParams& params, ProfileValues& values, DesignLists& design,
                       const ProfileWindow& window, std::span<const PageProfileKey> pageKeys)
{
    SettingsFile file(path);
    FileResult written;
    {
        // The batch covers only this profile file. It is committed at the end of the block, before
        // the design lists and the polynomial file are loaded, each as its own file.
        SettingsBatch batch(file);
        if (!file.exists()) {
            // kHeld is matched by address, not by its text, so only keys that name kHeld itself
            // write the value held at this moment. The others write their created text, and keys
            // without one are left for the steps below.
            for (const Key& k : keys())
                if (k.created)
                    put(k, file, k.created == kHeld ? textOf(k, params, values) : QString::fromUtf8(k.created));
        }
        // All eight channel values are read before any is written back, and then they are written
        // in their own order; an absent key gets its missing value written.
        for (const char* name :
             {"unit", "diap_max", "diap_min", "diap", "diap_usr", "shift", "shift_scale", "shift_usr"})
            take(key("CH", name), file, params, values);
        write(file, params, values,
              {{"CH", "unit"},
               {"CH", "diap_max"},
               {"CH", "diap_min"},
               {"CH", "diap"},
               {"CH", "diap_usr"},
               {"CH", "shift"},
               {"CH", "shift_usr"},
               {"CH", "shift_scale"}});

        // The device's link values as read: what no device can answer at
        // becomes something one can.
        ExchangeGroup& read = params.exchange;
        // These steps change params.exchange, not anything from the file. An address outside
        // 1..247, such as 0 or 250, becomes 2, and a parity code at or beyond kParityCodes becomes
        // kParityNone.
        read.ser_spd_new = speedCodeOr19200(read.ser_spd_new);
        if (read.Net_num_new < 1 || read.Net_num_new > 247)
            read.Net_num_new = 2;
        if (read.ser_parity_new >= kParityCodes)
            read.ser_parity_new = kParityNone;

        // The sixteen USR_REG_HOLD words are only read, not written back, so a file without them
        // stays without them until a save.
        for (const Key& k : userRegisterKeys())
            take(k, file, params, values);

        const Key& active = key("TAB", "ActivePageIndex");
        take(active, file, params, values);
        // selectPage, when set, may turn the index into another one. The page actually shown goes
        // to the file, while activePageIndex keeps the value read.
        const int shown = window.selectPage ? window.selectPage(values.activePageIndex) : values.activePageIndex;
        put(active, file, QString::number(shown));

        // A log name is a file in the working folder, never a path: a
        // profile from elsewhere must not make the logs land in other files.
        const auto logName = [&](const char* section, const char* name) {
            const Key& k = key(section, name);
            take(k, file, params, values);
            // std::get picks the QString target and would throw for any other kind, so logName
            // serves only the three log-name keys.
            QString& held = values.*std::get<QString ProfileValues::*>(k.target);
            // A name that IsPlainFileName refuses is replaced by the key's missing text, with a
            // notice naming the profile file when window.notice is set. The name that stands is
            // written back.
            if (!IsPlainFileName(held)) {
                const QString fallback = QString::fromUtf8(k.missing);
                if (window.notice)
                    window.notice(
                        RefusedLogNameMessage(held, QString::fromLatin1(name), QFileInfo(path).fileName(), fallback));
                held = fallback;
            }
            put(k, file, params, values);
        };
        logName("IZM", "izm_file_name");
        logName("IZM", "all_izm_file_name");
        readBack(file, params, values, {{"IZM", "write_file"}, {"IZM", "write_all_izm_file"}, {"ADC", "write_file"}});
        logName("ADC", "adc_name");
        // The four "Definition" texts carry nothing.
        readBack(file, params, values,
                 {{"TX", "INTERVAL"},
                  {"KONSTR_bound", "min"},
                  {"KONSTR_bound", "max"},
                  {"KONSTR", "konstr_line_index"},
                  {"KONSTR", "konstr_pres_index"},
                  {"KONSTR", "konstr_case_index"},
                  {"KONSTR", "konstr_unit_index"},
                  {"KONSTR", "konstr_txt"},
                  {"USR", "usr_txt"}});
        // The eight rate keys fill rates 0 to 7 in the order 1200 to 115200, the order that
        // SearchSettingsFromChoices maps onto bauds.
        readBack(file, params, values,
                 {{"Seach", "1200"},
                  {"Seach", "2400"},
                  {"Seach", "4800"},
                  {"Seach", "9600"},
                  {"Seach", "19200"},
                  {"Seach", "38400"},
                  {"Seach", "57600"},
                  {"Seach", "115200"},
                  {"Seach", "beg"},
                  {"Seach", "end"},
                  {"Seach", "parity_non"},
                  {"Seach", "parity_odd"},
                  {"Seach", "parity_ev"}});
        // ADCMAX and ADCMIN go through ParseHex32 and are written back as "%X", so a file's
        // "0XF00000" is rewritten as "F00000".
        readBack(file, params, values,
                 {{"X", "XHCHK"},
                  {"X", "XNUL"},
                  {"X", "XBND"},
                  {"X", "XSQR"},
                  {"X", "XFSET"},
                  {"X", "XEPWR"},
                  {"CUTOFF", "NULCUTOFF"},
                  {"CUTOFF", "MAXCUTOFF"},
                  {"CUTOFF", "LINCUTOFF"},
                  {"OVLD", "MINOVLD"},
                  {"OVLD", "MAXOVLD"},
                  {"ADC", "GAIN"},
                  {"ADC", "GAIN2"},
                  {"ADC", "RATE"},
                  {"ADC", "NS"},
                  {"ADC", "XADC"},
                  {"ADC", "ADCCALIB"},
                  {"ADC", "ADCMAX"},
                  {"ADC", "ADCMIN"}});
        readBack(file, params, values,
                 {{"SET_0", "SET_0_N"},
                  {"SET_DIAP", "SET_DIAP_N"},
                  {"SET_0", "SET_0_VAL"},
                  {"SET_DIAP", "SET_DIAP_VAL"},
                  {"CH", "T90"}});
        // NEW_COMM and NEW_DAT fill the link values to be written; NET_FLTYPE alone goes to the
        // register fltype.
        readBack(file, params, values,
                 {{"NEW_COMM", "NET_NUM"},
                  {"NEW_COMM", "NET_SPD"},
                  {"NEW_COMM", "NET_PAR"},
                  {"NEW_COMM", "NET_DELY"},
                  {"NEW_COMM", "NET_FLTYPE"},
                  {"NEW_DAT", "LONG_NUM"},
                  {"NEW_DAT", "NUM_HI"},
                  {"NEW_DAT", "NUM_LO"},
                  {"NEW_DAT", "MODEL"},
                  {"NEW_DAT", "SOFT_NEW"},
                  {"NEW_DAT", "HARD_NEW"},
                  {"NEW_DAT", "YEAR_NEW"},
                  {"NEW_DAT", "MONTH_NEW"},
                  {"NEW_DAT", "DAY_NEW"}});

        // A code beyond what its list offers becomes 0.
        const auto checked = [&](const char* section, const char* name, uint16_t DeviceParams::*member,
                                 uint16_t highest) {
            // member has to name the field that the key's target fills, since the check reads
            // member while put writes the target. A mcl of 7, above 4, is stored as 0 and written
            // back as 0.
            take(key(section, name), file, params, values);
            if (params.*member > highest)
                params.*member = 0;
            put(key(section, name), file, params, values);
        };
        checked("IND", "point", &DeviceParams::displayDigits, 3);
        readBack(file, params, values, {{"MTR", "msenstype"}});
        checked("MTR", "mox", &DeviceParams::mox, 1);
        checked("MTR", "mcl", &DeviceParams::mcl, 4);
        checked("MTR", "mdest", &DeviceParams::mdest, 3);
        readBack(file, params, values, {{"MTR", "mprecis"}});
        checked("MTR", "mmat", &DeviceParams::mmat, 127);
        readBack(file, params, values, {{"MTR", "mdat"}});

        // Kept apart from the keys every profile has, and read only: a
        // profile from elsewhere loads unchanged.
        values.fastSearch = file.readInteger(QStringLiteral("KVECONF"), QStringLiteral("fast_search"), 0) != 0;
        // An absent page key takes its missing text into pageKeys, keyed by PageKeyName.
        for (const PageProfileKey& k : pageKeys)
            values.pageKeys[PageKeyName(k)] = file.readString(QString::fromLatin1(k.section),
                                                              QString::fromLatin1(k.key), QString::fromUtf8(k.missing));
        written = batch.commit();
    }
    // The design lists and the polynomial file load even when the profile's commit failed, and the
    // first failing result of the three is returned.
    written = first(written, loadDesignLists(design));
    return first(written, LoadPolynomialFile(kProfilePolynomialFile, params.polynomials).written);
}

// Writes every key from the held values, using the given activePage and visibleTab in place of
// activePageIndex, then the polynomial file. An existing file first has its owner write bit added,
// with its other permissions kept.
FileResult SaveProfile(const QString& path, const DeviceParams& params, const ProfileValues& values, int activePage,
                       int visibleTab, std::span<const PageProfileKey> pageKeys)
{
    // A read-only mark does not stop the save.
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    SettingsFile file(path);
    FileResult written;
    {
        SettingsBatch batch(file);
        write(file, params, values, {{"IZM", "write_file"}, {"ADC", "write_file"}, {"IZM", "write_all_izm_file"}});
        // TAB/num holds visibleTab, not a value from values, and ActivePageIndex holds the page
        // passed in.
        put(key("TAB", "num"), file, QString::number(visibleTab));
        put(key("TAB", "ActivePageIndex"), file, QString::number(activePage));
        write(file, params, values, {{"IZM", "izm_file_name"}, {"IZM", "all_izm_file_name"}, {"ADC", "adc_name"}});
        // A save empties the four Definition texts, while a new file gets their created texts.
        for (const char* name : {"txt0", "txt1", "txt2", "txt3"})
            put(key("Definition", name), file, QString());
        write(file, params, values,
              {{"TX", "INTERVAL"},
               {"Seach", "1200"},
               {"Seach", "2400"},
               {"Seach", "4800"},
               {"Seach", "9600"},
               {"Seach", "19200"},
               {"Seach", "38400"},
               {"Seach", "57600"},
               {"Seach", "115200"},
               {"Seach", "beg"},
               {"Seach", "end"},
               {"Seach", "parity_non"},
               {"Seach", "parity_odd"},
               {"Seach", "parity_ev"},
               {"CH", "unit"},
               {"CH", "T90"},
               {"CH", "diap_max"},
               {"CH", "diap_min"},
               {"CH", "diap"},
               {"CH", "shift"},
               {"CH", "diap_usr"},
               {"CH", "shift_usr"},
               {"CH", "shift_scale"},
               {"KONSTR_bound", "min"},
               {"KONSTR_bound", "max"},
               {"KONSTR", "konstr_line_index"},
               {"KONSTR", "konstr_pres_index"},
               {"KONSTR", "konstr_unit_index"},
               {"KONSTR", "konstr_case_index"},
               {"KONSTR", "konstr_txt"},
               {"USR", "usr_txt"},
               {"X", "XHCHK"},
               {"X", "XNUL"},
               {"X", "XBND"},
               {"X", "XSQR"},
               {"X", "XFSET"},
               {"X", "XEPWR"},
               {"CUTOFF", "NULCUTOFF"},
               {"CUTOFF", "MAXCUTOFF"},
               {"CUTOFF", "LINCUTOFF"},
               {"OVLD", "MINOVLD"},
               {"OVLD", "MAXOVLD"},
               {"ADC", "GAIN"},
               {"ADC", "GAIN2"},
               {"ADC", "RATE"},
               {"ADC", "NS"},
               {"ADC", "XADC"},
               {"ADC", "ADCCALIB"},
               {"ADC", "ADCMAX"},
               {"ADC", "ADCMIN"},
               {"SET_0", "SET_0_VAL"},
               {"SET_DIAP", "SET_DIAP_VAL"},
               {"NEW_COMM", "NET_NUM"},
               {"NEW_COMM", "NET_SPD"},
               {"NEW_COMM", "NET_PAR"},
               {"NEW_COMM", "NET_DELY"},
               {"NEW_COMM", "NET_FLTYPE"},
               {"NEW_DAT", "LONG_NUM"},
               {"NEW_DAT", "NUM_HI"},
               {"NEW_DAT", "NUM_LO"},
               {"NEW_DAT", "MODEL"},
               {"NEW_DAT", "SOFT_NEW"},
               {"NEW_DAT", "HARD_NEW"},
               {"NEW_DAT", "YEAR_NEW"},
               {"NEW_DAT", "MONTH_NEW"},
               {"NEW_DAT", "DAY_NEW"},
               {"IND", "point"},
               {"MTR", "msenstype"},
               {"MTR", "mox"},
               {"MTR", "mcl"},
               {"MTR", "mdest"},
               {"MTR", "mprecis"},
               {"MTR", "mmat"},
               {"MTR", "mdat"}});
        // All sixteen USR_REG_HOLD words are written, though a load only reads them.
        for (const Key& k : userRegisterKeys())
            put(k, file, params, values);
        file.writeInteger(QStringLiteral("KVECONF"), QStringLiteral("fast_search"), values.fastSearch ? 1 : 0);
        // A page key with nothing held in values is written with its missing text, so a save
        // always leaves every page key in the file.
        for (const PageProfileKey& k : pageKeys) {
            const auto held = values.pageKeys.find(PageKeyName(k));
            file.writeString(QString::fromLatin1(k.section), QString::fromLatin1(k.key),
                             held != values.pageKeys.end() ? held->second : QString::fromUtf8(k.missing));
        }
        written = batch.commit();
    }
    // The polynomial file is saved even when the profile's commit failed, and the first failure is
    // returned.
    return first(written, SavePolynomialFile(kProfilePolynomialFile, params.polynomials));
}

SearchSettings SearchSettingsFromChoices(const SearchChoices& choices)
{
    SearchSettings settings;
    // Any nonzero choice counts as chosen; rates[i] is the i-th "Seach" rate key, from 1200 up.
    for (size_t i = 0; i < settings.bauds.size(); ++i)
        settings.bauds[i] = choices.rates[i] != 0;
    settings.parities = {choices.parityNone != 0, choices.parityOdd != 0, choices.parityEven != 0};
    settings.first = choices.firstAddress;
    settings.last = choices.lastAddress;
    return settings;
}

SearchChoices SearchChoicesFromSettings(const SearchSettings& settings)
{
    SearchChoices choices;
    for (size_t i = 0; i < choices.rates.size(); ++i)
        choices.rates[i] = settings.bauds[i] ? 1 : 0;
    choices.parityNone = settings.parities[0] ? 1 : 0;
    choices.parityOdd = settings.parities[1] ? 1 : 0;
    choices.parityEven = settings.parities[2] ? 1 : 0;
    choices.firstAddress = settings.first;
    choices.lastAddress = settings.last;
    return choices;
}

// A name that already exists is kept as it is, so an existing "notes" gets no extension. Otherwise
// ".prf" is added unless the name already ends in it in any case, so "B.PRF" stays.
QString ProfileSaveName(const QString& chosen)
{
    // A typed "a.prf" stays "a.prf", never "a.prf.prf".
    if (QFileInfo::exists(chosen) || chosen.endsWith(QStringLiteral(".prf"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".prf");
}

} // namespace kve
