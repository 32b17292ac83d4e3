#include "view/device_dump.h"

#include "device/busy_display.h"
#include "device/operations.h"
#include "device/register_fields.h"
#include "device/register_text.h"
#include "device/unlocked_writes.h"
#include "files/cp1251.h"
#include "link/link_settings.h"
#include "view/exchange_view.h"
#include "view/numeric.h"
#include "view/report_exchange.h"
#include "view/text_tables.h"
#include "view/units.h"

#include <QDateTime>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <span>
#include <sstream>

namespace kve {

namespace {

// ---- Writing values ---------------------------------------------------------

// The key=value lines of one section, in the order they are written.
class SectionWriter
{
public:
    // Called after each field with its name, to add what is derived from it.
    using After = std::function<void(std::string_view name, SectionWriter&)>;

    void add(const std::string& key, std::string value) { m_lines.emplace_back(key, std::move(value)); }
    void number(const std::string& key, uint32_t value) { add(key, FormatUnsigned(value)); }
    void signedNumber(const std::string& key, int32_t value)
    {
        add(key, value < 0 ? "-" + FormatUnsigned(uint32_t(-int64_t(value))) : FormatUnsigned(uint32_t(value)));
    }
    // Bit sets and raw words: hexadecimal, as the settings files read it back.
    void word(const std::string& key, uint16_t value) { add(key, "0x" + FormatHex4(value)); }
    // Bit for bit: the shortest text that reads back to the same float.
    void real(const std::string& key, float value) { add(key, FormatGeneral(value)); }
    void checked(const std::string& key, const CheckedFloat& value)
    {
        add(key, value.bad ? std::string("bad") : FormatGeneral(value.value));
    }
    // A value is one line: a character below the blank (a stray CR or LF in a
    // device text) would cut it, so it becomes a blank. The device pads its
    // texts with blanks, which a settings file drops when it reads the value
    // anyway; they go here too, so a diff shows no invisible ends.
    void text(const std::string& key, const QString& value)
    {
        std::string utf8 = value.toStdString();
        for (char& c : utf8)
            if (static_cast<unsigned char>(c) < 0x20)
                c = ' ';
        utf8.erase(utf8.find_last_not_of(' ') + 1);
        add(key, std::move(utf8));
    }
    void words(const std::string& prefix, std::span<const uint16_t> values, unsigned firstAddress)
    {
        for (size_t i = 0; i < values.size(); ++i)
            word(prefix + FormatUnsigned(unsigned(firstAddress + i)), values[i]);
    }

    // The fields of record in the registers first..first+count-1 of block, in
    // their table's order, each written in the form of its kind.
    template <class Record>
    void fields(const RegisterBlock<Record>& block, uint16_t first, uint16_t count, const Record& record,
                const After& after = {})
    {
        for (const RegisterField<Record>& field : block.fields) {
            if (!block.holds(field, first, count))
                continue;
            std::visit([&](auto member) { put(field, block.start + field.offset, record.*member); },
                       field.member);
            if (after)
                after(field.name, *this);
        }
    }
    template <class Record>
    void fields(const RegisterBlock<Record>& block, const Record& record, const After& after = {})
    {
        fields(block, block.start, block.count, record, after);
    }

    DumpLines take() { return std::move(m_lines); }

private:
    template <class Record, class T>
    void put(const RegisterField<Record>& field, unsigned address, const T& value)
    {
        const std::string key = field.name;
        if constexpr (std::is_same_v<T, uint16_t>) {
            field.kind == FieldKind::Bits ? word(key, value) : number(key, value);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            number(key, value);
        } else if constexpr (std::is_same_v<T, int32_t>) {
            signedNumber(key, value);
        } else if constexpr (std::is_same_v<T, float>) {
            real(key, value);
        } else if constexpr (std::is_same_v<T, CheckedFloat>) {
            checked(key, value);
        } else {
            switch (field.kind) {
            case FieldKind::Text:
                text(key, DecodeRegisterText(value));
                break;
            case FieldKind::AccuracyText:
                text(key, DecodeAccuracyClass({value[0], value[1]}));
                break;
            case FieldKind::NumberList:
                for (size_t i = 0; i < value.size(); ++i)
                    number(key + FormatUnsigned(unsigned(i)), value[i]);
                break;
            default:
                words(key, value, address);
                break;
            }
        }
    }

    DumpLines m_lines;
};

// ---- Reading values back ------------------------------------------------------

std::optional<uint64_t> unsignedText(const std::string& text, uint64_t max)
{
    int base = 10;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        first += 2;
    }
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, base);
    if (text.empty() || first == last || ec != std::errc() || end != last || value > max)
        return std::nullopt;
    return value;
}

// One section of a saved dump as a restore reads it. Every key looked up is
// noted, so the keys of the file that the restore never uses can be named.
class SavedKeys
{
public:
    explicit SavedKeys(const std::map<std::string, std::string>& values) : m_values(values) {}

