// SPDX-License-Identifier: MIT
#pragma once

// The bus search: which combinations of baud rate, parity and address it
// tries, in which order, what counts as a device found, and the texts of its
// progress, its list and its end. The search page and kvectl scan both drive
// BusSearch; only the progress display and the stop differ.

#include "device/device_context.h"
#include "link/link_settings.h"
#include "view/link_control.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kve {

// A device found: the link it answered on. A baud-rate index of 0 marks an
// empty entry of the list.
struct FoundDevice
{
    uint16_t baudIndex = 0; // 3..10
    uint16_t address = 0;
    uint16_t parity = 0; // 0 none, 1 odd, 2 even

    bool operator==(const FoundDevice&) const = default;
};

// The list is filled from the front; a 33rd device ends the search.
inline constexpr size_t kFoundListSize = 33;
using FoundList = std::array<FoundDevice, kFoundListSize>;

inline constexpr uint16_t kLastSearchAddress = 247;

// What the search tries (the search page's boxes and address lists, kept in
// the settings profile; these are the values of a new profile).
struct SearchSettings
{
    // 1200 … 115200, by speed code - kFirstSpeedCode.
    std::array<bool, kLastSpeedCode - kFirstSpeedCode + 1> bauds{false, false, false, true, true, false, false, false};
    // None, odd, even, by parity code.
    std::array<bool, kParityCodes> parities{true, true, true};
    uint16_t first = 1;
    uint16_t last = 3;

    bool operator==(const SearchSettings&) const = default;
};

// As the search takes them: addresses above 247 (no device can have one)
// become 247, a last address below the first swaps the two, no parity ticked
// means all three and no rate ticked means 9600 and 19200.
SearchSettings NormaliseSearchSettings(SearchSettings settings);

// The number of probes the settings ask for.
size_t SearchProbeCount(const SearchSettings& settings);
// Behind a server that holds the line itself (raw TCP, a Modbus TCP gateway)
// the rate and parity reach no device, and each combination would find the
// same devices again: the search there walks the addresses alone, at the
// link's own rate and parity (which only choose the time-outs).
SearchSettings AddressesOnly(SearchSettings settings, const LinkSettings& link);

enum class SearchMode
{
    // Each combination read as any measurement read is, with the link's
    // attempts, pauses and time-outs.
    Standard,
    // Each combination asked once, an answer awaited only as long as the
    // longest reply delay allows (RegisterTransport::ProbeRegisters).
    Fast,
};

enum class SearchEnd
{
    Completed,
    StoppedByUser,
    TooManyDevices, // the 33rd device
};

// "Процедура поиска завершена." and the other two, shown under "Ход поиска".
QString SearchEndMessage(SearchEnd end);
inline QString SearchEndTitle()
{
    return QCoreApplication::translate("kve::BusSearch", "Ход поиска");
}

// The combination being tried, and how far the search has come.
struct SearchProbe
{
    uint16_t baudIndex = 0;
    uint16_t parity = 0;
    uint16_t address = 0;
    size_t number = 0; // 1 for the first probe
    size_t total = 0;
    size_t found = 0; // before this probe
};

// "Проверяется скорость 19200 без паритета номер прибора 5"
QString SearchProgressText(const SearchProbe& probe);
// "без паритета", "нечетный паритет", "четный паритет": a parity as the
// search's progress line says it.
QString SearchParityText(uint16_t parity);

// What is left of a search as a probe is about to start: the combinations
// not yet tried, this one included, and the time they should take at the
// pace of those tried so far. A silent address costs far more than a device
// that answers, so the pace is that of the line as it is, not a figure
// worked out from the time-outs.
struct SearchLeft
{
    size_t combinations = 0;
    // Unknown until a probe has been made.
    std::optional<double> seconds;

    bool operator==(const SearchLeft&) const = default;
};
// elapsedSeconds: since the search began, up to this probe.
SearchLeft EstimateSearchLeft(const SearchProbe& probe, double elapsedSeconds);
// "1:02:03", to the nearest second.
std::string HoursMinutesSeconds(double seconds);
// "Осталось комбинаций: 62 из 66, времени: около 0:06:36"
QString SearchLeftText(const SearchProbe& probe, double elapsedSeconds);
// After the search: "Приборы не найдены." or "Найдено приборов: 2."
QString SearchResultText(size_t found);
// "Скорость 19200  без парит. Сет. номер 1"
QString FoundDeviceText(const FoundDevice& device);
// One line per entry from the first while its baud-rate index is not 0.
QStringList FoundListLines(const FoundList& found);
// "19200,none,1": the CSV line of kvectl scan and of the saved list.
std::string FoundDeviceCsv(const FoundDevice& device);
inline constexpr const char* kFoundCsvHeader = "baud,parity,address";

// What the search needs around it: somewhere to show its progress and the
// devices it finds, and a way to be stopped.
class SearchHost
{
public:
    virtual ~SearchHost() = default;
    // Before each probe.
    virtual void ShowProbe(const SearchProbe& probe) = 0;
    // A device has just been added to the list, as entry count - 1.
    virtual void ShowFound(const FoundList& found, size_t count) = 0;
    // How the probe just made came back, found or not (a garbled answer may
    // be two devices answering together at one address).
    virtual void ProbeAnswered(const SearchProbe& /*probe*/, ExchangeStatus /*status*/, uint16_t /*exception*/) {}
    // Lets pending events run (the stop button among them).
    virtual void ProcessEvents() {}
    // After each combination, events having run: whether to stop now.
    virtual bool StopRequested() = 0;
};

// Tries every combination of the ticked rates and parities and the address
// range: rate outermost, then address, then parity. A device counts as found
// when the live measurement block comes back clean at the first attempt
// (status exactly 0, no exception). Each combination is put into the link
// settings and the port reopened with it; a port that cannot be opened is
// reported once per search, not at every probe, and the probes on it simply
// find nothing.
class BusSearch
{
public:
    // One probe of the link settings' current combination: its status and
    // exception; found when both are clean.
    static ExchangeStatus Probe(DeviceContext& device, SearchMode mode, uint16_t& exception);

    BusSearch(DeviceContext& device, LinkSettings& link, LinkControl& linkControl, SearchHost& host);

    // Empties found and fills it from the front; count is the number found.
    // The link settings keep the last combination tried: RestoreLink puts
    // back the link of the moment Run began.
    SearchEnd Run(const SearchSettings& settings, SearchMode mode, FoundList& found, size_t& count);
    // The address, parity and rate saved by Run, and the port reopened with
    // them (a failure reported).
    void RestoreLink();

private:
    bool probe(SearchMode mode, const SearchProbe& progress);

    DeviceContext& m_device;
    LinkSettings& m_link;
    LinkControl& m_linkControl;
    SearchHost& m_host;
    uint16_t m_savedAddress = 1;
    uint16_t m_savedParity = kParityNone;
    uint16_t m_savedBaud = kBaudIndex19200;
    bool m_portFailureShown = false;
};

} // namespace kve
