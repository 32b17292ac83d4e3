// SPDX-License-Identifier: MIT
#include "view/bus_search.h"

#include "device/operations.h"
#include "link/network_entry.h"
#include "view/text_tables.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kve {

namespace {

// QT_TRANSLATE_NOOP only marks the text for extraction and returns the source string. The callers
// translate it with the same context. Any parity code other than odd or even reads as no parity.
const char* progressParityText(uint16_t parity)
{
    switch (parity) {
    case kParityOdd:
        return QT_TRANSLATE_NOOP("kve::BusSearch", "нечетный паритет");
    case kParityEven:
        return QT_TRANSLATE_NOOP("kve::BusSearch", "четный паритет");
    default:
        return QT_TRANSLATE_NOOP("kve::BusSearch", "без паритета");
    }
}

// These shortened forms are used in the found-list lines; the progress line uses the full forms
// above.
const char* listParityText(uint16_t parity)
{
    switch (parity) {
    case kParityOdd:
        return QT_TRANSLATE_NOOP("kve::BusSearch", "нечёт. пар.");
    case kParityEven:
        return QT_TRANSLATE_NOOP("kve::BusSearch", "чет. пар.");
    default:
        return QT_TRANSLATE_NOOP("kve::BusSearch", "без парит.");
    }
}

// The auto parameter lets this count the ticked entries of both the rate array and the parity
// array.
size_t ticked(const auto& flags)
{
    return size_t(std::count(flags.begin(), flags.end(), true));
}

} // namespace

SearchSettings NormaliseSearchSettings(SearchSettings s)
{
    // Clamping comes before the swap, so first 300 and last 10 end up as 10..247.
    s.first = std::min(s.first, kLastSearchAddress);
    s.last = std::min(s.last, kLastSearchAddress);
    if (s.last < s.first)
        std::swap(s.first, s.last);
    if (ticked(s.parities) == 0)
        s.parities = {true, true, true};
    if (ticked(s.bauds) == 0) {
        s.bauds[kBaudIndex9600 - kFirstSpeedCode] = true;
        s.bauds[kBaudIndex19200 - kFirstSpeedCode] = true;
    }
    return s;
}

SearchSettings AddressesOnly(SearchSettings s, const LinkSettings& link)
{
    s.bauds.fill(false);
    s.bauds[speedCodeOr19200(link.baudIndex) - kFirstSpeedCode] = true;
    s.parities.fill(false);
    // A parity code outside the known ones falls back to none instead of indexing past the array.
    s.parities[link.parity < kParityCodes ? link.parity : uint16_t(kParityNone)] = true;
    return s;
}

size_t SearchProbeCount(const SearchSettings& s)
{
    // Widening to size_t before the subtraction keeps the address count from wrapping. For
    // example, two rates, three parities and addresses 1..11 give 2 × 3 × 11 = 66 probes.
    return ticked(s.bauds) * ticked(s.parities) * (size_t(s.last) - s.first + 1);
}

QString SearchEndMessage(SearchEnd end)
{
    switch (end) {
    case SearchEnd::StoppedByUser:
        return QCoreApplication::translate("kve::BusSearch", "Процедура поиска завершена пользователем.");
    case SearchEnd::TooManyDevices:
        return QCoreApplication::translate("kve::BusSearch",
                                           "Процедура поиска завершена.На линии слишком много приборов.");
    case SearchEnd::Completed:
        break;
    }
    // Completed, and any value the switch does not list, gets the plain end message.
    return QCoreApplication::translate("kve::BusSearch", "Процедура поиска завершена.");
}

QString SearchParityText(uint16_t parity)
{
    return QCoreApplication::translate("kve::BusSearch", progressParityText(parity));
}

QString SearchProgressText(const SearchProbe& probe)
{
    // The two-string arg fills %1 and %2 together, and the second arg then fills %3 with the
    // address.
    return QCoreApplication::translate("kve::BusSearch", "Проверяется скорость %1 %2 номер прибора %3")
        .arg(QLatin1String(BaudRateText(probe.baudIndex)),
             QCoreApplication::translate("kve::BusSearch", progressParityText(probe.parity)))
        .arg(probe.address);
}

SearchLeft EstimateSearchLeft(const SearchProbe& probe, double elapsedSeconds)
{
    // number counts from 1, so n - 1 probes are done. Example: probe 5 of 66 after 24 s gives 4
    // done, 62 left and 24 / 4 × 62 = 372 s. When number is 0 nothing is done, and seconds stays
    // unknown.
    const size_t done = probe.number > 0 ? std::min(probe.number - 1, probe.total) : 0;
    SearchLeft left;
    left.combinations = probe.total - done;
    if (done > 0)
        left.seconds = std::max(elapsedSeconds, 0.0) / double(done) * double(left.combinations);
    return left;
}