    const std::string* find(const std::string& key) const
    {
        m_used.insert(key);
        const auto found = m_values.find(key);
        return found == m_values.end() ? nullptr : &found->second;
    }
    bool used(const std::string& key) const { return m_used.count(key) != 0; }

private:
    const std::map<std::string, std::string>& m_values;
    mutable std::set<std::string> m_used;
};

// A float of a saved dump, as it will be sent: the dump writes the shortest
// text of the float widened to double, and reading it as a double and
// narrowing gives the float back. A value that is not finite, or that
// narrowing would turn into an infinity, is refused: the device would take
// it, and measure nothing but its float error from then on.
std::string floatValue(const std::string& key, const std::string& text, float& value)
{
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return key + ": \"" + text + "\" не число";
    if (!std::isfinite(v))
        return key + ": \"" + text + "\" не конечное число; такое значение в прибор не записывается";
    if (std::fabs(v) > std::numeric_limits<float>::max())
        return key + ": \"" + text + "\" больше по модулю, чем вмещает число прибора (3.4e38)";
    value = static_cast<float>(v);
    return {};
}

// Reads one field of a saved section into value; the reason when it cannot.
class SectionReader
{
public:
    SectionReader(const SavedKeys& section) : m_section(section) {}

    template <class Record>
    std::string fields(const RegisterBlock<Record>& block, uint16_t first, uint16_t count, Record& record)
    {
        for (const RegisterField<Record>& field : block.fields) {
            if (!block.holds(field, first, count))
                continue;
            const std::string error = std::visit(
                [&](auto member) { return take(field, block.start + field.offset, record.*member); },
                field.member);
            if (!error.empty())
                return error;
        }
        return {};
    }
    template <class Record>
    std::string fields(const RegisterBlock<Record>& block, Record& record)
    {
        return fields(block, block.start, block.count, record);
    }

private:
    // The value of key, or the reason it is missing.
    const std::string* find(const std::string& key, std::string& error) const
    {
        const std::string* found = m_section.find(key);
        if (!found)
            error = key + ": нет значения";
        return found;
    }

    std::string number(const std::string& key, uint64_t max, uint64_t& value) const
    {
        std::string error;
        const std::string* text = find(key, error);
        if (!text)
            return error;
        const auto parsed = unsignedText(*text, max);
        if (!parsed)
            return key + ": \"" + *text + "\" не число от 0 до " + FormatUnsigned(uint32_t(max));
        value = *parsed;
        return {};
    }

    template <class Record, class T>
    std::string take(const RegisterField<Record>& field, unsigned address, T& value) const
    {
        const std::string key = field.name;
        if constexpr (std::is_same_v<T, uint16_t>) {
            uint64_t v = 0;
            std::string error = number(key, 0xFFFF, v);
            value = uint16_t(v);
            return error;
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            uint64_t v = 0;
            std::string error = number(key, 0xFFFFFFFFu, v);
            value = uint32_t(v);
            return error;
        } else if constexpr (std::is_same_v<T, int32_t>) {
            std::string error;
            const std::string* text = find(key, error);
            if (!text)
                return error;
            int32_t v = 0;
            const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
            if (text->empty() || ec != std::errc() || end != text->data() + text->size())
                return key + ": \"" + *text + "\" не целое число";
            value = v;
            return {};
        } else if constexpr (std::is_same_v<T, float>) {
            std::string error;
            const std::string* text = find(key, error);
            return text ? floatValue(key, *text, value) : error;
        } else if constexpr (std::is_same_v<T, CheckedFloat>) {
            return key + ": только для чтения";
        } else {
            switch (field.kind) {
            case FieldKind::Text: {
                std::string error;
                const std::string* text = find(key, error);
                if (!text)
                    return error;
                const QString decoded = QString::fromStdString(*text);
                const QByteArray bytes = toCp1251(decoded);
                if (fromCp1251(bytes) != decoded)
                    return key + ": в тексте есть знаки, которых нет в кодировке прибора (Windows-1251)";
                if (bytes.size() > qsizetype(2 * value.size()))
                    return key + ": текст длиннее " + FormatUnsigned(unsigned(2 * value.size())) + " знаков";
                EncodeRegisterText(decoded, value);
                return {};
            }
            case FieldKind::NumberList:
                for (size_t i = 0; i < value.size(); ++i) {
                    uint64_t v = 0;
                    if (std::string error = number(key + FormatUnsigned(unsigned(i)), 0xFFFF, v); !error.empty())
                        return error;
                    value[i] = uint16_t(v);
                }
                return {};
            case FieldKind::WordList:
                for (size_t i = 0; i < value.size(); ++i) {
                    uint64_t v = 0;
                    if (std::string error = number(key + FormatUnsigned(unsigned(address + i)), 0xFFFF, v);
                        !error.empty())
                        return error;
                    value[i] = uint16_t(v);
                }
                return {};
            default:
                return key + ": только для чтения";
            }
        }
    }

    const SavedKeys& m_section;
};

// ---- The groups ---------------------------------------------------------------

