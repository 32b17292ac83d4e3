#include "command.h"

#include "cli.h"
#include "link_settings.h"
#include "report_exchange.h"

#include "app/numeric.h"
#include "device/busy_display.h"
#include "device/device_context.h"
#include "device/operations.h"
#include "device/register_text.h"
#include "files/cp1251.h"
#include "files/settings_file.h"

#include <QSaveFile>
#include <QString>

#include <array>
#include <chrono>
#include <span>
#include <string>
#include <thread>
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

    const std::vector<std::pair<std::string, std::string>>& lines() const { return m_lines; }

private:
    std::vector<std::pair<std::string, std::string>> m_lines;
};

// Labels of the output unit codes, as the sensor page shows them.
const char* unitLabel(uint16_t code)
{
    static const char* const kLabels[] = {"%",      "МПа",     "кПа",        "Па",        "кгс/см2 атм техн", "кгс/м2",
                                          "бар",    "атм физ", "мм вод.ст.", "мм рт.ст.", "psi",              "миллибар"};
    return code < std::size(kLabels) ? kLabels[code] : "";
}

// The sensor's own unit, in the words the sensor page uses for it.
const char* sensorUnitLabel(uint16_t code)
{
    static const char* const kLabels[] = {"%",       "МПа",           "кПа",             "Па",  "кг/см2",  "кг/м2",
                                          "бар",     "атм физ",       "мм вод столба",   "мм ртутн столба",
                                          "psi",     "миллибар"};
    return code < std::size(kLabels) ? kLabels[code] : "";
}

std::string parityText(uint16_t code)
{
    switch (code) {
    case 0: return "none";
    case 1: return "odd";
    case 2: return "even";
    default: return "";
    }
}

std::string baudText(uint16_t speedCode)
{
    return speedCode >= 3 && speedCode <= 10 ? FormatUnsigned(baudRateOfIndex(speedCode)) : std::string();
}

std::string twoDigits(unsigned value)
{
    return (value < 10 ? "0" : "") + FormatUnsigned(value);
}

void printExchange(const ExchangeGroup& g, uint16_t word1035, uint16_t wdt, Section& s)
{
    s.number("Net_num_new", g.Net_num_new);
    s.number("ser_spd_new", g.ser_spd_new);
    s.add("baud", baudText(g.ser_spd_new));
    s.number("ser_parity_new", g.ser_parity_new);
    s.add("parity", parityText(g.ser_parity_new));
    s.word("word1035", word1035);
    s.number("wdt", wdt);
    s.number("DELY", g.DELY);
}

void printSensor(const DumpState& d, Section& s)
{
    const DeviceParams& p = d.params;
    s.number("unit", p.unit);
    s.add("unit_text", unitLabel(p.unit));
    s.word("XNUL", p.XNUL);
    s.word("XBND", p.XBND);
    s.word("XFSET", p.XFSET);
    s.number("NS", p.NS);
    s.real("diap_min", p.diap_min);
    s.real("diap_max", p.diap_max);
    s.number("NULCUTOFF", p.NULCUTOFF);
    s.number("MAXCUTOFF", p.MAXCUTOFF);
    s.number("LINCUTOFF", p.LINCUTOFF);
    s.number("MAXOVLD", p.MAXOVLD);
    s.number("MINOVLD", p.MINOVLD);
    s.word("XSQR", p.XSQR);
    s.real("SHIFT", p.SHIFT);
    s.real("DIAP", p.DIAP);
    s.number("fltype", p.fltype);
    s.real("konstr_min", p.konstrMin);
    s.real("konstr_max", p.konstrMax);
    s.text("usr_txt", DecodeRegisterText(p.userText));
    s.text("konstr_txt", DecodeRegisterText(p.designText));
    s.number("sensor_unit", p.sensorUnit);
    s.add("sensor_unit_text", sensorUnitLabel(p.sensorUnit));
    s.signedNumber("sensor_number", p.sensorNumber);
    s.text("accuracy_class", DecodeAccuracyClass(p.accuracyClass));
    s.number("point", p.displayDigits);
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
    // and the rest of the area no other group decodes (1505..1509 and 1546 on
    // are the sensor's and the Metran group's).
    constexpr unsigned kAfterCoefficients = 1475;
    const auto& image = d.params.polynomialImage;
    const auto at = [&](unsigned address) { return image.begin() + (address - kPolynomialImageStart); };
    s.words("word", std::span<const uint16_t>(at(kAfterCoefficients), at(1505)), kAfterCoefficients);
    s.words("word", std::span<const uint16_t>(at(1510), at(1546)), 1510);
}

void printMeasurement(const MeasurementRecord& m, Section& s)
{
    s.checked("PIZMF", m.PIZMF);
    s.add("order", FloatByteOrderText(m.byteOrder));
    s.number("relative", m.relativeValue);
    s.word("IZMERR", m.IZMERR);
    s.word("STATP", m.STATP);
    s.word("BTN", m.BTN);
    s.checked("TIZMF", m.TIZMF);
}

