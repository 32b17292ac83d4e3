#include "cli/command.h"

#include "cli/cli.h"
#include "device/busy_display.h"
#include "device/device_context.h"
#include "device/operations.h"
#include "device/register_fields.h"
#include "device/register_text.h"
#include "files/cp1251.h"
#include "files/settings_file.h"
#include "link/link_settings.h"
#include "view/numeric.h"
#include "view/report_exchange.h"
#include "view/text_tables.h"
#include "view/units.h"

#include <QSaveFile>
#include <QString>

#include <array>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kve::cli {

namespace {

// The device spaces its transactions: on real hardware the waits between the
// transactions of an operation matter, so here they really pass.

// Everything a group's read leaves behind: the register mirror and the few
// values the operations hand back instead of storing.
struct DumpState
{
    DumpState(RegisterTransport& transport, Waiter& waiter) : device{transport, waiter, params} {}

    DeviceParams params;
    DeviceContext device;
    NoBusyDisplay busy;
    std::array<uint16_t, 3> identity{};
    uint16_t replyDelay = 0;
    uint16_t timeGapDev = 0;
};

// The key=value lines of one section, in the order they are written.
class Section
{
public:
    // Called after each field with its name, to add what is derived from it.
    using After = std::function<void(std::string_view name, Section&)>;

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

    const std::vector<std::pair<std::string, std::string>>& lines() const { return m_lines; }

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