std::string twoDigits(unsigned value)
{
    return (value < 10 ? "0" : "") + FormatUnsigned(value);
}

// The label of a unit code; nothing for a code the device does not define.
std::string unitLabel(uint16_t code)
{
    return code < kUnitCodes ? UnitLabelText(code) : "";
}

void printSerialAndDate(const DeviceImage& d, SectionWriter& s)
{
    const ExchangeGroup& g = d.params.exchange;
    s.fields(fields::kIdentityArea, reg::kSerialNumber, 2, g, [&](std::string_view name, SectionWriter& s) {
        if (name == "fack_num_new_lo")
            s.number("fack_num_new", AssemblePair(g.fack_num_new_hi, g.fack_num_new_lo));
    });
    s.fields(fields::kIdentityArea, reg::kManufactureDate, 3, g);
    // The device counts years from 2000.
    s.add("date", twoDigits(g.day_new) + "." + twoDigits(g.month_new) + "." + FormatUnsigned(2000u + g.year_new));
}

void printExchange(const DeviceImage& d, SectionWriter& s)
{
    const ExchangeGroup& g = d.params.exchange;
    s.fields(fields::kIdentityArea, reg::kLinkParams, 3, g, [&](std::string_view name, SectionWriter& s) {
        if (name == "ser_spd_new")
            s.add("baud", BaudRateText(g.ser_spd_new));
        else if (name == "ser_parity_new")
            s.add("parity", ParityName(g.ser_parity_new));
    });
    s.fields(fields::kLinkArea, d.params);
    s.fields(fields::kReplyDelay, g);
}

void printSensor(const DeviceImage& d, SectionWriter& s)
{
    const DeviceParams& p = d.params;
    s.fields(fields::kSensorSettings, p, [&](std::string_view name, SectionWriter& s) {
        if (name == "unit")
            s.add("unit_text", unitLabel(p.unit));
    });
    s.fields(fields::kUserText, p);
    s.fields(fields::kDesignText, p);
    s.fields(fields::kSensorInfo, p, [&](std::string_view name, SectionWriter& s) {
        if (name == "sensor_unit")
            s.add("sensor_unit_text", SensorUnitText(p.sensorUnit));
    });
    s.fields(fields::kDisplayDigits, p);
}

std::string coefficientName(size_t index)
{
    if (index < 60)
        return std::string(1, char('A' + index / 10)) + FormatUnsigned(unsigned(index % 10));
    if (index < 64)
        return "S" + FormatUnsigned(unsigned(index - 60));
    static const char* const kRest[] = {"M1", "M2", "WS"};
    return kRest[index - 64];
}

// The 67 coefficients in the order of the polynomial files.
std::array<float*, 67> coefficients(PolynomialSet& set)
{
    std::array<float*, 67> all{};
    size_t i = 0;
    for (auto& row : set.rows)
        for (float& value : row)
            all[i++] = &value;
    for (float& value : set.S)
        all[i++] = &value;
    all[i++] = &set.M1;
    all[i++] = &set.M2;
    all[i++] = &set.WS;
    return all;
}

// The words after the coefficients that go back with a polynomial write.
constexpr unsigned kPolynomialTailEnd = 1505;

void printPolynomials(const DeviceImage& d, SectionWriter& s)
{
    PolynomialSet set = d.params.polynomials;
    const auto all = coefficients(set);
    for (size_t i = 0; i < all.size(); ++i)
        s.real(coefficientName(i), *all[i]);
    // The tail of the coefficient frames, and the rest of the area no other
    // group decodes (the sensor information and the Metran group are read by
    // their own operations).
    const auto& image = d.params.polynomialImage;
    const auto at = [&](unsigned address) { return image.begin() + (address - kPolynomialImageStart); };
    const unsigned afterSensorInfo = reg::kSensorInfo + fields::kSensorInfo.count;
    s.words("word", std::span<const uint16_t>(at(reg::kPolynomialsAfterCoefficients), at(reg::kSensorInfo)),
            reg::kPolynomialsAfterCoefficients);
    s.words("word", std::span<const uint16_t>(at(afterSensorInfo), at(reg::kMetran)), afterSensorInfo);
}

std::string readPolynomials(const SavedKeys& section, DeviceImage& d)
{
    const auto all = coefficients(d.params.polynomials);
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string key = coefficientName(i);
        const std::string* text = section.find(key);
        if (!text)
            return key + ": нет значения";
        if (std::string error = floatValue(key, *text, *all[i]); !error.empty())
            return error;
    }
    auto& image = d.params.polynomialImage;
    for (unsigned address = reg::kPolynomialsAfterCoefficients; address < kPolynomialTailEnd; ++address) {
        const std::string key = "word" + FormatUnsigned(address);
        const std::string* text = section.find(key);
        const auto value = text ? unsignedText(*text, 0xFFFF) : std::nullopt;
        if (!value)
            return key + (text ? ": \"" + *text + "\" не число от 0 до 65535" : ": нет значения");
        image[address - kPolynomialImageStart] = uint16_t(*value);
    }
    return {};
}

