// kvectl measure: the measurement block, read once or on a steady cadence, in
// the words of the measured value page or as CSV for a log file.
#include "cli/command.h"

#include "cli/cli.h"
#include "cli/options.h"
#include "view/report_exchange.h"

#include "device/device_context.h"
#include "device/operations.h"
#include "view/measurement_view.h"
#include "view/numeric.h"

#include <QDateTime>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace kve::cli {

namespace {

constexpr double kDefaultPeriodSeconds = 1.0;
constexpr double kMinPeriodSeconds = 0.1;
constexpr double kMaxPeriodSeconds = 86400.0;

struct MeasureArgs
{
    bool watch = false;
    bool csv = false;
    double period = kDefaultPeriodSeconds;
    std::optional<uint32_t> count;
    std::string error;
};

std::optional<double> parseSeconds(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

MeasureArgs measureArgs(const std::vector<std::string>& args)
{
    MeasureArgs m;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--csv") {
            m.csv = true;
        } else if (a == "--watch") {
            m.watch = true;
            // The period is optional: a number right after --watch is it.
            if (i + 1 < args.size())
                if (const auto seconds = parseSeconds(args[i + 1])) {
                    ++i;
                    if (*seconds < kMinPeriodSeconds || *seconds > kMaxPeriodSeconds) {
                        m.error = "measure: --watch SECONDS must be 0.1..86400: " + args[i];
                        return m;
                    }
                    m.period = *seconds;
                }
        } else if (a == "-n" || a == "--count") {
            const auto n = i + 1 < args.size() ? parseNumber(args[i + 1], 1, 0xFFFFFFFFu) : std::nullopt;
            if (!n) {
                m.error = "measure: " + a + " needs a number of readings 1..4294967295";
                return m;
            }
            m.count = *n;
            ++i;
        } else {
            m.error = "measure: unexpected argument '" + a + "'";
            return m;
        }
    }
    // A count of readings asks for more than one: they follow the cadence.
    if (m.count && *m.count > 1)
        m.watch = true;
    return m;
}

std::string check(const std::vector<std::string>& args)
{
    return measureArgs(args).error;
}

// --- Stopping on SIGINT / SIGTERM ---------------------------------------

volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void requestStop(int)
{
    g_stopRequested = 1;
}

