// SPDX-License-Identifier: MIT
#include "view/measurement_view.h"

#include "view/numeric.h"
#include "view/text_tables.h"

#include <QCoreApplication>

namespace kve {
namespace {

// The order the page lists the error words in, which is not the bit order:
// the converter first, as its failure explains the others.
struct ErrorWord
{
    uint16_t mask;
    const char* word;
};
// PWR, Float and the EEPROM words carry no translation mark; translate returns an untranslated
// source unchanged, so they show as written.
constexpr ErrorWord kErrorWords[] = {
    {0x0010, QT_TRANSLATE_NOOP("kve::MeasurementView", "АЦП ")},
    {0x0001, QT_TRANSLATE_NOOP("kve::MeasurementView", "Сенс. ")},
    {0x0002, QT_TRANSLATE_NOOP("kve::MeasurementView", "НПИ ")},
    {0x0004, QT_TRANSLATE_NOOP("kve::MeasurementView", "ВПИ ")},
    {0x0020, "PWR "},
    {0x0040, "Float "},
    {0x0008, "EEPROM "},
    {0x0100, "H_EEPROM "},
    {0x0200, "PGM_EEPROM "},
};

// The panels' texts in the window's language; the tables hold the Russian ones.
std::string translated(const char* text)
{
    // translate returns the source text when it has no translation, so the Russian table texts are
    // the fallback.
    return QCoreApplication::translate("kve::MeasurementView", text).toStdString();
}

std::string twoDigits(unsigned value)
{
    std::string text = FormatUnsigned(value);
    // Pads only below ten: 7 gives "07". A year of 2024 stays "2024", which is what the log line's
    // YYYY needs.
    return text.size() < 2 ? "0" + text : text;
}

} // namespace

std::string MeasurementErrorWords(uint16_t izmerr)
{
    // Bits 7, 10, 11 and 12-15 have no entry and add nothing. Example: 0x0011 gives "АЦП Сенс. ",
    // the converter first.
    std::string words;
    for (const ErrorWord& e : kErrorWords)
        if (izmerr & e.mask)
            words += translated(e.word);
    return words;
}

MeasurementView ViewMeasurement(const MeasurementRecord& record, uint16_t izmerr, uint16_t statp, ExchangeStatus status)
{
    MeasurementView view;
    // The top two STATP bits select the float byte order.
    view.byteOrder = FloatByteOrderText(FloatByteOrderFromCode(statp >> 14));
    view.unit = MeasurementUnitText(UnitCodeOfStatp(statp));
    view.value = FormatFixed4(record.PIZMF.value);
    view.relative = FormatUnsigned(record.relativeValue);
    // Example: a relative value of 32768 gives 32768 x 100 / 65536 = "50.00 %".
    view.percent = FormatFixed2(record.relativeValue * 100.0 / 65536.0) + " %";
    view.temperature = FormatFixed2(record.TIZMF.value);
    // Bits 12-15 alone show a normal measurement, though PollCounters still counts them.
    view.measurementError = (izmerr & kShownMeasurementErrors) != 0;
    // The leading blank goes before the first word; each word brings its own trailing blank.
    view.state = view.measurementError ? " " + MeasurementErrorWords(izmerr)
                                       : translated(QT_TRANSLATE_NOOP("kve::MeasurementView", "Нормальное измерение"));
    // The retried bit alone counts too: the value came, but the line is not healthy.
    view.exchangeError = status != 0;
    view.exchange = view.exchangeError ? translated(QT_TRANSLATE_NOOP("kve::MeasurementView", "Ошибка в обмене"))
                                       : translated(QT_TRANSLATE_NOOP("kve::MeasurementView", "Нормальный обмен"));
    for (size_t i = 0; i < kContactIndicators.size(); ++i)
        view.contacts[i] = (record.BTN & kContactIndicators[i].mask) != 0;
    return view;
}

MeasurementView ViewMeasurementRead(const MeasurementView& shown, const MeasurementRecord& record,
                                    ExchangeStatus status, uint16_t exception)
{
    // A successful read takes IZMERR and STATP from the record itself, not from the caller.
    if (readSucceeded(status, exception))
        return ViewMeasurement(record, record.IZMERR, record.STATP, status);
    MeasurementView view = shown;
    view.current = false;
    view.measurementError = false;
    view.state = translated(kNoNewMeasurement);
    view.exchangeError = true;
    view.exchange = translated(QT_TRANSLATE_NOOP("kve::MeasurementView", "Ошибка в обмене"));
    // Texts are kept from the earlier view, but no contact stays lit for a reading that did not
    // come.
    view.contacts = {};
    return view;
}

void PollCounters::count(ExchangeStatus status, uint16_t izmerr)
{
    ++cycles;
    // A status carrying both the retried bit and another bit counts as both an exchange error and
    // a retry. Every counter wraps as a uint16_t.
    if (status & ~kRetried)
        ++exchangeErrors;
    if (status & kRetried)
        ++retries;
    // 0xFFF9 leaves out bits 1 and 2. Example: 0x0006 alone is shown on the page but not counted.
    if (izmerr & kCountedMeasurementErrors)
        ++measurementErrors;
}

std::string MeasurementLogLine(const MeasurementRecord& record, const LogTime& time)
{
    // The day comes first and the year is last, each padded to two digits by twoDigits.
    std::string line = twoDigits(time.day) + ' ' + twoDigits(time.month) + ' ' + twoDigits(time.year) + ' '
                       + twoDigits(time.hour) + ' ' + twoDigits(time.minute) + ' ' + twoDigits(time.second);
    line += "  PIZMF=" + FixedRight(record.PIZMF.value, 4, 11);
    line += " IZMERR=" + HexRight(record.IZMERR, 4);
    line += " TIZMF=" + FixedRight(record.TIZMF.value, 2, 11);
    line += " STATP=" + HexRight(record.STATP, 4);
    line += " BTN=" + HexRight(record.BTN, 4);
    // Four blanks, then CR LF, whatever the platform's line ending.
    line += "    \r\n";
    return line;
}

} // namespace kve