// One readable group: its section, the operation that reads it and what of it
// is written out; for the groups a restore writes, how their values are read
// back from a saved dump and the operation that writes them.
struct DumpGroup
{
    const char* section;
    ExchangeStatus (*read)(DeviceContext&, DeviceImage&, uint16_t& exception);
    void (*print)(const DeviceImage&, SectionWriter&);
    std::string (*restore)(const SavedKeys&, DeviceImage&) = nullptr;
    ExchangeStatus (*write)(DeviceContext&, DeviceImage&, uint16_t& exception) = nullptr;
    bool link = false;        // restored only with the link
    bool calibration = false; // the sensor's own: never carried over to another sensor
};

NoBusyDisplay gNoBusy;

// A link the device is moved to must be one it can answer on and the PC can
// follow it to: a hand-edited address, rate or parity outside these would
// leave the device unreachable.
std::string linkValuesError(const ExchangeGroup& g)
{
    if (const QString error = NewAddressError(g.Net_num_new); !error.isEmpty())
        return "Net_num_new: " + error.toStdString();
    if (g.ser_spd_new < 3 || g.ser_spd_new > 10)
        return "ser_spd_new: " + FormatUnsigned(g.ser_spd_new) + " не код скорости от 3 до 10";
    if (g.ser_parity_new > 2)
        return "ser_parity_new: " + FormatUnsigned(g.ser_parity_new) + " не код паритета от 0 до 2";
    return {};
}

