// SPDX-License-Identifier: MIT
#include "view/dump_groups.h"

#include "device/busy_display.h"
#include "device/operations.h"
#include "device/polynomial_coefficients.h"
#include "device/register_fields.h"
#include "link/link_settings.h"
#include "view/exchange_view.h"
#include "view/numeric.h"
#include "view/report_exchange.h"
#include "view/text_tables.h"
#include "view/units.h"

#include <QDateTime>
#include <QString>

namespace kve {

namespace {

// Adds a leading zero below 10, so day 5 prints as "05".
std::string twoDigits(unsigned value)
{
    return (value < 10 ? "0" : "") + FormatUnsigned(value);
}

// The label of a unit code; nothing for a code the device does not define.
std::string unitLabel(uint16_t code)
{
    // UnitLabelText is asked only for codes below kUnitCodes.
    return code < kUnitCodes ? UnitLabelText(code) : "";
}

// For example, day 5, month 3 and year 24 give "05.03.2024".
void printSerialAndDate(const DeviceImage& d, SectionWriter& s)
{
    const ExchangeGroup& g = d.params.exchange;
    // The hook sees each field's name. On the low half of the serial it adds fack_num_new, the two
    // halves assembled into one number, so the file holds the serial whole as well as in words.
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
    // Next to the raw rate and parity codes, the hook adds readable "baud" and "parity" texts. The
    // reader for EXCHANGE parses only the register fields.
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
    // The derived "unit_text" and "sensor_unit_text" lines only describe the codes beside them;
    // the SENSOR reader parses only register fields.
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

// The coefficients in the polynomial files' order, then the tail of the
// coefficient frames and the rest of the area no other group decodes (the
// sensor information and the Metran group are read by their own operations).
void printPolynomials(const DeviceImage& d, SectionWriter& s)
{
    // Coefficients are printed as reals in kCoefficients order, which readPolynomials does not
    // depend on.
    for (const Coefficient& c : kCoefficients)
        s.real(c.name(), CoefficientValue(d.params.polynomials, c));
    const auto& image = d.params.polynomialImage;
    // Maps a register address to its place in polynomialImage, which begins at
    // kPolynomialImageStart. The address must lie inside the image.
    const auto at = [&](unsigned address) { return image.begin() + (address - kPolynomialImageStart); };
    const unsigned afterSensorInfo = reg::kSensorInfo + fields::kSensorInfo.count;
    // Prints two runs of raw words, skipping the sensor information between them. The start
    // address lets readPolynomials find each word under "word" plus its decimal address.
    s.words("word", std::span<const uint16_t>(at(reg::kPolynomialsAfterCoefficients), at(reg::kSensorInfo)),
            reg::kPolynomialsAfterCoefficients);
    s.words("word", std::span<const uint16_t>(at(afterSensorInfo), at(reg::kMetran)), afterSensorInfo);
}

// The coefficients by name, whatever their order in the file, and the words
// after them that go back with a polynomial write.
std::string readPolynomials(const SavedKeys& section, DeviceImage& d)
{
    // Every coefficient is required. The first missing or bad one returns its error, but the
    // coefficients parsed before it are already stored in d.
    for (const Coefficient& c : kCoefficients) {
        const std::string key = c.name();
        const std::string* text = section.find(key);
        if (!text)
            return key + ": нет значения";
        // The parsed value is stored in the coefficient's slot in d's polynomials.
        if (std::string error = floatValue(key, *text, CoefficientValue(d.params.polynomials, c)); !error.empty())
            return error;
    }
    auto& image = d.params.polynomialImage;
    // Every address from kPolynomialsAfterCoefficients up to, but not including,
    // kPolynomialWriteEnd must have its word, because these go back with the polynomial write.
    for (unsigned address = reg::kPolynomialsAfterCoefficients; address < reg::kPolynomialWriteEnd; ++address) {
        const std::string key = "word" + FormatUnsigned(address);
        const std::string* text = section.find(key);
        // A missing key and a text that is not a number from 0 to 65535 both give nullopt. The
        // error text tells the two cases apart by whether text is null.
        const auto value = text ? unsignedText(*text, 0xFFFF) : std::nullopt;
        if (!value)
            return key + (text ? ": \"" + *text + "\" не число от 0 до 65535" : ": нет значения");
        image[address - kPolynomialImageStart] = uint16_t(*value);
    }
    // An empty string means success, as with every reader and check in this file.
    return {};
}

// One shared object handed to each operation that takes a busy display, since a dump has no page
// to show progress on.
NoBusyDisplay gNoBusy;

// A link the device is moved to must be one it can answer on and the PC can
// follow it to: a hand-edited address, rate or parity outside these would
// leave the device unreachable.
std::string linkValuesError(const ExchangeGroup& g)
{
    // The address follows the same rule as a typed one. For example, ser_spd_new 11 fails with
    // "ser_spd_new: 11 не код скорости от 3 до 10".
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
    {"IDENTITY", [](DeviceContext& c, DeviceImage& d, uint16_t& e) { return ReadIdentity(c, d.identity, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.words("word", d.identity, reg::kIdentity); }},
    {"MODEL", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadModel(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         // One field, the model word, from the identity area of the exchange group.
         s.fields(fields::kIdentityArea, reg::kModel, 1, d.params.exchange);
     }},
    {"SERIAL_AND_DATE", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadSerialAndDate(c, e); },
     &printSerialAndDate},
    {"VERSIONS", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadVersions(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         s.fields(fields::kIdentityArea, reg::kVersions, 2, d.params.exchange);
     }},
    {"EXCHANGE", [](DeviceContext& c, DeviceImage& d, uint16_t& e) { return ReadExchangeParams(c, d.replyDelay, e); },
     &printExchange,
     [](const SavedKeys& saved, DeviceImage& d) {
         // Parsed values go to exchangeToWrite, leaving exchange as it was read from the device.
         // The link fields are parsed first, then the reply delay, then the link check; the first
         // error stops the chain.
         SectionReader r(saved);
         ExchangeGroup& g = d.params.exchangeToWrite;
         std::string error = r.fields(fields::kIdentityArea, reg::kLinkParams, 3, g);
         if (error.empty())
             error = r.fields(fields::kReplyDelay, g);
         if (error.empty())
             error = linkValuesError(g);
         // d.replyDelay is set even when an error is returned, and WriteExchangeParams sends it
         // from there.
         d.replyDelay = g.DELY;
         return error;
     },
     // The byte order goes with the link: one operation writes them all.
     [](DeviceContext& c, DeviceImage& d, uint16_t& e) { return WriteExchangeParams(c, d.replyDelay, e); }, true},
    {"WATCHDOG", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadWatchdog(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kLinkArea, reg::kWatchdog, 1, d.params); }},
    {"TIME_GAP", [](DeviceContext& c, DeviceImage& d, uint16_t& e) { return ReadTimeGapDev(c, d.timeGapDev, e); },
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
         // Four runs of the kSensorSettings field block: three words from its start, XFSET, NS and
         // six cutoffs. The first run that fails ends the read with its error.
         for (const auto& [first, count] : {std::pair<uint16_t, uint16_t>{reg::kSensorSettings, 3},
                                            {reg::kXFSET, 1},
                                            {reg::kNS, 1},
                                            {reg::kCutoffs, 6}})
             if (std::string error = r.fields(block, first, count, p); !error.empty())
                 return error;
         if (std::string error = r.fields(fields::kUserText, p); !error.empty())
             return error;
         return r.fields(fields::kDisplayDigits, p);
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteSensorSettings(c, gNoBusy, e); }},
    {"SHIFT", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadShiftGroup(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         // Two words at kSHIFT and four user-trim words. The reader below parses the same two runs
         // in the same order.
         s.fields(fields::kSensorSettings, reg::kSHIFT, 2, d.params);
         s.fields(fields::kUserTrim, reg::kUserTrim, 4, d.params);
     },
     [](const SavedKeys& saved, DeviceImage& d) {
         SectionReader r(saved);
         std::string error = r.fields(fields::kSensorSettings, reg::kSHIFT, 2, d.params);
         // The user-trim run is parsed only when the first run succeeded.
         return error.empty() ? r.fields(fields::kUserTrim, reg::kUserTrim, 4, d.params) : error;
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteShiftGroup(c, e); }, false, true},
    {"RANGE", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadRangeGroup(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         // The range's two words and the user range's two words; parsed in this order by the
         // reader below.
         s.fields(fields::kSensorSettings, reg::kDIAP, 2, d.params);
         s.fields(fields::kUserTrim, reg::kDIAP_USR, 2, d.params);
     },
     [](const SavedKeys& saved, DeviceImage& d) {
         SectionReader r(saved);
         std::string error = r.fields(fields::kSensorSettings, reg::kDIAP, 2, d.params);
         return error.empty() ? r.fields(fields::kUserTrim, reg::kDIAP_USR, 2, d.params) : error;
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteRangeGroup(c, e); }, false, true},
    {"FLOAT_TYPE", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadFloatType(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         // The code, followed by "order", the byte order spelled out from the same code.
         s.fields(fields::kSensorSettings, reg::kFloatType, 1, d.params);
         s.add("order", FloatByteOrderText(FloatByteOrderFromCode(d.params.fltype)));
     },
     [](const SavedKeys& saved, DeviceImage& d) {
         std::string error = SectionReader(saved).fields(fields::kSensorSettings, reg::kFloatType, 1, d.params);
         // The byte order has only four codes. This group has no write of its own: as the EXCHANGE
         // entry notes, that write carries it.
         if (error.empty() && d.params.fltype > 3)
             error = "fltype: порядок байт бывает только 0, 1, 2 или 3";
         return error;
     },
     nullptr, true},
    {"HEAD_CHECK", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadHeadCheck(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kXHCHK, d.params); },
     [](const SavedKeys& saved, DeviceImage& d) { return SectionReader(saved).fields(fields::kXHCHK, d.params); },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteHeadCheck(c, gNoBusy, e); }},
    {"ADC", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadAdcSettings(c, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         // The ADC settings block followed by the XEPWR block; the reader parses them in the same
         // order and stops at the first error.
         s.fields(fields::kAdcSettings, d.params);
         s.fields(fields::kXEPWR, d.params);
     },
     [](const SavedKeys& saved, DeviceImage& d) {
         SectionReader r(saved);
         std::string error = r.fields(fields::kAdcSettings, d.params);
         return error.empty() ? r.fields(fields::kXEPWR, d.params) : error;
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteAdcSettings(c, e); }, false, true},
    {"POLYNOMIAL", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadPolynomials(c, e); }, &printPolynomials,
     &readPolynomials, [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WritePolynomials(c, gNoBusy, e); },
     false, true},
    {"LOAD_ERRORS", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadLoadErrors(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kLoadErrors, d.params); }},
    {"CHECKSUM", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadProgramChecksum(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kChecksum, d.params); }},
    // All 32 characters of mdat: the device keeps and takes back the whole
    // text, though the page shows only the first 16.
    {"METRAN", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadMetranParams(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kMetran, d.params); },
     [](const SavedKeys& saved, DeviceImage& d) { return SectionReader(saved).fields(fields::kMetran, d.params); },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteMetranParams(c, e); }},
    {"USER_REGISTERS", [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadUserRegisters(c, e); },
     [](const DeviceImage& d, SectionWriter& s) { s.fields(fields::kUserRegisters, d.params); },
     [](const SavedKeys& saved, DeviceImage& d) {
         // The whole user-register block is parsed and returned to WriteUserRegisters as one unit.
         return SectionReader(saved).fields(fields::kUserRegisters, d.params);
     },
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return WriteUserRegisters(c, e); }},
    {"MEASUREMENT",
     [](DeviceContext& c, DeviceImage&, uint16_t& e) { return ReadMeasurement(c, MeasurementBlock::Live, e); },
     [](const DeviceImage& d, SectionWriter& s) {
         // After the PIZMF field, "order" spells out the measurement's own byte order.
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

// Uses exchangeMessage's text when it gives one; otherwise, for example, status 0x12 gives "status
// 0x0012".
std::string failureText(ExchangeStatus status, uint16_t exception, const PortIdentity& port, Wording wording)
{
    if (const auto message = exchangeMessage(status, exception, port, wording))
        return message->text.toStdString();
    return "status 0x" + FormatHex4(status);
}

} // namespace

std::span<const DumpGroup> DumpGroups()
{
    // Table order is the order of reading and restoring.
    return kGroups;
}

const DumpGroup* FindDumpGroup(const std::string& section)
{
    // Exact, case-sensitive match of the section name. An unknown name, such as one from a
    // hand-edited file, gives nullptr.
    for (const DumpGroup& group : kGroups)
        if (section == group.section)
            return &group;
    return nullptr;
}

DumpLines PrintedSection(const DumpGroup& group, const DeviceImage& image)
{
    // Prints into a fresh writer, so the lines hold only this group's output.
    SectionWriter writer;
    group.print(image, writer);
    return writer.take();
}

std::vector<std::string> DeviceDump::failed() const
{
    std::vector<std::string> names;
    // Lists the names of failed groups in read order. A dump that stopped early does not list the
    // groups it never reached.
    for (const DumpSection& s : sections)
        if (!s.read)
            names.push_back(s.name);
    return names;
}

const DumpSection* DeviceDump::section(const std::string& name) const
{
    // Returns nullptr for a section the dump never reached.
    for (const DumpSection& s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

std::optional<uint32_t> DumpSerial(const DeviceDump& dump)
{
    const DumpSection* serial = dump.section("SERIAL_AND_DATE");
    // Values are returned only after a successful read of that group, never from a mirror filled
    // partly or not at all.
    if (!serial || !serial->read)
        return std::nullopt;
    const ExchangeGroup& g = dump.image.params.exchange;
    return AssemblePair(g.fack_num_new_hi, g.fack_num_new_lo);
}

DeviceDump ReadDeviceDump(RegisterTransport& transport, Waiter& waiter, bool keepGoing, const PortIdentity& port)
{
    DumpReadOptions options;
    // Every other option keeps its default.
    options.keepGoing = keepGoing;
    return ReadDeviceDump(transport, waiter, options, port);
}

DeviceDump ReadDeviceDump(RegisterTransport& transport, Waiter& waiter, const DumpReadOptions& options,
                          const PortIdentity& port)
{
    DeviceDump dump;
    // Format strings give the same digits in every locale.
    const QDateTime now = QDateTime::currentDateTime();
    dump.date = now.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    dump.time = now.toString(QStringLiteral("HH:mm:ss")).toStdString();
    // When both parts are set, the text is "name (path)". Otherwise it is whichever one is
    // non-empty, or an empty string if neither is.
    dump.port = (port.name.isEmpty() || port.devicePath.isEmpty()
                     ? port.name + port.devicePath
                     : QStringLiteral("%1 (%2)").arg(port.name, port.devicePath))
                    .toStdString();
    // All groups read into the same params mirror, so a group that repeats words of the sensor
    // block refreshes them there.
    DeviceContext device{transport, waiter, dump.image.params};
    for (const DumpGroup& group : kGroups) {
        // Checked before each group, so a stopped dump keeps every section finished so far.
        if (options.stop && options.stop()) {
            dump.stopped = true;
            return dump;
        }
        // Reports the section about to be read, for progress display.
        if (options.reading)
            options.reading(group.section);
        uint16_t exception = 0;
        const ExchangeStatus status = group.read(device, dump.image, exception);
        // A device that does not answer the first group at all will not answer
        // the others either, and a line that brings only what is not an
        // answer (no frame that checks out, no exception in the device's own
        // word) will not bring one for the others; asking each of them would
        // take minutes.
        const bool noAnswer = !readSucceeded(status, exception) && !(status & kDeviceException);
        // Only the first group can end the dump as silent, and keepGoing overrides this. A silent
        // dump holds no sections.
        if (&group == &kGroups[0] && noAnswer && !options.keepGoing) {
            dump.silent = true;
            dump.silence = failureText(status, exception, port, Wording::Shown);
            dump.silentStatus = status;
            return dump;
        }
        // The section is marked read only when readSucceeded accepts the status and exception
        // word.
        DumpSection section{group.section, {}, readSucceeded(status, exception)};
        if (section.read) {
            section.lines = PrintedSection(group, dump.image);
        } else {
            // The mirror may hold part of a group that failed halfway; only
            // the failure is written, never values that were not all read.
            // The file's words, whatever language the tool speaks.
            section.lines = {{"error", failureText(status, exception, port, Wording::Filed)}};
        }
        dump.sections.push_back(std::move(section));
        // After a later group gets no answer, stillThere decides whether to go on. The failed
        // section is already stored, so a lost dump records its error.
        if (&group != &kGroups[0] && noAnswer && options.stillThere && !options.stillThere()) {
            dump.lost = true;
            dump.lostAt = group.section;
            return dump;
        }
    }
    return dump;
}

bool IsCalibrationSection(const std::string& section)
{
    const DumpGroup* group = FindDumpGroup(section);
    // An unknown section is never counted as calibration.
    return group && group->calibration;
}

bool IsLiveSection(const std::string& section)
{
    // These three groups hold live readings that change between reads.
    return section == "MEASUREMENT" || section == "PROCESSING" || section == "ADC_CODES";
}

} // namespace kve