    std::vector<std::pair<std::string, std::string>> m_lines;
};

std::string twoDigits(unsigned value)
{
    return (value < 10 ? "0" : "") + FormatUnsigned(value);
}

// The label of a unit code; nothing for a code the device does not define.
std::string unitLabel(uint16_t code)
{
    return code < kUnitCodes ? UnitLabelText(code) : "";
}

void printSerialAndDate(const DumpState& d, Section& s)
{
    const ExchangeGroup& g = d.params.exchange;
    s.fields(fields::kIdentityArea, reg::kSerialNumber, 2, g, [&](std::string_view name, Section& s) {
        if (name == "fack_num_new_lo")
            s.number("fack_num_new", AssemblePair(g.fack_num_new_hi, g.fack_num_new_lo));
    });
    s.fields(fields::kIdentityArea, reg::kManufactureDate, 3, g);
    // The device counts years from 2000.
    s.add("date", twoDigits(g.day_new) + "." + twoDigits(g.month_new) + "." + FormatUnsigned(2000u + g.year_new));
}

void printExchange(const DumpState& d, Section& s)
{
    const ExchangeGroup& g = d.params.exchange;
    s.fields(fields::kIdentityArea, reg::kLinkParams, 3, g, [&](std::string_view name, Section& s) {
        if (name == "ser_spd_new")
            s.add("baud", BaudRateText(g.ser_spd_new));
        else if (name == "ser_parity_new")
            s.add("parity", ParityName(g.ser_parity_new));
    });
    s.fields(fields::kLinkArea, d.params);
    s.fields(fields::kReplyDelay, g);
}

void printSensor(const DumpState& d, Section& s)
{
    const DeviceParams& p = d.params;
    s.fields(fields::kSensorSettings, p, [&](std::string_view name, Section& s) {
        if (name == "unit")
            s.add("unit_text", unitLabel(p.unit));
    });
    s.fields(fields::kUserText, p);
    s.fields(fields::kDesignText, p);
    s.fields(fields::kSensorInfo, p, [&](std::string_view name, Section& s) {
        if (name == "sensor_unit")
            s.add("sensor_unit_text", SensorUnitText(p.sensorUnit));
    });
    s.fields(fields::kDisplayDigits, p);
}

void printPolynomials(const DumpState& d, Section& s)
{
    const PolynomialSet& poly = d.params.polynomials;
    for (size_t k = 0; k < poly.rows.size(); ++k)
        for (size_t j = 0; j < poly.rows[k].size(); ++j)
            s.real(std::string(1, char('A' + k)) + FormatUnsigned(unsigned(j)), poly.rows[k][j]);
    for (size_t i = 0; i < poly.S.size(); ++i)
        s.real("S" + FormatUnsigned(unsigned(i)), poly.S[i]);
    s.real("M1", poly.M1);
    s.real("M2", poly.M2);
    s.real("WS", poly.WS);
    // The words after the coefficients that go back with a polynomial write,
    // and the rest of the area no other group decodes (the sensor information
    // and the Metran group are read by their own operations).
    const auto& image = d.params.polynomialImage;
    const auto at = [&](unsigned address) { return image.begin() + (address - kPolynomialImageStart); };
    const unsigned afterSensorInfo = reg::kSensorInfo + fields::kSensorInfo.count;
    s.words("word", std::span<const uint16_t>(at(reg::kPolynomialsAfterCoefficients), at(reg::kSensorInfo)),
            reg::kPolynomialsAfterCoefficients);
    s.words("word", std::span<const uint16_t>(at(afterSensorInfo), at(reg::kMetran)), afterSensorInfo);
}

// One readable group: its section, the operation that reads it and what of it
// is written out.
struct DumpGroup
{
    const char* section;
    ExchangeStatus (*read)(DumpState&, uint16_t& exception);
    void (*print)(const DumpState&, Section&);
};

// Every group the device lets us read, in the order they are read and written.
// Trimming, range and float-type groups repeat words of the sensor block on
// purpose: each is read by its own operation, as the pages read them.
const DumpGroup kGroups[] = {
    {"IDENTITY",
     [](DumpState& d, uint16_t& e) { return ReadIdentity(d.device, d.identity, e); },
     [](const DumpState& d, Section& s) { s.words("word", d.identity, reg::kIdentity); }},
    {"MODEL",
     [](DumpState& d, uint16_t& e) { return ReadModel(d.device, e); },
     [](const DumpState& d, Section& s) { s.fields(fields::kIdentityArea, reg::kModel, 1, d.params.exchange); }},
    {"SERIAL_AND_DATE",
     [](DumpState& d, uint16_t& e) { return ReadSerialAndDate(d.device, e); },
     &printSerialAndDate},
    {"VERSIONS",
     [](DumpState& d, uint16_t& e) { return ReadVersions(d.device, e); },
     [](const DumpState& d, Section& s) { s.fields(fields::kIdentityArea, reg::kVersions, 2, d.params.exchange); }},
    {"EXCHANGE",
     [](DumpState& d, uint16_t& e) { return ReadExchangeParams(d.device, d.replyDelay, e); },
     &printExchange},
    {"WATCHDOG",
     [](DumpState& d, uint16_t& e) { return ReadWatchdog(d.device, e); },
     [](const DumpState& d, Section& s) { s.fields(fields::kLinkArea, reg::kWatchdog, 1, d.params); }},
    {"TIME_GAP",
     [](DumpState& d, uint16_t& e) { return ReadTimeGapDev(d.device, d.timeGapDev, e); },
     [](const DumpState& d, Section& s) { s.number("TimeGapDev", d.timeGapDev); }},
    {"INIT_MODE",
     [](DumpState& d, uint16_t& e) { return ReadInitModeFlag(d.device, e); },
     [](const DumpState& d, Section& s) { s.fields(fields::kInitMode, d.params); }},
    {"SENSOR",
     [](DumpState& d, uint16_t& e) { return ReadSensorSettings(d.device, d.busy, e); },
     &printSensor},
    {"SHIFT",
     [](DumpState& d, uint16_t& e) { return ReadShiftGroup(d.device, e); },
     [](const DumpState& d, Section& s) {
         s.fields(fields::kSensorSettings, reg::kSHIFT, 2, d.params);
         s.fields(fields::kUserTrim, reg::kUserTrim, 4, d.params);
     }},
    {"RANGE",
     [](DumpState& d, uint16_t& e) { return ReadRangeGroup(d.device, e); },
     [](const DumpState& d, Section& s) {
         s.fields(fields::kSensorSettings, reg::kDIAP, 2, d.params);
         s.fields(fields::kUserTrim, reg::kDIAP_USR, 2, d.params);
     }},
    {"FLOAT_TYPE",
     [](DumpState& d, uint16_t& e) { return ReadFloatType(d.device, e); },
     [](const DumpState& d, Section& s) {
         s.fields(fields::kSensorSettings, reg::kFloatType, 1, d.params);
         s.add("order", FloatByteOrderText(FloatByteOrderFromCode(d.params.fltype)));
     }},
    {"HEAD_CHECK",
     [](DumpState& d, uint16_t& e) { return ReadHeadCheck(d.device, e); },
     [](const DumpState& d, Section& s) { s.fields(fields::kXHCHK, d.params); }},
    {"ADC",
     [](DumpState& d, uint16_t& e) { return ReadAdcSettings(d.device, e); },
     [](const DumpState& d, Section& s) {
         s.fields(fields::kAdcSettings, d.params);
         s.fields(fields::kXEPWR, d.params);
     }},
    {"POLYNOMIAL",
     [](DumpState& d, uint16_t& e) { return ReadPolynomials(d.device, e); },
     &printPolynomials},
    {"LOAD_ERRORS",
     [](DumpState& d, uint16_t& e) { return ReadLoadErrors(d.device, e); },
     [](const DumpState& d, Section& s) { s.fields(fields::kLoadErrors, d.params); }},
    {"CHECKSUM",
     [](DumpState& d, uint16_t& e) { return ReadProgramChecksum(d.device, e); },
     [](const DumpState& d, Section& s) { s.fields(fields::kChecksum, d.params); }},
    {"METRAN",
     [](DumpState& d, uint16_t& e) { return ReadMetranParams(d.device, e); },
     // All 32 characters of mdat: the device keeps and takes back the whole
     // text, though the page shows only the first 16.
     [](const DumpState& d, Section& s) { s.fields(fields::kMetran, d.params); }},
    {"USER_REGISTERS",
     [](DumpState& d, uint16_t& e) { return ReadUserRegisters(d.device, e); },
     [](const DumpState& d, Section& s) { s.fields(fields::kUserRegisters, d.params); }},
    {"MEASUREMENT",
     [](DumpState& d, uint16_t& e) { return ReadMeasurement(d.device, MeasurementBlock::Live, e); },
     [](const DumpState& d, Section& s) {
         const MeasurementRecord& m = d.params.measurement;
         s.fields(fields::kMeasurement, m, [&](std::string_view name, Section& s) {
             if (name == "PIZMF")
                 s.add("order", FloatByteOrderText(m.byteOrder));
         });
     }},
    {"PROCESSING",
     [](DumpState& d, uint16_t& e) { return ReadProcessingValues(d.device, e); },
     [](const DumpState& d, Section& s) { s.fields(fields::kProcessing, d.params.processing); }},
    {"ADC_CODES",
     [](DumpState& d, uint16_t& e) { return ReadAdcCodes(d.device, e); },
     [](const DumpState& d, Section& s) { s.fields(fields::kAdcCodes, d.params.adcCodes); }},
};

std::string failureText(ExchangeStatus status, uint16_t exception)
{
    if (const auto message = exchangeMessage(status, exception))
        return message->text.toStdString();
    return "status 0x" + FormatHex4(status);
}

struct DumpArgs
{
    bool valid = true;
    std::string file; // empty: stdout
    bool keepGoing = false;
};

// "-o FILE" (or "--output FILE") and "--keep-going", each at most once, in any order.
DumpArgs dumpArgs(const std::vector<std::string>& args)
{
    DumpArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "-o" || args[i] == "--output") && parsed.file.empty() && i + 1 < args.size()
            && !args[i + 1].empty()) {
            parsed.file = args[++i];
        } else if (args[i] == "--keep-going" && !parsed.keepGoing) {
            parsed.keepGoing = true;
        } else {
            parsed.valid = false;
        }
    }
    return parsed;
}