// Every group the device lets us read, in the order they are read and written.
// Trimming, range and float-type groups repeat words of the sensor block on
// purpose: each is read by its own operation, as the pages read them.
// The trim shifts, the span factors, the ADC settings (gain, rate and limits
// set when the sensor was calibrated) and the polynomial are the sensor's own
// calibration.
const DumpGroup kGroups[] = {
    {"IDENTITY",
     [](DeviceContext& c, DeviceImage& d, uint16_t& e) { return ReadIdentity(c, d.identity, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.words("word", d.identity, reg::kIdentity); }},
    {"MODEL", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadModel(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         s.fields(fields::kIdentityArea, reg::kModel, 1, d.params.exchange);
     }},
    {"SERIAL_AND_DATE", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadSerialAndDate(c, e); },
     &printSerialAndDate},
    {"VERSIONS", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadVersions(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         s.fields(fields::kIdentityArea, reg::kVersions, 2, d.params.exchange);
     }},
    {"EXCHANGE",
     [](DeviceContext& c, DeviceImage& d, uint16_t& e) { return ReadExchangeParams(c, d.replyDelay, e); },
     &printExchange,
     [](const SavedKeys& saved, DeviceImage& d) {
         SectionReader r(saved);
         ExchangeGroup& g = d.params.exchangeToWrite;
         std::string error = r.fields(fields::kIdentityArea, reg::kLinkParams, 3, g);
         if (error.empty())
             error = r.fields(fields::kReplyDelay, g);
         if (error.empty())
             error = linkValuesError(g);
         d.replyDelay = g.DELY;
         return error;
     },
     // The byte order goes with the link: one operation writes them all.
     [](DeviceContext& c, DeviceImage& d, uint16_t& e) { return WriteExchangeParams(c, d.replyDelay, e); }, true},
    {"WATCHDOG", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadWatchdog(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kLinkArea, reg::kWatchdog, 1, d.params); }},
    {"TIME_GAP",
     [](DeviceContext& c, DeviceImage& d, uint16_t& e) { return ReadTimeGapDev(c, d.timeGapDev, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.number("TimeGapDev", d.timeGapDev); }},
    {"INIT_MODE", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadInitModeFlag(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kInitMode, d.params); }},
    {"SENSOR", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadSensorSettings(c, gNoBusy, e); },
     &printSensor,
     // What the sensor settings write sends; the limits, the design data and
     // the sensor information are the device's own.
     [](const SavedKeys& saved, DeviceImage& d) {
         SectionReader r(saved);
         DeviceParams& p = d.params;
         const auto& block = fields::kSensorSettings;
         for (const auto& [first, count] : {std::pair<uint16_t, uint16_t>{reg::kSensorSettings, 3}, {reg::kXFSET, 1},
                                            {reg::kNS, 1}, {reg::kCutoffs, 6}})
             if (std::string error = r.fields(block, first, count, p); !error.empty())
                 return error;
         if (std::string error = r.fields(fields::kUserText, p); !error.empty())
             return error;
         return r.fields(fields::kDisplayDigits, p);
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteSensorSettings(c, gNoBusy, e); }},
    {"SHIFT", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadShiftGroup(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         s.fields(fields::kSensorSettings, reg::kSHIFT, 2, d.params);
         s.fields(fields::kUserTrim, reg::kUserTrim, 4, d.params);
     },
     [](const SavedKeys& saved, DeviceImage& d) {
         SectionReader r(saved);
         std::string error = r.fields(fields::kSensorSettings, reg::kSHIFT, 2, d.params);
         return error.empty() ? r.fields(fields::kUserTrim, reg::kUserTrim, 4, d.params) : error;
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteShiftGroup(c, e); },
     false, true},
    {"RANGE", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadRangeGroup(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         s.fields(fields::kSensorSettings, reg::kDIAP, 2, d.params);
         s.fields(fields::kUserTrim, reg::kDIAP_USR, 2, d.params);
     },
     [](const SavedKeys& saved, DeviceImage& d) {
         SectionReader r(saved);
         std::string error = r.fields(fields::kSensorSettings, reg::kDIAP, 2, d.params);
         return error.empty() ? r.fields(fields::kUserTrim, reg::kDIAP_USR, 2, d.params) : error;
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteRangeGroup(c, e); },
     false, true},
    {"FLOAT_TYPE", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadFloatType(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         s.fields(fields::kSensorSettings, reg::kFloatType, 1, d.params);
         s.add("order", FloatByteOrderText(FloatByteOrderFromCode(d.params.fltype)));
     },
     [](const SavedKeys& saved, DeviceImage& d) {
         std::string error = SectionReader(saved).fields(fields::kSensorSettings, reg::kFloatType, 1, d.params);
         if (error.empty() && d.params.fltype > 3)
             error = "fltype: порядок байт бывает только 0, 1, 2 или 3";
         return error;
     },
     nullptr, true},
    {"HEAD_CHECK", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadHeadCheck(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kXHCHK, d.params); },
     [](const SavedKeys& saved, DeviceImage& d) {
         return SectionReader(saved).fields(fields::kXHCHK, d.params);
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteHeadCheck(c, gNoBusy, e); }},
    {"ADC", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadAdcSettings(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         s.fields(fields::kAdcSettings, d.params);
         s.fields(fields::kXEPWR, d.params);
     },
     [](const SavedKeys& saved, DeviceImage& d) {
         SectionReader r(saved);
         std::string error = r.fields(fields::kAdcSettings, d.params);
         return error.empty() ? r.fields(fields::kXEPWR, d.params) : error;
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteAdcSettings(c, e); },
     false, true},
    {"POLYNOMIAL", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadPolynomials(c, e); },
     &printPolynomials, &readPolynomials,
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WritePolynomials(c, gNoBusy, e); },
     false, true},
    {"LOAD_ERRORS", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadLoadErrors(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kLoadErrors, d.params); }},
    {"CHECKSUM", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadProgramChecksum(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kChecksum, d.params); }},
    // All 32 characters of mdat: the device keeps and takes back the whole
    // text, though the page shows only the first 16.
    {"METRAN", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadMetranParams(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kMetran, d.params); },
     [](const SavedKeys& saved, DeviceImage& d) {
         return SectionReader(saved).fields(fields::kMetran, d.params);
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteMetranParams(c, e); }},
    {"USER_REGISTERS", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadUserRegisters(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kUserRegisters, d.params); },
     [](const SavedKeys& saved, DeviceImage& d) {
         return SectionReader(saved).fields(fields::kUserRegisters, d.params);
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteUserRegisters(c, e); }},
    {"MEASUREMENT",
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadMeasurement(c, MeasurementBlock::Live, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         const MeasurementRecord& m = d.params.measurement;
         s.fields(fields::kMeasurement, m, [&](std::string_view name, SectionWriter& s) {
             if (name == "PIZMF")
                 s.add("order", FloatByteOrderText(m.byteOrder));
         });
     }},
    {"PROCESSING", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadProcessingValues(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kProcessing, d.params.processing); }},
    {"ADC_CODES", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadAdcCodes(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kAdcCodes, d.params.adcCodes); }},
};

std::string failureText(ExchangeStatus status, uint16_t exception, const PortIdentity& port)
{
    if (const auto message = exchangeMessage(status, exception, port))
        return message->text.toStdString();
    return "status 0x" + FormatHex4(status);
}

const DumpGroup* groupOf(const std::string& section)
{
    for (const DumpGroup& group : kGroups)
        if (section == group.section)
            return &group;
    return nullptr;
}

} // namespace

std::vector<std::string> DeviceDump::failed() const
{
    std::vector<std::string> names;
    for (const DumpSection& s : sections)
        if (!s.read)
            names.push_back(s.name);
    return names;
}

