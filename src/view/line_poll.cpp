// SPDX-License-Identifier: MIT
#include "view/line_poll.h"

#include "device/device_context.h"
#include "device/operations.h"
#include "device/register_text.h"
#include "link/link_codes.h"
#include "view/measurement_view.h"
#include "view/numeric.h"
#include "view/text_tables.h"
#include "view/units.h"

#include <QCoreApplication>
#include <QDateTime>

#include <QList>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

namespace kve {

namespace {

// QT_TRANSLATE_NOOP only marks the Russian word for translation and returns it unchanged;
// LineDeviceLinkText translates it. Any code other than odd or even, including an unknown one,
// reads as no parity.
const char* parityWord(uint16_t parity)
{
    switch (parity) {
    case kParityOdd:
        return QT_TRANSLATE_NOOP("kve::LinePoll", "нечёт");
    case kParityEven:
        return QT_TRANSLATE_NOOP("kve::LinePoll", "чёт");
    default:
        return QT_TRANSLATE_NOOP("kve::LinePoll", "без паритета");
    }
}

QString trimmedText(const std::string& text)
{
    return QString::fromStdString(text).trimmed();
}

// The rate text must equal a code's BaudRateText exactly ("19200" matches, "19 200" does not).
// Codes are tried from kFirstSpeedCode through kLastSpeedCode inclusive.
std::optional<uint16_t> speedCodeOfRate(QStringView rate)
{
    for (uint16_t code = kFirstSpeedCode; code <= kLastSpeedCode; ++code)
        if (rate == QLatin1String(BaudRateText(code)))
            return code;
    return std::nullopt;
}

std::optional<uint16_t> parityOfName(QStringView name)
{
    // Codes from kParityNone up to, but not including, kParityCodes are tried against ParityName.
    for (uint16_t code = kParityNone; code < kParityCodes; ++code)
        if (name == QLatin1String(ParityName(code)))
            return code;
    return std::nullopt;
}

} // namespace

QString LineDeviceLinkText(const LineDevice& device)
{
    if (!device.ownLine())
        return QCoreApplication::translate("kve::LinePoll", "как в строке связи");
    return QStringLiteral("%1, %2").arg(QLatin1String(BaudRateText(device.baudIndex)),
                                        QCoreApplication::translate("kve::LinePoll", parityWord(device.parity)));
}

QString LineDevicesText(const std::vector<LineDevice>& devices)
{
    QStringList items;
    // A device on its own line is written as address/rate/parity-name; a typed device is written
    // as its address alone. LineDevicesFromText reads back both forms.
    for (const LineDevice& d : devices)
        items << (d.ownLine() ? QStringLiteral("%1/%2/%3")
                                    .arg(d.address)
                                    .arg(QLatin1String(BaudRateText(d.baudIndex)), QLatin1String(ParityName(d.parity)))
                              : QString::number(d.address));
    return items.join(u',');
}

std::vector<LineDevice> LineDevicesFromText(QStringView text)
{
    std::vector<LineDevice> devices;
    // Empty items, as in "1,,3", are skipped. Each item is trimmed before it is split at '/'.
    for (const QStringView item : text.split(u',', Qt::SkipEmptyParts)) {
        const QList<QStringView> parts = item.trimmed().split(u'/');
        bool ok = false;
        // split always returns at least one part, so parts[0] exists even for an item without '/'.
        const uint address = parts[0].toUInt(&ok);
        // Only Modbus slave addresses 1 to 247 are kept; "0", "248" or "x" drops the whole item.
        if (!ok || address < 1 || address > 247)
            continue;
        // Until the item shows a rate and parity, the device is a typed one (baud index 0), which
        // is asked on the link bar's line.
        LineDevice device{uint16_t(address), 0, 0};
        // Exactly three parts need both a known rate and a known parity, or the item is dropped;
        // two parts, or four and more, are also dropped.
        if (parts.size() == 3) {
            const auto code = speedCodeOfRate(parts[1]);
            const auto parity = parityOfName(parts[2]);
            if (!code || !parity)
                continue;
            device.baudIndex = *code;
            device.parity = *parity;
        } else if (parts.size() != 1) {
            continue;
        }
        // Only a device equal in address, rate and parity is a duplicate. The same address on two
        // different lines gives two entries.
        if (std::find(devices.begin(), devices.end(), device) == devices.end())
            devices.push_back(device);
    }
    return devices;
}

std::vector<LineDevice> LineDevicesFromFound(const FoundList& found)
{
    std::vector<LineDevice> devices;
    // An entry with baud index 0 is skipped, since that index would turn it into a device asked on
    // the bar's line.
    for (const FoundDevice& f : found)
        if (f.baudIndex != 0)
            devices.push_back({f.address, f.baudIndex, f.parity});
    return devices;
}

std::vector<LineDevice> WithTypedAddresses(std::vector<LineDevice> devices, const std::vector<uint16_t>& addresses)
{
    // An address already present in any form, on its own line or typed, is not added again. A
    // repeated address in the input is added once, because its first copy is already in devices
    // when the repeat is checked.
    for (const uint16_t address : addresses)
        if (std::none_of(devices.begin(), devices.end(),
                         [address](const LineDevice& d) { return d.address == address; }))
            devices.push_back({address, 0, 0});
    return devices;
}

LineRowView ViewLineRow(const LineRow& row)
{
    LineRowView view;
    view.address = QString::number(row.device.address);
    view.link = LineDeviceLinkText(row.device);
    // Until the identity read has succeeded, serial and userText stay empty rather than showing
    // zero.
    if (row.identityRead) {
        view.serial = QString::number(row.serialNumber);
        view.userText = row.userText;
    }
    view.errors = QString::number(row.errors);
    view.retries = QString::number(row.retries);
    // Values come from the last good reading even when the latest read failed; stale marks that
    // case below.
    if (row.everGood) {
        const MeasurementRecord& r = row.lastGood.record;
        const MeasurementView m = ViewMeasurement(r, r.IZMERR, r.STATP, row.lastGood.status);
        view.value = trimmedText(m.value);
        if (!m.unit.empty())
            view.value += u' ' + QString::fromStdString(m.unit);
        view.percent = trimmedText(FormatFixed2(row.lastGood.percent()));
        view.temperature = trimmedText(m.temperature);
        view.state = trimmedText(m.state);
        // A measurement error whose state text is empty still gets a label, so the yellow state
        // cell is never blank.
        if (m.measurementError && view.state.isEmpty())
            view.state = QCoreApplication::translate("kve::LinePoll", "Ошибка измерения");
        view.measurementError = m.measurementError;
        view.lastGoodTime = QDateTime::fromMSecsSinceEpoch(row.lastGood.time).toString(QStringLiteral("HH:mm:ss.zzz"));
    }
    // A time of 0 means the row has never been read, because every read sets the time from the
    // clock.
    if (row.last.time == 0) {
        view.exchange = QString();
    } else if (row.last.good) {
        view.exchange = (row.last.status & kRetried)
                            ? QCoreApplication::translate("kve::LinePoll", "Норма (после переспроса)")
                            : QCoreApplication::translate("kve::LinePoll", "Норма");
    } else {
        view.exchangeError = true;
        // No answer is tested first, then a Modbus exception code. Only when neither applies is
        // the raw status shown as four hex digits.
        view.exchange = noDeviceAnswered(row.last.status, row.last.exception)
                            ? QCoreApplication::translate("kve::LinePoll", "Нет ответа")
                        : row.last.exception != 0
                            ? QCoreApplication::translate("kve::LinePoll", "Исключение %1").arg(row.last.exception)
                            : QCoreApplication::translate("kve::LinePoll", "Ошибка обмена 0x%1")
                                  .arg(QString::fromStdString(FormatHex4(row.last.status)));
    }
    view.stale = row.everGood && !row.last.good;
    return view;
}

LinePoll::LinePoll(RegisterTransport& transport, Waiter& waiter, LinkSettings& link, LinkControl& linkControl)
    : m_transport(transport), m_waiter(waiter), m_link(link), m_linkControl(linkControl),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

void LinePoll::setDevices(const std::vector<LineDevice>& devices)
{
    std::vector<LineRow> rows;
    // Rows are rebuilt in the new list's order. A device equal in address and line keeps its
    // identity, counters and readings, while a device whose line has changed starts empty. If the
    // new list holds one device twice, both entries copy the same kept row.
    for (const LineDevice& device : devices) {
        // A device kept keeps what is known of it.
        const auto kept = std::find_if(m_rows.begin(), m_rows.end(),
                                       [&device](const LineRow& r) { return r.device == device; });
        LineRow row;
        row.device = device;
        rows.push_back(kept != m_rows.end() ? *kept : row);
    }
    m_rows = std::move(rows);
}

std::vector<LineDevice> LinePoll::devices() const
{
    std::vector<LineDevice> devices;
    for (const LineRow& row : m_rows)
        devices.push_back(row.device);
    return devices;
}

void LinePoll::resetCounters()
{
    for (LineRow& row : m_rows)
        row.errors = row.retries = 0;
}

void LinePoll::moveLink(uint16_t baudIndex, uint16_t parity)
{
    // Setting the same rate and parity again does not reopen the port.
    if (m_link.baudIndex == baudIndex && m_link.parity == parity)
        return;
    m_link.baudIndex = baudIndex;
    m_link.parity = parity;
    m_linkControl.ReopenPort(false);
}

std::vector<LineReading> LinePoll::RunCycle(const std::function<bool()>& stop)
{
    // The bar's settings are captured once, before the loop: devices without a line of their own
    // use them, and they are put back after the cycle.
    const uint16_t barBaud = m_link.baudIndex;
    const uint16_t barParity = m_link.parity;
    const uint16_t barAddress = m_link.netAddress;
    const auto lineOf = [&](const LineRow& row) {
        return row.device.ownLine() ? std::pair{row.device.baudIndex, row.device.parity}
                                    : std::pair{barBaud, barParity};
    };
    // The bar's own line first, then one line after the other: a line change
    // costs a reopen of the port.
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The rows on the bar's line come first, then the rest sorted by the (rate, parity) pair, so
    // rows sharing a line are next to each other; the stable sort keeps the row order within a
    // line. With the bar on line L, rows A(M), B(L), C(M), D(L) are read B, D, A, C: one reopen to
    // M, and one back to L at the end.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const auto la = lineOf(m_rows[a]);
        const auto lb = lineOf(m_rows[b]);
        const bool aBar = la == std::pair{barBaud, barParity};
        const bool bBar = lb == std::pair{barBaud, barParity};
        return aBar != bBar ? aBar : la < lb;
    });

    // Readings are indexed by row, not by read order. A row not reached keeps the default reading,
    // with time 0.
    std::vector<LineReading> readings(m_rows.size());
    // The context works on m_scratch, so each read's results are taken out of m_scratch before the
    // next device's read overwrites it.
    DeviceContext context{m_transport, m_waiter, m_scratch};
    // What the cycle last set: a link that no longer holds it was changed by
    // the user meanwhile (the reads let window events run), and is theirs.
    std::optional<std::array<uint16_t, 3>> set;
    const auto held = [this] { return std::array<uint16_t, 3>{m_link.baudIndex, m_link.parity, m_link.netAddress}; };
    for (const size_t i : order) {
        // If the link no longer equals what the cycle last set, the cycle returns at once and
        // leaves the link as it is, so the user's change stands.
        if (set && held() != *set)
            return readings;
        // Unlike a user's change, stop ends with a break, so the bar's link is still put back
        // after the loop.
        if (stop && stop())
            break;
        LineRow& row = m_rows[i];
        const auto [baud, parity] = lineOf(row);
        moveLink(baud, parity);
        m_link.netAddress = row.device.address;
        // The snapshot is taken after both the line and the address are set; it is what the next
        // check compares against.
        set = held();

        // The identity is read before the measurement, and again in every cycle until one read
        // succeeds.
        if (!row.identityRead) {
            uint16_t exception = 0;
            if (readSucceeded(ReadSerialAndUserText(context, exception), exception)) {
                row.identityRead = true;
                const ExchangeGroup& g = m_scratch.exchange;
                // The serial is built from two 16-bit registers, high word first: hi 0x0001 and lo
                // 0x1171 give 70001.
                row.serialNumber = uint32_t(g.fack_num_new_hi) << 16 | g.fack_num_new_lo;
                row.userText = DecodeRegisterText(m_scratch.userText).trimmed();
            }
        }

        LineReading& reading = readings[i];
        // The time is taken before the read, so it marks when the request began.
        reading.time = m_clock();
        ReadMeasurement(context, MeasurementBlock::Live, reading.exception);
        reading.status = m_scratch.lastMeasurementStatus;
        reading.good = readSucceeded(reading.status, reading.exception);
        // The record is copied only on success; a failed reading keeps a default record.
        if (reading.good)
            reading.record = m_scratch.measurement;

        row.last = reading;
        if (reading.good) {
            row.everGood = true;
            row.lastGood = reading;
        } else {
            // errors counts failed reads; retries, below, counts any read that needed a retry,
            // whether or not it finally succeeded.
            ++row.errors;
        }
        if (reading.status & kRetried)
            ++row.retries;
    }
    // This is the same user-change check as inside the loop, for a change made during the last
    // device's read. Otherwise the bar's line and address are restored, with a port reopen only if
    // the last device's line differed.
    if (set && held() != *set)
        return readings;
    moveLink(barBaud, barParity);
    m_link.netAddress = barAddress;
    return readings;
}

} // namespace kve