std::string HoursMinutesSeconds(double seconds)
{
    // Capped far beyond any search so that the rounding cannot overflow.
    const long long total = std::isfinite(seconds) && seconds > 0 ? std::llround(std::min(seconds, 1e12)) : 0;
    char text[32];
    // Hours are not folded into days, so 3723 s gives "1:02:03".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

QString SearchLeftText(const SearchProbe& probe, double elapsedSeconds)
{
    const SearchLeft left = EstimateSearchLeft(probe, elapsedSeconds);
    const QString combinations = QCoreApplication::translate("kve::BusSearch", "Осталось комбинаций: %1 из %2")
                                     .arg(left.combinations)
                                     .arg(probe.total);
    // Without a finished probe there is no pace, so only the combination count is shown.
    if (!left.seconds)
        return combinations
               + QCoreApplication::translate("kve::BusSearch", ", время станет известно после первого опроса");
    return combinations
           + QCoreApplication::translate("kve::BusSearch", ", времени: около %1")
                 .arg(QString::fromStdString(HoursMinutesSeconds(*left.seconds)));
}

QString SearchResultText(size_t found)
{
    if (found == 0)
        return QCoreApplication::translate("kve::BusSearch", "Приборы не найдены.");
    return QCoreApplication::translate("kve::BusSearch", "Найдено приборов: %1.").arg(found);
}

QString FoundDeviceText(const FoundDevice& device)
{
    // Two blanks after the rate: in this list the rate's text ends in a blank
    // of its own, before the one that separates it from the parity.
    return QCoreApplication::translate("kve::BusSearch", "Скорость %1  %2 Сет. номер %3")
        .arg(QLatin1String(BaudRateText(device.baudIndex)),
             QCoreApplication::translate("kve::BusSearch", listParityText(device.parity)))
        .arg(device.address);
}

QStringList FoundListLines(const FoundList& found)
{
    QStringList lines;
    for (const FoundDevice& device : found) {
        // The list is filled from the front, so the first empty entry ends it and any entries
        // after it are ignored.
        if (device.baudIndex == 0)
            break;
        lines << FoundDeviceText(device);
    }
    return lines;
}

std::string FoundDeviceCsv(const FoundDevice& device)
{
    return std::string(BaudRateText(device.baudIndex)) + ',' + ParityName(device.parity) + ','
           + std::to_string(device.address);
}

BusSearch::BusSearch(DeviceContext& device, LinkSettings& link, LinkControl& linkControl, SearchHost& host)
    : m_device(device), m_link(link), m_linkControl(linkControl), m_host(host)
{
}

SearchEnd BusSearch::Run(const SearchSettings& raw, SearchMode mode, FoundList& found, size_t& count)
{
    // The address range is normalised in both cases. Rates and parities are walked only when the
    // tool itself sets the line for this port kind.
    const SearchSettings settings = toolSetsLine(m_linkControl.portKind())
                                        ? NormaliseSearchSettings(raw)
                                        : AddressesOnly(NormaliseSearchSettings(raw), m_link);
    // Run never restores these values itself, not even after a stop or a full list, so callers
    // must call RestoreLink afterwards.
    m_savedAddress = m_link.netAddress;
    m_savedParity = m_link.parity;
    m_savedBaud = m_link.baudIndex;
    m_portFailureShown = false;
    // Resetting found leaves every entry with baud index 0, so FoundListLines stops right after
    // the newly found devices.
    found = {};
    count = 0;

    SearchProbe progress;
    // The total comes from the same settings the loops walk, so number reaches total when a run
    // completes.
    progress.total = SearchProbeCount(settings);
    for (uint16_t baud = kFirstSpeedCode; baud <= kLastSpeedCode; ++baud) {
        if (!settings.bauds[baud - kFirstSpeedCode])
            continue;
        // The end test comes after the increment, so the ProcessEvents between addresses runs only
        // when another address follows.
        for (uint16_t address = settings.first;;) {
            for (uint16_t parity = kParityNone; parity < kParityCodes; ++parity) {
                if (settings.parities[parity]) {
                    ++progress.number;
                    progress.baudIndex = baud;
                    progress.parity = parity;
                    progress.address = address;
                    progress.found = count;
                    m_link.baudIndex = baud;
                    m_link.parity = parity;
                    m_link.netAddress = address;
                    // The failure is reported only until the first one in this run. The probe
                    // still goes ahead on the port and simply finds nothing.
                    if (!m_linkControl.ReopenPort(!m_portFailureShown))
                        m_portFailureShown = true;
                    m_host.ShowProbe(progress);
                    if (probe(mode, progress)) {
                        // count is below kFoundListSize here because the run returns as soon as it
                        // reaches it, so the 33rd device is stored before the search ends.
                        found[count++] = FoundDevice{baud, address, parity};
                        m_host.ShowFound(found, count);
                        if (count >= kFoundListSize)
                            return SearchEnd::TooManyDevices;
                    }
                }
                // Events and the stop request are checked for every parity code, ticked or not, so
                // a stop is seen within one combination.
                m_host.ProcessEvents();
                if (m_host.StopRequested())
                    return SearchEnd::StoppedByUser;
            }
            ++address;
            if (address > settings.last)
                break;
            m_host.ProcessEvents();
        }
    }
    return SearchEnd::Completed;
}

ExchangeStatus BusSearch::Probe(DeviceContext& device, SearchMode mode, uint16_t& exception)
{
    // exception is reset first, so a path that never sets it leaves it reading clean. Fast mode
    // uses the single quick probe, and Standard mode uses the full live-block read.
    exception = 0;
    return mode == SearchMode::Fast ? ProbeMeasurement(device, exception)
                                    : ReadMeasurement(device, MeasurementBlock::Live, exception);
}

bool BusSearch::probe(SearchMode mode, const SearchProbe& progress)
{
    uint16_t exception = 0;
    const ExchangeStatus status = Probe(m_device, mode, exception);
    // The host hears about every probe, failed or garbled ones included, before deciding whether a
    // device was found.
    m_host.ProbeAnswered(progress, status, exception);
    // An answer that needed a retry does not count: a device is listed only
    // where it answers cleanly the first time.
    return exchangeClean(status, exception);
}

void BusSearch::RestoreLink()
{
    m_link.netAddress = m_savedAddress;
    m_link.parity = m_savedParity;
    m_link.baudIndex = m_savedBaud;
    // Unlike Run, this always reports a failure to reopen. If Run was never called, the saved
    // values are the defaults: address 1, no parity and the 19200 index.
    m_linkControl.ReopenPort(true);
}

} // namespace kve