const DumpSection* DeviceDump::section(const std::string& name) const
{
    for (const DumpSection& s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

std::optional<uint32_t> DumpSerial(const DeviceDump& dump)
{
    const DumpSection* serial = dump.section("SERIAL_AND_DATE");
    if (!serial || !serial->read)
        return std::nullopt;
    const ExchangeGroup& g = dump.image.params.exchange;
    return AssemblePair(g.fack_num_new_hi, g.fack_num_new_lo);
}

DeviceDump ReadDeviceDump(RegisterTransport& transport, Waiter& waiter, bool keepGoing, const PortIdentity& port)
{
    DeviceDump dump;
    // Format strings give the same digits in every locale.
    const QDateTime now = QDateTime::currentDateTime();
    dump.date = now.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    dump.time = now.toString(QStringLiteral("HH:mm:ss")).toStdString();
    dump.port = (port.name.isEmpty() || port.devicePath.isEmpty()
                     ? port.name + port.devicePath
                     : QStringLiteral("%1 (%2)").arg(port.name, port.devicePath))
                    .toStdString();
    DeviceContext device{transport, waiter, dump.image.params};
    for (const DumpGroup& group : kGroups) {
        uint16_t exception = 0;
        const ExchangeStatus status = group.read(device, dump.image, exception);
        // A device that does not answer the first group at all will not answer
        // the others either, and a line that brings only what is not an
        // answer (no frame that checks out, no exception in the device's own
        // word) will not bring one for the others; asking each of them would
        // take minutes.
        const bool noAnswer = !readSucceeded(status, exception) && !(status & kDeviceException);
        if (&group == &kGroups[0] && noAnswer && !keepGoing) {
            dump.silent = true;
            dump.silence = failureText(status, exception, port);
            dump.silentStatus = status;
            return dump;
        }
        DumpSection section{group.section, {}, readSucceeded(status, exception)};
        if (section.read) {
            SectionWriter writer;
            group.print(dump.image, writer);
            section.lines = writer.take();
        } else {
            // The mirror may hold part of a group that failed halfway; only
            // the failure is written, never values that were not all read.
            section.lines = {{"error", failureText(status, exception, port)}};
        }
        dump.sections.push_back(std::move(section));
    }
    return dump;
}

std::string DumpText(const DeviceDump& dump, std::string (*escape)(std::string_view))
{
    const auto shown = [escape](const std::string& value) { return escape ? escape(value) : value; };
    std::string text = "[DUMP]\nformat=" + std::string(kDumpFormat) + "\n";
    const std::pair<const char*, std::string> header[] = {
        {"date", dump.date}, {"time", dump.time}, {"port", dump.port}, {"version", KVE_TOOL_VERSION}};
    for (const auto& [key, value] : header)
        if (!value.empty())
            text += std::string(key) + '=' + value + '\n';
    if (const auto serial = DumpSerial(dump))
        text += "serial=" + FormatUnsigned(*serial) + '\n';
    for (const DumpSection& section : dump.sections) {
        text += '[' + section.name + "]\n";
        for (const auto& [key, value] : section.lines)
            text += key + '=' + shown(value) + '\n';
    }
    return text;
}

QByteArray DumpFileBytes(const DeviceDump& dump)
{
    QByteArray bytes = toCp1251(QString::fromStdString(DumpText(dump)));
    bytes.replace("\n", "\r\n");
    return bytes;
}

const std::string* SavedDump::value(const std::string& section, const std::string& key) const
{
    const auto s = sections.find(section);
    if (s == sections.end())
        return nullptr;
    const auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
}

Gathered<SavedDump> ParseDump(const QByteArray& bytes)
{
    // Standard output is UTF-8, a file from -o is Windows-1251: a text that is
    // not valid UTF-8 is the latter.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = fromCp1251(bytes);
    SavedDump dump;
    std::string section;
    // Where each section and key was first seen, by its name in lower case:
    // settings files match names without regard to case.
    const auto lower = [](const std::string& name) { return QString::fromStdString(name).toLower().toStdString(); };
    std::map<std::string, size_t> sectionLines;
    std::map<std::string, std::map<std::string, size_t>> keyLines;
    std::istringstream in(text.toStdString());
    std::string line;
    for (size_t number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            if (const auto [first, fresh] = sectionLines.emplace(lower(section), number); !fresh)
                return Gathered<SavedDump>::failure(QStringLiteral("Раздел [%1] встречается в файле дважды (строки %2 и %3).")
                                                        .arg(QString::fromStdString(section))
                                                        .arg(first->second)
                                                        .arg(number));
            dump.sections[section];
        } else if (const size_t eq = line.find('='); eq != std::string::npos && !section.empty()) {
            const std::string key = line.substr(0, eq);
            if (const auto [first, fresh] = keyLines[lower(section)].emplace(lower(key), number); !fresh)
                return Gathered<SavedDump>::failure(
                    QStringLiteral("В разделе [%1] ключ %2 задан дважды (строки %3 и %4).")
                        .arg(QString::fromStdString(section), QString::fromStdString(key))
                        .arg(first->second)
                        .arg(number));
            dump.sections[section].emplace(key, line.substr(eq + 1));
        }
    }
    const std::string* format = dump.value("DUMP", "format");
    if (!format)
        return Gathered<SavedDump>::failure(
            QStringLiteral("Это не сохранённая конфигурация прибора: нет раздела [DUMP] с ключом format."));
    if (*format != kDumpFormat)
        return Gathered<SavedDump>::failure(
            QStringLiteral("Конфигурация сохранена в формате %1, а эта версия читает только формат %2.")
                .arg(QString::fromStdString(*format), QLatin1String(kDumpFormat)));
    return {std::move(dump), {}};
}

SerialCheck CheckSerial(const DeviceDump& device, const SavedDump& saved)
{
    SerialCheck check{std::nullopt, DumpSerial(device)};
    for (const auto& [section, key] : {std::pair<const char*, const char*>{"SERIAL_AND_DATE", "fack_num_new"},
                                       {"DUMP", "serial"}}) {
        if (const std::string* text = saved.value(section, key)) {
            if (const auto number = unsignedText(*text, 0xFFFFFFFFu)) {
                check.saved = uint32_t(*number);
                break;
            }
        }
    }
    return check;
}

QString SerialMismatchText(const SerialCheck& check)
{
    const auto number = [](const std::optional<uint32_t>& serial) { return QString::number(*serial); };
    if (!check.saved && !check.device)
        return QStringLiteral("Заводского номера датчика нет ни в файле, ни в ответе прибора: не видно, с этого ли "
                              "датчика сохранена конфигурация.");
    if (!check.saved)
        return QStringLiteral("В файле нет заводского номера датчика, с которого сохранена конфигурация; у "
                              "подключённого датчика номер %1.")
            .arg(number(check.device));
    if (!check.device)
        return QStringLiteral("Конфигурация сохранена с датчика с заводским номером %1, а номер подключённого "
                              "датчика не прочитан.")
            .arg(number(check.saved));
    return QStringLiteral("Конфигурация сохранена с датчика с заводским номером %1, а подключён датчик с номером %2.")
        .arg(number(check.saved), number(check.device));
}

bool IsCalibrationSection(const std::string& section)
{
    const DumpGroup* group = groupOf(section);
    return group && group->calibration;
}

std::vector<std::string> RestoredSections(RestoreScope scope)
{
    std::vector<std::string> names;
    for (const DumpGroup& group : kGroups)
        if (group.restore && (!group.link || scope.link) && (!group.calibration || !scope.clone))
            names.emplace_back(group.section);
    return names;
}

namespace {

// The section as the dump would print it for image.
DumpLines printed(const DumpGroup& group, const DeviceImage& image)
{
    SectionWriter writer;
    group.print(image, writer);
    return writer.take();
}

// The keys of section whose values differ between from and to.
void differences(const std::string& section, const DumpLines& from, const DumpLines& to,
                 std::vector<DumpDifference>& out)
{
    for (const auto& [key, value] : to) {
        const auto other = std::find_if(from.begin(), from.end(), [&](const auto& line) { return line.first == key; });
        if (other == from.end() || other->second != value)
            out.push_back({section, key, value, other == from.end() ? std::string("<нет>") : other->second});
    }
}

} // namespace

namespace {

const std::string* lineValue(const DumpLines& lines, const std::string& key)
{
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const auto& line) { return line.first == key; });
    return found == lines.end() ? nullptr : &found->second;
}