void printProcessing(const ProcessingValues& v, Section& s)
{
    s.checked("IZMPsenskpa", v.IZMPsenskpa);
    s.checked("IZMPsensun", v.IZMPsensun);
    s.checked("IZMPavr", v.IZMPavr);
    s.checked("IZMPsd", v.IZMPsd);
    s.checked("IZMPcutoff", v.IZMPcutoff);
    s.checked("IZMPsqr", v.IZMPsqr);
    s.checked("IZMTF", v.IZMTF);
    s.checked("CPUTF", v.CPUTF);
    s.word("EXERR", v.EXERR);
    s.word("STATP", v.STATP);
}

void printAdcCodes(const AdcCodes& a, Section& s)
{
    s.number("A1", a.A1);
    s.number("A2", a.A2);
    s.number("A3", a.A3);
    s.number("A4", a.A4);
    s.number("A5", a.fifth);
    s.word("AERR", a.AERR);
    s.number("PWR", a.supply);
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
     [](const DumpState& d, Section& s) { s.words("word", d.identity, 1152); }},
    {"MODEL",
     [](DumpState& d, uint16_t& e) { return ReadModel(d.device, e); },
     [](const DumpState& d, Section& s) { s.number("model_new", d.params.exchange.model_new); }},
    {"SERIAL_AND_DATE",
     [](DumpState& d, uint16_t& e) { return ReadSerialAndDate(d.device, e); },
     [](const DumpState& d, Section& s) {
         const ExchangeGroup& g = d.params.exchange;
         s.number("fack_num_new_hi", g.fack_num_new_hi);
         s.number("fack_num_new_lo", g.fack_num_new_lo);
         s.number("fack_num_new", uint32_t(g.fack_num_new_hi) << 16 | g.fack_num_new_lo);
         s.number("day_new", g.day_new);
         s.number("month_new", g.month_new);
         s.number("year_new", g.year_new);
         // The device counts years from 2000.
         s.add("date", twoDigits(g.day_new) + "." + twoDigits(g.month_new) + "." + FormatUnsigned(2000u + g.year_new));
     }},
    {"VERSIONS",
     [](DumpState& d, uint16_t& e) { return ReadVersions(d.device, e); },
     [](const DumpState& d, Section& s) {
         s.number("hard_new", d.params.exchange.hard_new);
         s.number("soft_new", d.params.exchange.soft_new);
     }},
    {"EXCHANGE",
     [](DumpState& d, uint16_t& e) { return ReadExchangeParams(d.device, d.replyDelay, e); },
     [](const DumpState& d, Section& s) { printExchange(d.params.exchange, d.params.word1035, d.params.wdt, s); }},
    {"WATCHDOG",
     [](DumpState& d, uint16_t& e) { return ReadWatchdog(d.device, e); },
     [](const DumpState& d, Section& s) { s.number("wdt", d.params.wdt); }},
    {"TIME_GAP",
     [](DumpState& d, uint16_t& e) { return ReadTimeGapDev(d.device, d.timeGapDev, e); },
     [](const DumpState& d, Section& s) { s.number("TimeGapDev", d.timeGapDev); }},
    {"INIT_MODE",
     [](DumpState& d, uint16_t& e) { return ReadInitModeFlag(d.device, e); },
     [](const DumpState& d, Section& s) { s.number("INIT", d.params.initModeFlag); }},
    {"SENSOR",
     [](DumpState& d, uint16_t& e) { return ReadSensorSettings(d.device, d.busy, e); },
     &printSensor},
    {"SHIFT",
     [](DumpState& d, uint16_t& e) { return ReadShiftGroup(d.device, e); },
     [](const DumpState& d, Section& s) {
         s.real("SHIFT", d.params.SHIFT);
         s.real("SHIFT_USR", d.params.SHIFT_USR);
         s.real("SHIFT_SCALE", d.params.SHIFT_SCALE);
     }},
    {"RANGE",
     [](DumpState& d, uint16_t& e) { return ReadRangeGroup(d.device, e); },
     [](const DumpState& d, Section& s) {
         s.real("DIAP", d.params.DIAP);
         s.real("DIAP_USR", d.params.DIAP_USR);
     }},
    {"FLOAT_TYPE",
     [](DumpState& d, uint16_t& e) { return ReadFloatType(d.device, e); },
     [](const DumpState& d, Section& s) {
         s.number("fltype", d.params.fltype);
         s.add("order", FloatByteOrderText(FloatByteOrderFromCode(d.params.fltype)));
     }},
    {"HEAD_CHECK",
     [](DumpState& d, uint16_t& e) { return ReadHeadCheck(d.device, e); },
     [](const DumpState& d, Section& s) { s.word("XHCHK", d.params.XHCHK); }},
    {"ADC",
     [](DumpState& d, uint16_t& e) { return ReadAdcSettings(d.device, e); },
     [](const DumpState& d, Section& s) {
         const DeviceParams& p = d.params;
         s.number("ADCMAX", p.ADCMAX);
         s.number("ADCMIN", p.ADCMIN);
         s.number("ADCGAIN", p.ADCGAIN);
         s.number("ADCRATE", p.ADCRATE);
         s.number("ADCNS", p.ADCNS);
         s.number("ADCCALIB", p.ADCCALIB);
         s.number("XADC", p.XADC);
         s.number("ADCGAIN2", p.ADCGAIN2);
         s.word("XEPWR", p.XEPWR);
     }},
    {"POLYNOMIAL",
     [](DumpState& d, uint16_t& e) { return ReadPolynomials(d.device, e); },
     &printPolynomials},
    {"LOAD_ERRORS",
     [](DumpState& d, uint16_t& e) { return ReadLoadErrors(d.device, e); },
     [](const DumpState& d, Section& s) { s.words("word", d.params.loadErrors, 1008); }},
    {"CHECKSUM",
     [](DumpState& d, uint16_t& e) { return ReadProgramChecksum(d.device, e); },
     [](const DumpState& d, Section& s) {
         s.word("checksum", d.params.programChecksum);
         s.word("pgmcsacnt1", d.params.pgmcsacnt1);
     }},
    {"METRAN",
     [](DumpState& d, uint16_t& e) { return ReadMetranParams(d.device, e); },
     [](const DumpState& d, Section& s) {
         const DeviceParams& p = d.params;
         s.number("msenstype", p.msenstype);
         s.number("mox", p.mox);
         s.number("mcl", p.mcl);
         s.number("mdest", p.mdest);
         s.number("mprecis", p.mprecis);
         s.number("mmat", p.mmat);
         // All 32 characters: the device keeps and takes back the whole text,
         // though the page shows only the first 16.
         s.text("mdat", DecodeRegisterText(p.mdat));
     }},
    {"USER_REGISTERS",
     [](DumpState& d, uint16_t& e) { return ReadUserRegisters(d.device, e); },
     [](const DumpState& d, Section& s) {
         for (size_t i = 0; i < d.params.USR_REG_HOLD.size(); ++i)
             s.number("USR_REG_HOLD" + FormatUnsigned(unsigned(i)), d.params.USR_REG_HOLD[i]);
     }},
    {"MEASUREMENT",
     [](DumpState& d, uint16_t& e) { return ReadMeasurement(d.device, MeasurementBlock::Live, e); },
     [](const DumpState& d, Section& s) { printMeasurement(d.params.measurement, s); }},
    {"PROCESSING",
     [](DumpState& d, uint16_t& e) { return ReadProcessingValues(d.device, e); },
     [](const DumpState& d, Section& s) { printProcessing(d.params.processing, s); }},
    {"ADC_CODES",
     [](DumpState& d, uint16_t& e) { return ReadAdcCodes(d.device, e); },
     [](const DumpState& d, Section& s) { printAdcCodes(d.params.adcCodes, s); }},
};

