// SPDX-License-Identifier: MIT
#include "view/exchange_view.h"

#include "view/choice_lists.h"
#include "view/numeric.h"
#include "view/text_tables.h"

#include <QCoreApplication>
#include <algorithm>

namespace kve {

namespace {

// Converts between the device's exchange registers and the texts and list choices of the exchange
// page. ViewExchangePage fills an ExchangeView from params.exchangeToWrite; the Parse functions
// check what the user typed and stop with a message at the first bad field. The Take functions
// copy an accepted input back into exchangeToWrite, fltype and the caller's reply delay without
// checking it, so parsing must come first. SwitchSerialView and ByteGapFromText serve single
// fields.
QString number(uint32_t value)
{
    return QString::fromStdString(FormatUnsigned(value));
}

// A typed register value: what does not fit 16 bits is refused, not wrapped.
Parsed<uint16_t> parse16(const QString& text)
{
    const Parsed<uint32_t> parsed = ParseFieldUnsigned(text.toStdString(), 0xFFFF);
    return {static_cast<uint16_t>(parsed.value), parsed.failed};
}

Parsed<uint32_t> parse32(const QString& text)
{
    return ParseFieldUnsigned(text.toStdString(), 0xFFFFFFFF);
}

constexpr uint16_t kMaxReplyDelay = 255;
constexpr uint16_t kMaxByteGap = 255;

// The entry of a list whose entry i stands for first + i, or none.
int entry(uint16_t value, uint16_t first, int count)
{
    // Example: with a 31-entry day list and first 1, day 31 maps to index 30, while 0 or 32 gives
    // kNoSelection; the range is checked before the subtraction is used.
    return value >= first && value - first < count ? int(value - first) : kNoSelection;
}

QString entryText(const QStringList& entries, int index)
{
    // Only kNoSelection is special; any other index is used as given, and entry produces only
    // indices inside the list.
    return index == kNoSelection ? QString() : entries[index];
}

std::optional<uint16_t> selected(int index, int offset)
{
    // Any negative index means nothing chosen; offset turns a list index back into the register
    // value, undoing entry.
    if (index < 0)
        return std::nullopt;
    return uint16_t(index + offset);
}

struct SerialHalves
{
    uint16_t high = 0;
    uint16_t low = 0;
};

// The serial number from the view shown: the whole 32-bit number, or its two
// halves; nothing when the text is not a number that fits.
std::optional<SerialHalves> serialOf(bool longView, const SerialTexts& texts)
{
    if (longView) {
        const Parsed<uint32_t> whole = parse32(texts.whole);
        if (whole.failed)
            return std::nullopt;
        // Example: 0x00012345 splits into high 1 and low 0x2345 (9029).
        return SerialHalves{uint16_t(whole.value >> 16), uint16_t(whole.value & 0xFFFF)};
    }
    const Parsed<uint16_t> low = parse16(texts.low);
    const Parsed<uint16_t> high = parse16(texts.high);
    // Both halves must parse for a serial to result.
    if (low.failed || high.failed)
        return std::nullopt;
    return SerialHalves{high.value, low.value};
}

} // namespace

uint16_t ParityOfBoxes(bool parityOn, bool parityEven)
{
    // parityEven counts only when parity is on.
    return !parityOn ? kParityNone : parityEven ? kParityEven : kParityOdd;
}

QString ParitySummary(uint16_t portNumber, uint16_t speedCode, uint16_t parityCode)
{
    QString text = PortName(portNumber) + QStringLiteral(", ");
    const char* rate = BaudRateText(speedCode);
    // An unknown speed code has an empty rate text and shows "?"; a known rate is followed by " ,"
    // before the parity words.
    text += *rate ? QLatin1String(rate) + QLatin1String(" ,") : QLatin1String("?");
    switch (parityCode) {
    case kParityOdd:
        text += QCoreApplication::translate("kve::ExchangeView", "нечетный паритет ");
        break;
    case kParityEven:
        text += QCoreApplication::translate("kve::ExchangeView", "четный паритет ");
        break;
    // Any code other than odd or even, kParityNone included, reads as no parity.
    default:
        text += QCoreApplication::translate("kve::ExchangeView", "без паритета ");
        break;
    }
    return text;
}

ExchangeView ViewExchangePage(const DeviceParams& params, bool longSerial, uint16_t portNumber)
{
    const ExchangeGroup& g = params.exchangeToWrite;
    ExchangeView view;
    view.model = number(g.model_new);
    view.serialHigh = number(g.fack_num_new_hi);
    view.serialLow = number(g.fack_num_new_lo);
    // The whole view is the high half shifted up 16 bits over the low half, the same split
    // serialOf makes.
    view.serialWhole = number(uint32_t(g.fack_num_new_hi) << 16 | g.fack_num_new_lo);
    view.longSerial = longSerial;

    const QStringList days = DayChoices();
    const QStringList months = MonthChoices();
    const QStringList years = YearChoices();
    view.day = entry(g.day_new, 1, int(days.size()));
    view.month = entry(g.month_new, 1, int(months.size()));
    // Years start at offset 0 while days and months start at 1, matching the offsets
    // ParseExchangePageFields passes to selected.
    view.year = entry(g.year_new, 0, int(years.size()));
    // Fixed runs of 16 and 18 blanks space the three texts on one line; a part without selection
    // is left empty.
    view.date = entryText(days, view.day) + QString(16, u' ') + entryText(months, view.month) + QString(18, u' ')
                + entryText(years, view.year);

    // An unknown speed code leaves baud at ExchangeView's default.
    if (isSpeedCode(g.ser_spd_new))
        view.baud = g.ser_spd_new - kFirstSpeedCode;
    view.parityOn = parityOn(g.ser_parity_new);
    view.parityEven = g.ser_parity_new == kParityEven;
    view.paritySummary = ParitySummary(portNumber, g.ser_spd_new, g.ser_parity_new);
    // The list holds 0..247; an address it does not hold leaves it as it is.
    if (g.Net_num_new < AddressChoices().size())
        view.address = g.Net_num_new;

    // fltype 0..3 selects a byte-order entry; any other value shows no selection, and
    // ParseLinkParamsFields then sends 0 for it.
    view.byteOrder = params.fltype <= 3 ? int(params.fltype) : kNoSelection;
    view.replyDelay = number(g.DELY);
    view.software = number(g.soft_new);
    view.hardware = number(g.hard_new);
    return view;
}

Gathered<LinkParamsInput> ParseLinkParamsFields(const ExchangeFields& f)
{
    LinkParamsInput in;
    in.speedCode = SpeedCodeOfEntry(f.baud);
    in.parity = ParityOfBoxes(f.parityOn, f.parityEven);
    // No address choice gives nullopt, and TakeLinkParams then keeps the held address.
    in.address = selected(f.address, 0);
    const Parsed<uint16_t> delay = parse16(f.replyDelay);
    if (delay.failed)
        return Gathered<LinkParamsInput>::failure(QCoreApplication::translate(
            "kve::ExchangeView", "Вводимое время задержки не получается представить целым числом."));
    // Example: 300 becomes 255 with a warning, and the input still counts as accepted.
    in.replyDelay = std::min(delay.value, kMaxReplyDelay);
    if (delay.value > kMaxReplyDelay)
        in.warnings << QCoreApplication::translate("kve::ExchangeView", "Время задержки будет ограничено 255 мс.");
    // A byte order outside 0..3 is sent as 0 rather than refused.
    in.fltype = f.byteOrder >= 0 && f.byteOrder <= 3 ? uint16_t(f.byteOrder) : uint16_t(0);
    return {in, {}};
}

Gathered<ExchangePageInput> ParseExchangePageFields(const ExchangeFields& f)
{
    using Result = Gathered<ExchangePageInput>;
    ExchangePageInput in;
    const Parsed<uint16_t> model = parse16(f.model);
    if (model.failed)
        return Result::failure(ModelNotANumberText());
    in.model = model.value;

    // Only the texts of the view the user has shown (longSerial) are parsed; the other view's
    // texts are ignored.
    const std::optional<SerialHalves> serial = serialOf(f.longSerial, {f.serialHigh, f.serialLow, f.serialWhole});
    if (!serial)
        return Result::failure(SerialNotANumberText());
    in.serialHigh = serial->high;
    in.serialLow = serial->low;

    in.day = selected(f.day, 1);
    in.month = selected(f.month, 1);
    in.year = selected(f.year, 0);

    // Within this parse only the reply delay can fail; the delay warning travels inside in.link.
    const Gathered<LinkParamsInput> link = ParseLinkParamsFields(f);
    if (!link.ok())
        return Result::failure(link.error);
    in.link = link.value;

    const Parsed<uint16_t> hardware = parse16(f.hardware);
    if (hardware.failed)
        return Result::failure(QCoreApplication::translate(
            "kve::ExchangeView", "Вводимые данные версии железа не получается представить целым числом."));
    in.hardware = hardware.value;
    const Parsed<uint16_t> software = parse16(f.software);
    if (software.failed)
        return Result::failure(QCoreApplication::translate(
            "kve::ExchangeView", "Вводимые данные версии ПО не получается представить целым числом."));
    in.software = software.value;
    return {in, {}};
}

void TakeLinkParams(const LinkParamsInput& in, DeviceParams& params, uint16_t& replyDelay)
{
    ExchangeGroup& g = params.exchangeToWrite;
    g.ser_spd_new = in.speedCode;
    g.ser_parity_new = in.parity;
    // Without an address choice Net_num_new keeps its held value.
    if (in.address)
        g.Net_num_new = *in.address;
    g.DELY = in.replyDelay;
    // The delay goes both into the register group and into the caller's copy.
    replyDelay = in.replyDelay;
    params.fltype = in.fltype;
}

void TakeExchangePage(const ExchangePageInput& in, DeviceParams& params, uint16_t& replyDelay)
{
    ExchangeGroup& g = params.exchangeToWrite;
    g.model_new = in.model;
    g.fack_num_new_hi = in.serialHigh;
    g.fack_num_new_lo = in.serialLow;
    // A hidden date list without selection (a value read out of its range)
    // keeps the value held rather than sending a made-up one.
    g.day_new = in.day.value_or(g.day_new);
    g.month_new = in.month.value_or(g.month_new);
    g.year_new = in.year.value_or(g.year_new);
    TakeLinkParams(in.link, params, replyDelay);
    g.hard_new = in.hardware;
    g.soft_new = in.software;
}

QString NewAddressError(uint16_t address)
{
    // Addresses 1..247 pass; 0 and 248 and above get this message.
    if (address >= 1 && address <= 247)
        return {};
    return QCoreApplication::translate(
               "kve::ExchangeView",
               "Прибору можно назначить сетевой адрес от 1 до 247: с адресом %1 он перестанет отвечать.")
        .arg(address);
}

std::optional<SerialTexts> SwitchSerialView(bool nowLong, const SerialTexts& shown)
{
    // The view that was shown is the one the user saw and typed into.
    const std::optional<SerialHalves> serial = serialOf(!nowLong, shown);
    if (!serial)
        return std::nullopt;
    // All three texts are rebuilt from one parsed value, so both views agree: high 1 and low 9029
    // also give whole 74565.
    return SerialTexts{number(serial->high), number(serial->low), number(uint32_t(serial->high) << 16 | serial->low)};
}

Parsed<uint16_t> ByteGapFromText(const QString& text)
{
    // The limit is 255; the failed flag of the parse is passed on unchanged.
    const Parsed<uint32_t> gap = ParseFieldUnsigned(text.toStdString(), kMaxByteGap);
    return {static_cast<uint16_t>(gap.value), gap.failed};
}

} // namespace kve
