/*
 * Turns the device's measurement record and status words into the page's display texts and flags,
 * counts poll outcomes, and formats the fixed-width log line. The anonymous helpers pad numbers to
 * a fixed width, and ViewMeasurement and MeasurementLogLine build on them and on the unit and
 * error-word tables. The only state kept is in the PollCounters the caller owns.
 */
#include "measurement_decoding.h"

#include "app/numeric.h"

#include <charconv>

namespace kve {
namespace {

// The order the page lists the error words in, which is not the bit order:
// the converter first, as its failure explains the others.
struct ErrorWord
{
    uint16_t mask;
    const char* word;
};
constexpr ErrorWord kErrorWords[] = {
    {0x0010, "АЦП "},   {0x0001, "Сенс. "},     {0x0002, "НПИ "},
    {0x0004, "ВПИ "},   {0x0020, "PWR "},       {0x0040, "Float "},
    {0x0008, "EEPROM "}, {0x0100, "H_EEPROM "}, {0x0200, "PGM_EEPROM "},
};

// Pads to at least two digits with a leading zero, so 7 gives "07"; longer numbers pass unchanged,
// so a four-digit year stays whole.
std::string twoDigits(unsigned value)
{
    std::string text = FormatUnsigned(value);
    return text.size() < 2 ? "0" + text : text;
}

// Right-aligns with spaces and never cuts: text longer than the width comes back as it is and
// widens its column.
std::string padLeft(std::string text, size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

} // namespace

const char* MeasurementUnitText(unsigned unitCode)
{
    static const char* const kUnits[] = {"%",      "МПа",           "кПа",             "Па",
                                         "кгс/см2", "кгс/м2",       "бар",             "Атм физ",
                                         "мм вод столба", "мм ртутн столба", "psi", "миллибар"};
    // A code past the table's twelve entries gives the empty text instead of reading out of
    // bounds.
    return unitCode < std::size(kUnits) ? kUnits[unitCode] : "";
}

std::string MeasurementErrorWords(uint16_t izmerr)
{
    std::string words;
    // Each word carries its own trailing space, so the words come out separated and in the table's
    // order whatever the bit order; mask 0x0011 gives "АЦП Сенс. ".
    for (const ErrorWord& e : kErrorWords)
        if (izmerr & e.mask)
            words += e.word;
    return words;
}

MeasurementView ViewMeasurement(const MeasurementRecord& record, uint16_t izmerr, uint16_t statp,
                                ExchangeStatus status)
{
    MeasurementView view;
    // The top two bits of STATP select the float byte order.
    view.byteOrder = FloatByteOrderText(FloatByteOrderFromCode(statp >> 14));
    view.unit = MeasurementUnitText(UnitCodeOfStatp(statp));
    view.value = FormatFixed4(record.PIZMF.value);
    view.relative = FormatUnsigned(record.relativeValue);
    // The relative value is a fraction of 65536, so 32768 shows as "50.00 %".
    view.percent = FormatFixed2(record.relativeValue * 100.0 / 65536.0) + " %";
    view.temperature = FormatFixed2(record.TIZMF.value);
    view.measurementError = (izmerr & kShownMeasurementErrors) != 0;
    // The shown-errors mask decides the flag, but the words list every table bit that is set,
    // after a leading space.
    view.state = view.measurementError ? " " + MeasurementErrorWords(izmerr) : "Нормальное измерение";
    // The retried bit alone counts too: the value came, but the line is not healthy.
    view.exchangeError = status != 0;
    view.exchange = view.exchangeError ? "Ошибка в обмене" : "Нормальный обмен";
    for (size_t i = 0; i < kContactIndicators.size(); ++i)
        view.contacts[i] = (record.BTN & kContactIndicators[i].mask) != 0;
    return view;
}

// Every call adds a cycle. Bit 0x8000 counts as a retry and any of the low fifteen bits as an
// exchange error, so a status with both counts once in each.
void PollCounters::count(ExchangeStatus status, uint16_t izmerr)
{
    ++cycles;
    if (status & 0x7FFF)
        ++exchangeErrors;
    if (status & 0x8000)
        ++retries;
    if (izmerr & kCountedMeasurementErrors)
        ++measurementErrors;
}

std::string FixedRight(double value, int precision, size_t width)
{
    // In fixed notation, any double fits in 400 characters; if the conversion still fails, the
    // field is blank at full width, so the log's columns stay aligned.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return std::string(width, ' ');
    return padLeft(std::string(buffer, result.ptr), width);
}

std::string HexRight(uint16_t value, size_t width)
{
    char buffer[8];
    // Lowercase hex without leading zeros, so 0x1F at width 4 is "  1f".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return padLeft(std::string(buffer, result.ptr), width);
}

std::string MeasurementLogLine(const MeasurementRecord& record, const LogTime& time)
{
    // The milliseconds in LogTime are not written.
    std::string line = twoDigits(time.day) + ' ' + twoDigits(time.month) + ' ' + twoDigits(time.year) + ' '
                       + twoDigits(time.hour) + ' ' + twoDigits(time.minute) + ' ' + twoDigits(time.second);
    line += "  PIZMF=" + FixedRight(record.PIZMF.value, 4, 11);
    line += " IZMERR=" + HexRight(record.IZMERR, 4);
    line += " TIZMF=" + FixedRight(record.TIZMF.value, 2, 11);
    line += " STATP=" + HexRight(record.STATP, 4);
    line += " BTN=" + HexRight(record.BTN, 4);
    // Each line ends in four spaces and CR LF on every platform.
    line += "    \r\n";
    return line;
}

} // namespace kve