// The values of a saved section that the restore leaves alone, where they
// differ from what the device holds now and from what it will hold after the
// restore (so a rate text left beside a changed rate code is not named).
void skippedValues(const std::string& section, const std::map<std::string, std::string>& values,
                   const SavedKeys* used, const DumpLines* now, const DumpLines* after, SkipReason reason,
                   std::vector<SkippedValue>& out)
{
    for (const auto& [key, value] : values) {
        if ((used && used->used(key)) || key == "error")
            continue;
        const std::string* current = now ? lineValue(*now, key) : nullptr;
        const std::string* planned = after ? lineValue(*after, key) : nullptr;
        if ((current && *current == value) || (planned && *planned == value))
            continue;
        out.push_back({{section, key, value, current ? *current : std::string("<нет>")},
                       current || planned ? reason : SkipReason::Unknown});
    }
}

} // namespace

Gathered<RestorePlan> PlanRestore(const DeviceDump& device, const SavedDump& saved, RestoreScope scope)
{
    // The polynomial and the trim of one sensor are worthless, or worse, on
    // another: only a clone, which leaves them out, crosses sensors.
    if (const SerialCheck serial = CheckSerial(device, saved); !serial.same() && !scope.clone)
        return Gathered<RestorePlan>::failure(SerialMismatchText(serial));
    RestorePlan plan{device.image, {}, {}, {}};
    const std::vector<std::string> restored = RestoredSections(scope);
    std::map<std::string, SavedKeys> used;
    for (const std::string& name : restored) {
        const DumpGroup& group = *groupOf(name);
        const QString section = QString::fromStdString(name);
        const DumpSection* current = device.section(name);
        if (!current || !current->read)
            return Gathered<RestorePlan>::failure(QStringLiteral("[%1]: не прочитан из прибора").arg(section));
        const auto found = saved.sections.find(name);
        if (found == saved.sections.end())
            return Gathered<RestorePlan>::failure(QStringLiteral("[%1]: раздела нет в файле").arg(section));
        if (const auto error = found->second.find("error"); error != found->second.end())
            return Gathered<RestorePlan>::failure(QStringLiteral("[%1]: при сохранении не прочитан (%2)")
                                                      .arg(section, QString::fromStdString(error->second)));
        const SavedKeys& keys = used.emplace(name, SavedKeys(found->second)).first->second;
        if (const std::string error = group.restore(keys, plan.target); !error.empty())
            return Gathered<RestorePlan>::failure(QStringLiteral("[%1] %2").arg(section, QString::fromStdString(error)));
    }
    // The link is read back into the current copy, so it prints as it will be.
    ExchangeGroup& link = plan.target.params.exchange;
    const ExchangeGroup& restoredLink = plan.target.params.exchangeToWrite;
    if (scope.link) {
        link.Net_num_new = restoredLink.Net_num_new;
        link.ser_spd_new = restoredLink.ser_spd_new;
        link.ser_parity_new = restoredLink.ser_parity_new;
        link.DELY = restoredLink.DELY;
    }
    plan.target.params.exchangeToWrite = link;

    bool linkChanged = false;
    for (const std::string& name : restored) {
        const DumpGroup& group = *groupOf(name);
        const DumpLines& now = device.section(name)->lines;
        const DumpLines after = printed(group, plan.target);
        skippedValues(name, saved.sections.at(name), &used.at(name), &now, &after, SkipReason::NotWritable,
                      plan.skipped);
        const size_t before = plan.changes.size();
        differences(name, now, after, plan.changes);
        if (plan.changes.size() == before)
            continue;
        if (group.link)
            linkChanged = true;
        else
            plan.sections.push_back(name);
    }
    // One operation writes the byte order and the link; it goes last, as the
    // device answers at the new link from then on.
    if (linkChanged)
        plan.sections.emplace_back("EXCHANGE");

    // What the file holds beyond the sections written: the device's other
    // groups in their order, then sections no dump has.
    for (const DumpGroup& group : kGroups) {
        const auto found = saved.sections.find(group.section);
        const DumpSection* current = device.section(group.section);
        if (found == saved.sections.end() || IsLiveSection(group.section) || !current || !current->read
            || std::find(restored.begin(), restored.end(), group.section) != restored.end())
            continue;
        const SkipReason reason = group.calibration && scope.clone ? SkipReason::Calibration
                                  : group.link                     ? SkipReason::LinkNotAsked
                                                                   : SkipReason::NeverRestored;
        skippedValues(group.section, found->second, nullptr, &current->lines, nullptr, reason, plan.skipped);
    }
    for (const auto& [name, values] : saved.sections)
        if (name != "DUMP" && !groupOf(name))
            skippedValues(name, values, nullptr, nullptr, nullptr, SkipReason::Unknown, plan.skipped);
    return {std::move(plan), {}};
}