// Catches the two signals for the life of a watch and puts the previous
// handlers back; no SA_RESTART, so a sleep ends at once.
class StopSignals
{
public:
    StopSignals()
    {
        g_stopRequested = 0;
        struct sigaction action
        {
        };
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~StopSignals()
    {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool stopped() const { return g_stopRequested != 0; }

private:
    struct sigaction m_oldInt
    {
    };
    struct sigaction m_oldTerm
    {
    };
};

// --- Schedule ------------------------------------------------------------

int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Sleeps until the monotonic instant, or until a stop is requested.
void sleepUntil(int64_t deadlineNs, const StopSignals& signals)
{
    timespec t{};
    t.tv_sec = time_t(deadlineNs / 1'000'000'000);
    t.tv_nsec = long(deadlineNs % 1'000'000'000);
    while (!signals.stopped()) {
        const int rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
        if (rc != EINTR)
            return;
    }
}

// Readings start on a fixed grid from the first one, so a slow exchange
// does not push the later ones; a reading that overran its slot skips the
// slots it missed rather than bunching up.
class WatchGrid
{
public:
    explicit WatchGrid(double periodSeconds) : m_periodNs(int64_t(periodSeconds * 1e9)), m_startNs(nowNs()) {}

    void waitForNextSlot(const StopSignals& signals)
    {
        const int64_t now = nowNs();
        do
            ++m_slot;
        while (m_startNs + m_slot * m_periodNs <= now);
        sleepUntil(m_startNs + m_slot * m_periodNs, signals);
    }

private:
    int64_t m_periodNs;
    int64_t m_startNs;
    int64_t m_slot = 0;
};

// --- Output --------------------------------------------------------------

std::string trimmed(std::string text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string twoDigits(int value)
{
    return (value < 10 ? "0" : "") + FormatUnsigned(unsigned(value));
}

// Local time with milliseconds: "2024-06-15 12:00:00.123".
std::string timeStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const int ms = t.msec();
    return FormatUnsigned(unsigned(d.year())) + '-' + twoDigits(d.month()) + '-' + twoDigits(d.day()) + ' '
           + twoDigits(t.hour()) + ':' + twoDigits(t.minute()) + ':' + twoDigits(t.second()) + '.'
           + (ms < 100 ? (ms < 10 ? "00" : "0") : "") + FormatUnsigned(unsigned(ms));
}

// The relative value as the page's percent, without the page's padding.
std::string percentOf(const MeasurementRecord& r)
{
    return trimmed(FormatFixed2(r.relativeValue * 100.0 / 65536.0));
}

std::string hexWord(uint16_t value)
{
    return "0x" + FormatHex4(value);
}

// "187.5000 кПа; 75.00 %; 21.25 °C; Нормальное измерение; контакты: нет;
// IZMERR=0x0000 STATP=0x0200 BTN=0x0000", and "; переспрос" when the read
// needed more than one attempt.
std::string readingLine(const MeasurementRecord& r, ExchangeStatus status)
{
    const MeasurementView v = ViewMeasurement(r, r.IZMERR, r.STATP, status);
    std::string line = trimmed(v.value);
    if (!v.unit.empty())
        line += ' ' + v.unit;
    line += "; " + percentOf(r) + " %; " + trimmed(v.temperature) + " °C; ";
    if (!v.measurementError)
        line += v.state;
    else if (const std::string words = trimmed(v.state); !words.empty())
        line += words;
    else
        line += "Ошибка измерения";
    line += "; контакты: ";
    std::string contacts;
    for (size_t i = 0; i < kContactIndicators.size(); ++i)
        if (v.contacts[i])
            contacts += (contacts.empty() ? "" : ", ") + std::string(kContactIndicators[i].caption);
    line += contacts.empty() ? "нет" : contacts;
    line += "; IZMERR=" + hexWord(r.IZMERR) + " STATP=" + hexWord(r.STATP) + " BTN=" + hexWord(r.BTN);
    if (status & kRetried)
        line += "; переспрос";
    return line;
}

constexpr const char* kCsvHeader = "time,value,unit,percent,temperature,IZMERR,STATP,BTN,status";

std::string csvLine(const std::string& time, const MeasurementRecord& r, ExchangeStatus status, bool good)
{
    if (!good)
        return time + ",,,,,,,," + hexWord(status);
    const MeasurementView v = ViewMeasurement(r, r.IZMERR, r.STATP, status);
    return time + ',' + trimmed(v.value) + ',' + v.unit + ',' + percentOf(r) + ',' + trimmed(v.temperature) + ','
           + hexWord(r.IZMERR) + ',' + hexWord(r.STATP) + ',' + hexWord(r.BTN) + ',' + hexWord(status);
}

std::string failureText(ExchangeStatus status, uint16_t exception, const PortIdentity& port)
{
    if (const auto message = exchangeMessage(status, exception, port))
        return message->title.toStdString() + ' ' + message->text.toStdString();
    return "exchange failed, status " + hexWord(status);
}

// The waits of the device operations are not used by a measurement read.
class NoWaiter final : public Waiter
{
public:
    void PumpWait(WaitChannel, uint16_t) override {}
};

struct Reading
{
    bool good = false;
    ExchangeStatus status = 0;
    uint16_t exception = 0;
};

Reading readOnce(DeviceContext& device)
{
    Reading r;
    ReadMeasurement(device, MeasurementBlock::Live, r.exception);
    // The transaction's status: 0x8000 alone is a good read that needed a retry.
    r.status = device.params.lastMeasurementStatus;
    r.good = readSucceeded(r.status, r.exception);
    return r;
}

constexpr const char* kListCsvHeader = "address,time,value,unit,percent,temperature,IZMERR,STATP,BTN,status";

// The devices of an address list read in turn, one line each, the address
// first; each answer is taken only from the address asked (the master checks
// it), so a line never carries another device's reading.
int runList(CommandContext& c, const MeasureArgs& m)
{
    NoWaiter waiter;
    DeviceParams params;
    DeviceContext device{c.transport, waiter, params};
    const uint16_t barAddress = c.settings->netAddress;
    if (m.csv)
        c.out << kListCsvHeader << '\n' << std::flush;

    StopSignals signals;
    WatchGrid grid(m.period);
    uint32_t done = 0;
    bool anyFailed = false;
    while (!signals.stopped()) {
        for (const uint16_t address : c.addresses) {
            c.settings->netAddress = address;
            const std::string time = timeStamp();
            const Reading r = readOnce(device);
            if (!r.good && signals.stopped())
                break;
            anyFailed |= !r.good;
            const std::string a = FormatUnsigned(address);
            if (m.csv)
                c.out << a << ',' << csvLine(time, params.measurement, r.status, r.good);
            else
                c.out << a << ' ' << (m.watch ? time + ' ' : std::string())
                      << (r.good ? readingLine(params.measurement, r.status)
                                 : failureText(r.status, r.exception, c.port));
            c.out << '\n' << std::flush;
        }
        if (!m.watch || (m.count && ++done >= *m.count))
            break;
        grid.waitForNextSlot(signals);
    }
    c.settings->netAddress = barAddress;
    return anyFailed && !signals.stopped() ? kExitFailed : kExitOk;
}

int run(CommandContext& c, const std::vector<std::string>& args)
{
    const MeasureArgs m = measureArgs(args);
    if (!c.addresses.empty() && c.settings)
        return runList(c, m);
    NoWaiter waiter;
    DeviceParams params;
    DeviceContext device{c.transport, waiter, params};

    if (m.csv)
        c.out << kCsvHeader << '\n' << std::flush;

    if (!m.watch) {
        const std::string time = timeStamp();
        const Reading r = readOnce(device);
        if (!r.good)
            return reportFailure(c.err, r.status, r.exception, c.port);
        c.out << (m.csv ? csvLine(time, params.measurement, r.status, true) : readingLine(params.measurement, r.status))
              << '\n'
              << std::flush;
        return kExitOk;
    }

    StopSignals signals;
    WatchGrid grid(m.period);
    uint32_t done = 0;
    bool anyFailed = false;
    while (!signals.stopped()) {
        const std::string time = timeStamp();
        const Reading r = readOnce(device);
        // A read cut short by the stop request is not the device's failure.
        if (!r.good && signals.stopped())
            break;
        anyFailed |= !r.good;
        if (m.csv)
            c.out << csvLine(time, params.measurement, r.status, r.good);
        else
            c.out << time << ' '
                  << (r.good ? readingLine(params.measurement, r.status) : failureText(r.status, r.exception, c.port));
        c.out << '\n' << std::flush;
        if (m.count && ++done >= *m.count)
            return anyFailed ? kExitFailed : kExitOk;
        grid.waitForNextSlot(signals);
    }
    return kExitOk;
}

} // namespace

constexpr const char* kMeasureHelp = "measure reads the measurement block once and prints one line: value and unit,\n"
                                     "share of the range, sensor temperature, measurement state, closed contacts and\n"
                                     "the raw IZMERR, STATP and BTN words (\"; переспрос\" when a retry was needed).\n"
                                     "--watch [SECONDS] repeats it every SECONDS (default 1, 0.1..86400) on a fixed\n"
                                     "schedule, each line led by the local time with milliseconds, until SIGINT or\n"
                                     "SIGTERM (exit 0); a failed reading prints its message and the watch goes on.\n"
                                     "-n N stops after N readings (exit 1 if any of them failed). --csv prints a\n"
                                     "header and time,value,unit,percent,temperature,IZMERR,STATP,BTN,status lines;\n"
                                     "a failed reading leaves the values empty and gives its status.\n"
                                     "With --address LIST every device of the list is read in turn, one line per\n"
                                     "device per cycle, its address first (CSV: address,time,...); a device that\n"
                                     "fails prints its message and the others go on (exit 1 when any failed).\n";

Command measureCommand()
{
    Command command{"measure", "measure [--watch [SECONDS]] [--csv] [-n N]  (--address N or LIST)",
                    "read the measured value with its unit, share, temperature, state and contacts", &check, &run};
    command.takesAddressList = true;
    command.help = kMeasureHelp;
    return command;
}

} // namespace kve::cli
