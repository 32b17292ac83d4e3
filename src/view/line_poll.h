// SPDX-License-Identifier: MIT
#pragma once

// The line poll: several transmitters of one line read in turn, each at its
// own address and, when it was found at another rate or parity, on its own
// line settings. Widgets-free, so the page, kvectl and the tests drive the
// same cycle.

#include "device/device_params.h"
#include "link/link_settings.h"
#include "link/transport.h"
#include "view/bus_search.h"
#include "view/link_control.h"
#include "view/profile.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace kve {

// What the page keeps in the settings profile: its devices, the poll's
// period (0: the next cycle at once) and whether it writes its log.
inline constexpr PageProfileKey kLinePollProfileKeys[] = {
    {"LINE", "devices", ""},
    {"LINE", "period_ms", "0"},
    {"LINE", "log", "0"},
};

// A device of the line. A baud-rate index of 0: the device is asked on the
// link bar's rate and parity (a typed address); otherwise on its own (where
// the search found it).
struct LineDevice
{
    uint16_t address = 0;
    uint16_t baudIndex = 0;
    uint16_t parity = 0;

    bool ownLine() const { return baudIndex != 0; }
    bool operator==(const LineDevice&) const = default;
};

// "19200, нечет" for a device with its own line, "как в строке связи" otherwise.
QString LineDeviceLinkText(const LineDevice& device);

// The devices as the profile keeps them: "1,3/19200/none,5/9600/even", an
// address alone for a typed one. Reading skips what it does not understand.
QString LineDevicesText(const std::vector<LineDevice>& devices);
std::vector<LineDevice> LineDevicesFromText(QStringView text);
// The devices of a search's found list, each on the line it answered on.
std::vector<LineDevice> LineDevicesFromFound(const FoundList& found);
// The list with the addresses added on the link bar's line; an address
// already in the list stays as it is.
std::vector<LineDevice> WithTypedAddresses(std::vector<LineDevice> devices, const std::vector<uint16_t>& addresses);

// One device's read in one cycle.
struct LineReading
{
    qint64 time = 0; // local time, milliseconds since the epoch
    ExchangeStatus status = 0;
    uint16_t exception = 0;
    bool good = false;        // a block came (perhaps after a retry)
    MeasurementRecord record; // only when good
    float percent() const { return float(record.relativeValue) * 100.0f / 65536.0f; }
};

// What the page keeps of a device between cycles.
struct LineRow
{
    LineDevice device;
    bool identityRead = false;
    uint32_t serialNumber = 0;
    QString userText;
    LineReading last;      // the last read, good or not
    bool everGood = false; // lastGood holds a reading
    LineReading lastGood;
    uint32_t errors = 0;  // reads that brought no block
    uint32_t retries = 0; // reads that needed more than one attempt
};

// A row of the table as texts.
struct LineRowView
{
    QString address;
    QString link;
    QString serial;
    QString userText;
    QString value; // with its unit
    QString percent;
    QString temperature;
    QString state;
    QString exchange;
    QString lastGoodTime; // "hh:mm:ss.zzz"
    QString errors;
    QString retries;
    bool measurementError = false; // yellow value and state
    bool exchangeError = false;    // yellow exchange
    bool stale = false;            // the values are an earlier cycle's
};
LineRowView ViewLineRow(const LineRow& row);

// One cycle over every device. The link settings are moved to each device's
// address (and line, where it has its own) for its read and put back as they
// were once the cycle is over, so the link bar never shows a line poll's
// momentary link; the port is reopened through linkControl only when the
// rate or parity change. The address is part of every request and is checked
// in every answer (the Modbus master), so a late answer from one device can
// only fail the read that catches it, never stand for another device.
class LinePoll
{
public:
    LinePoll(RegisterTransport& transport, Waiter& waiter, LinkSettings& link, LinkControl& linkControl);

    void setDevices(const std::vector<LineDevice>& devices);
    std::vector<LineDevice> devices() const;
    const std::vector<LineRow>& rows() const { return m_rows; }
    // Counters back to zero; the readings stay.
    void resetCounters();

    // Reads every device once, rows in order, fewest line changes first; a
    // device whose serial number and user text are not yet known gets them
    // read first. stop, asked between devices, ends the cycle early (the
    // rows not reached keep their last reading). Returns the readings in row
    // order (an unreached row's time stays 0).
    std::vector<LineReading> RunCycle(const std::function<bool()>& stop = {});

    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

private:
    void moveLink(uint16_t baudIndex, uint16_t parity);

    RegisterTransport& m_transport;
    Waiter& m_waiter;
    LinkSettings& m_link;
    LinkControl& m_linkControl;
    std::vector<LineRow> m_rows;
    DeviceParams m_scratch;
    std::function<qint64()> m_clock;
};

} // namespace kve