RestoreRun WriteRestorePlan(DeviceContext& device, RestorePlan& plan, const std::function<bool()>& followLink)
{
    RestoreRun run;
    UnlockedWrites writes(device);
    for (const std::string& section : plan.sections) {
        const DumpGroup* group = groupOf(section);
        if (!writes.run([&](DeviceContext& d, uint16_t& exception) { return group->write(d, plan.target, exception); })) {
            run.failedSection = section;
            break;
        }
        run.written.push_back(section);
        if (section == "EXCHANGE" && !followLink()) {
            // The lock could not reach the device either.
            run.lostDevice = true;
            return run;
        }
    }
    writes.lock();
    run.status = writes.status();
    run.exception = writes.exception();
    return run;
}

std::vector<DumpDifference> RemainingDifferences(const RestorePlan& plan, const DeviceDump& after)
{
    std::vector<DumpDifference> remaining;
    std::vector<std::string> sections = plan.sections;
    if (std::find(sections.begin(), sections.end(), "EXCHANGE") != sections.end())
        sections.emplace_back("FLOAT_TYPE");
    for (const std::string& name : sections) {
        const DumpSection* read = after.section(name);
        differences(name, read && read->read ? read->lines : DumpLines{}, printed(*groupOf(name), plan.target),
                    remaining);
    }
    return remaining;
}

bool IsLiveSection(const std::string& section)
{
    return section == "MEASUREMENT" || section == "PROCESSING" || section == "ADC_CODES";
}

std::vector<DumpDifference> CompareDump(const SavedDump& saved, const DeviceDump& device,
                                        const std::vector<std::string>& sections)
{
    std::vector<DumpDifference> differences;
    for (const DumpSection& section : device.sections) {
        const bool wanted = sections.empty() ? !IsLiveSection(section.name)
                                             : std::find(sections.begin(), sections.end(), section.name)
                                                   != sections.end();
        if (!wanted)
            continue;
        for (const auto& [key, value] : section.lines) {
            const std::string* other = saved.value(section.name, key);
            if (!other || *other != value)
                differences.push_back({section.name, key, other ? *other : std::string("<нет>"), value});
        }
    }
    return differences;
}

} // namespace kve