std::string check(const std::vector<std::string>& args)
{
    return dumpArgs(args).valid ? std::string() : "dump: only -o FILE (or --output FILE) and --keep-going may follow";
}

// The file is a settings file like every other the tool writes: Windows-1251
// with CR LF, replaced as a whole or not at all.
QByteArray settingsFileBytes(const std::string& utf8)
{
    QByteArray bytes = toCp1251(QString::fromStdString(utf8));
    bytes.replace("\n", "\r\n");
    return bytes;
}

int run(CommandContext& c, const std::vector<std::string>& args)
{
    const DumpArgs output = dumpArgs(args);
    const QString fileName = QString::fromStdString(output.file);
    const auto cannotWrite = [&] {
        c.err << "kvectl: " << FileResult::failure(fileName).message.toStdString() << '\n';
        return kExitFailed;
    };
    // Opened before the first exchange, so a wrong path is known at once and
    // not after every group of the device has been read.
    QSaveFile file(fileName);
    if (!output.file.empty() && !file.open(QIODevice::WriteOnly))
        return cannotWrite();

    SleepWaiter waiter;
    std::string text;
    const DumpOutcome outcome = dumpDevice(c.transport, waiter, text, output.keepGoing);
    if (outcome.silent) {
        c.err << "kvectl: dump: " << outcome.silence
              << " Nothing more was asked (--keep-going reads every group anyway).\n";
        return kExitFailed;
    }
    const std::vector<std::string>& failed = outcome.failed;
    for (const std::string& section : failed)
        c.err << "kvectl: dump: [" << section << "] not read\n";
    if (output.file.empty()) {
        c.out << text;
    } else {
        const QByteArray bytes = settingsFileBytes(text);
        // Flush and look at the error before committing: on a full disk a
        // short write would otherwise still replace the old file.
        if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError
            || !file.commit()) {
            file.cancelWriting();
            return cannotWrite();
        }
    }
    return failed.empty() ? kExitOk : kExitFailed;
}

} // namespace

DumpOutcome dumpDevice(RegisterTransport& transport, Waiter& waiter, std::string& text, bool keepGoing)
{
    DumpState state(transport, waiter);
    DumpOutcome outcome;
    for (const DumpGroup& group : kGroups) {
        text += '[';
        text += group.section;
        text += "]\n";
        uint16_t exception = 0;
        const ExchangeStatus status = group.read(state, exception);
        // A device that does not answer the first group at all will not answer
        // the other 21 either; asking each of them would take minutes.
        if (&group == &kGroups[0] && (status & kNothingReceived) && !keepGoing) {
            outcome.silent = true;
            outcome.silence = failureText(status, exception);
            return outcome;
        }
        Section section;
        if (readSucceeded(status, exception)) {
            group.print(state, section);
        } else {
            // The mirror may hold part of a group that failed halfway; only
            // the failure is written, never values that were not all read.
            section.add("error", failureText(status, exception));
            outcome.failed.emplace_back(group.section);
        }
        for (const auto& [key, value] : section.lines())
            text += key + '=' + value + '\n';
    }
    return outcome;
}

Command dumpCommand()
{
    return {"dump", "dump [-o FILE] [--keep-going]",
            "read every readable register group and print it as a settings file; -o writes it to FILE", &check, &run};
}

} // namespace kve::cli