std::string failureText(ExchangeStatus status, uint16_t exception)
{
    if (const auto message = exchangeMessage(status, exception))
        return message->text.toStdString();
    return "status 0x" + FormatHex4(status);
}

struct OutputArgs
{
    bool valid = true;
    std::string file; // empty: stdout
};

// "-o FILE" or "--output FILE"; nothing else.
OutputArgs outputArgs(const std::vector<std::string>& args)
{
    if (args.empty())
        return {};
    if (args.size() == 2 && (args[0] == "-o" || args[0] == "--output") && !args[1].empty())
        return {true, args[1]};
    return {false, {}};
}

std::string check(const std::vector<std::string>& args)
{
    return outputArgs(args).valid ? std::string() : "dump: only -o FILE (or --output FILE) may follow";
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
    const OutputArgs output = outputArgs(args);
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
    const std::vector<std::string> failed = dumpDevice(c.transport, waiter, text);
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

std::vector<std::string> dumpDevice(RegisterTransport& transport, Waiter& waiter, std::string& text)
{
    DumpState state(transport, waiter);
    std::vector<std::string> failed;
    for (const DumpGroup& group : kGroups) {
        text += '[';
        text += group.section;
        text += "]\n";
        uint16_t exception = 0;
        const ExchangeStatus status = group.read(state, exception);
        Section section;
        if (readSucceeded(status, exception)) {
            group.print(state, section);
        } else {
            // The mirror may hold part of a group that failed halfway; only
            // the failure is written, never values that were not all read.
            section.add("error", failureText(status, exception));
            failed.emplace_back(group.section);
        }
        for (const auto& [key, value] : section.lines())
            text += key + '=' + value + '\n';
    }
    return failed;
}

Command dumpCommand()
{
    return {"dump", "dump [-o FILE]",
            "read every readable register group and print it as a settings file; -o writes it to FILE", &check, &run};
}

} // namespace kve::cli
