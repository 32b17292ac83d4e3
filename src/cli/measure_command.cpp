// SPDX-License-Identifier: MIT
// kvectl measure: the measurement block, read once or on a steady cadence, in
// the words of the measured value page or as CSV for a log file.
#include "cli/cli_text.h"
#include "cli/command.h"

#include "cli/cli.h"
#include "cli/json_output.h"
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
// The text line's decimals: 4, as the page shows the value; 7 is about all a
// float holds.
constexpr uint32_t kDefaultDigits = 4;
constexpr uint32_t kMaxDigits = 7;

struct MeasureArgs
{
    bool watch = false;
    bool csv = false;
    double period = kDefaultPeriodSeconds;
    std::optional<uint32_t> count;
    int digits = kDefaultDigits;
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
        } else if (a == "--digits") {
            const auto n = i + 1 < args.size() ? parseNumber(args[i + 1], 0, kMaxDigits) : std::nullopt;
            if (!n) {
                m.error = "measure: --digits needs a number of decimals 0..7";
                return m;
            }
            m.digits = int(*n);
            ++i;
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
std::string timeStamp(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    const int ms = t.msec();
    return FormatUnsigned(unsigned(d.year())) + '-' + twoDigits(d.month()) + '-' + twoDigits(d.day()) + ' '
           + twoDigits(t.hour()) + ':' + twoDigits(t.minute()) + ':' + twoDigits(t.second()) + '.'
           + (ms < 100 ? (ms < 10 ? "00" : "0") : "") + FormatUnsigned(unsigned(ms));
}

// The same for JSON: ISO 8601 with the offset from UTC,
// "2024-06-15T12:00:00.123+03:00".
QString isoTime(const QDateTime& now)
{
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs);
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

// The contacts lit, in the page's order.
std::vector<std::string> closedContacts(const MeasurementView& v)
{
    std::vector<std::string> contacts;
    for (size_t i = 0; i < kContactIndicators.size(); ++i)
        if (v.contacts[i])
            contacts.push_back(
                QCoreApplication::translate("kve::MeasurementView", kContactIndicators[i].caption).toStdString());
    return contacts;
}

// The state in words; a measurement error the page has no word for is still one.
std::string stateOf(const MeasurementView& v)
{
    if (!v.measurementError)
        return v.state;
    if (const std::string words = trimmed(v.state); !words.empty())
        return words;
    return cliText(QT_TRANSLATE_NOOP("kvectl", "Ошибка измерения"));
}

// "187.5000 кПа; 75.00 %; 21.25 °C; Нормальное измерение; контакты: нет;
// IZMERR=0x0000 STATP=0x0200 BTN=0x0000", and "; переспрос" when the read
// needed more than one attempt. The value with `digits` decimals.
std::string readingLine(const MeasurementRecord& r, ExchangeStatus status, int digits)
{
    const MeasurementView v = ViewMeasurement(r, r.IZMERR, r.STATP, status);
    std::string line = trimmed(FixedRight(r.PIZMF.value, digits, 0));
    if (!v.unit.empty())
        line += ' ' + v.unit;
    std::string contacts;
    for (const std::string& contact : closedContacts(v))
        contacts += (contacts.empty() ? "" : ", ") + contact;
    if (contacts.empty())
        contacts = cliText(QT_TRANSLATE_NOOP("kvectl", "нет"));
    line += "; " + percentOf(r) + " %; " + trimmed(v.temperature) + " °C; " + stateOf(v) + "; "
            + cliText(QT_TRANSLATE_NOOP("kvectl", "контакты: %1"), contacts);
    line += "; IZMERR=" + hexWord(r.IZMERR) + " STATP=" + hexWord(r.STATP) + " BTN=" + hexWord(r.BTN);
    if (status & kRetried)
        line += "; " + cliText(QT_TRANSLATE_NOOP("kvectl", "переспрос"));
    return line;
}

constexpr const char* kCsvHeader = "time,value,unit,percent,temperature,IZMERR,STATP,BTN,status";

// A float of the device at full precision; empty when it was not a number.
std::string csvReal(const CheckedFloat& value)
{
    return value.bad ? std::string() : shortestText(value.value);
}

std::string csvLine(const std::string& time, const MeasurementRecord& r, ExchangeStatus status, bool good)
{
    if (!good)
        return time + ",,,,,,,," + hexWord(status);
    const MeasurementView v = ViewMeasurement(r, r.IZMERR, r.STATP, status);
    return time + ',' + csvReal(r.PIZMF) + ',' + v.unit + ',' + percentOf(r) + ',' + csvReal(r.TIZMF) + ','
           + hexWord(r.IZMERR) + ',' + hexWord(r.STATP) + ',' + hexWord(r.BTN) + ',' + hexWord(status);
}

// The reading as JSON: the values at full precision (null for a float that
// was not a number), the unit by its text and code, the state in words and
// the raw words.
void putReading(QJsonObject& o, const MeasurementRecord& r, ExchangeStatus status)
{
    const MeasurementView v = ViewMeasurement(r, r.IZMERR, r.STATP, status);
    o.insert(QStringLiteral("value"), r.PIZMF.bad ? QJsonValue(QJsonValue::Null) : json::real(r.PIZMF.value));
    o.insert(QStringLiteral("unit"), json::text(v.unit));
    o.insert(QStringLiteral("unit_code"), int(UnitCodeOfStatp(r.STATP)));
    o.insert(QStringLiteral("relative"), r.relativeValue);
    o.insert(QStringLiteral("percent"), r.relativeValue * 100.0 / 65536.0);
    o.insert(QStringLiteral("temperature"), r.TIZMF.bad ? QJsonValue(QJsonValue::Null) : json::real(r.TIZMF.value));
    o.insert(QStringLiteral("state"), json::text(stateOf(v)));
    o.insert(QStringLiteral("measurement_error"), v.measurementError);
    QJsonArray contacts;
    for (const std::string& contact : closedContacts(v))
        contacts.append(json::text(contact));
    o.insert(QStringLiteral("contacts"), contacts);
    o.insert(QStringLiteral("byte_order"), json::text(v.byteOrder));
    o.insert(QStringLiteral("IZMERR"), r.IZMERR);
    o.insert(QStringLiteral("STATP"), r.STATP);
    o.insert(QStringLiteral("BTN"), r.BTN);
    o.insert(QStringLiteral("retried"), (status & kRetried) != 0);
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
    QDateTime time; // when it was asked for
    bool good = false;
    ExchangeStatus status = 0;
    uint16_t exception = 0;
};

Reading readOnce(DeviceContext& device)
{
    Reading r;
    r.time = QDateTime::currentDateTime();
    ReadMeasurement(device, MeasurementBlock::Live, r.exception);
    // The transaction's status: 0x8000 alone is a good read that needed a retry.
    r.status = device.params.lastMeasurementStatus;
    r.good = readSucceeded(r.status, r.exception);
    return r;
}

// One reading as a JSON object: its time and values, or its error.
QJsonObject readingJson(const Reading& r, const MeasurementRecord& record, const PortIdentity& port)
{
    QJsonObject o{{QStringLiteral("ok"), r.good}, {QStringLiteral("time"), isoTime(r.time)}};
    if (r.good)
        putReading(o, record, r.status);
    else
        o.insert(QStringLiteral("error"), json::exchangeError(r.status, r.exception, port));
    return o;
}

constexpr const char* kListCsvHeader = "address,time,value,unit,percent,temperature,IZMERR,STATP,BTN,status";

// Every reading of a run: one device (address empty) or each of a list in
// turn, once or on the watch's cadence. Each answer is taken only from the
// address asked (the master checks it), so a line never carries another
// device's reading.
class Measurement
{
public:
    Measurement(CommandContext& c, const MeasureArgs& m) : m_c(c), m_m(m), m_device{c.transport, m_waiter, m_params} {}

    int run()
    {
        const bool list = !m_c.addresses.empty() && m_c.settings;
        const std::vector<uint16_t> addresses = list ? m_c.addresses : std::vector<uint16_t>{m_c.address};
        if (m_m.csv && !m_c.json)
            m_c.out << (list ? kListCsvHeader : kCsvHeader) << '\n' << std::flush;
        if (!m_m.watch)
            return list ? once(addresses) : onceSingle();
        const uint16_t barAddress = list ? m_c.settings->netAddress : 0;
        StopSignals signals;
        WatchGrid grid(m_m.period);
        uint32_t done = 0;
        uint32_t readings = 0;
        uint32_t failed = 0;
        while (!signals.stopped()) {
            for (const uint16_t address : addresses) {
                if (list)
                    m_c.settings->netAddress = address;
                const Reading r = readOnce(m_device);
                // A read cut short by the stop request is not the device's failure.
                if (!r.good && signals.stopped())
                    break;
                ++readings;
                failed += !r.good;
                show(r, list ? std::optional<uint16_t>(address) : std::nullopt);
            }
            if (m_m.count && ++done >= *m_m.count)
                break;
            grid.waitForNextSlot(signals);
        }
        if (list)
            m_c.settings->netAddress = barAddress;
        // Ended by a signal, the watch did what it was asked; a counted run
        // tells whether every reading came.
        const int exitCode = failed > 0 && !signals.stopped() ? kExitFailed : kExitOk;
        if (m_c.json) {
            QJsonObject end = json::document("measure", exitCode);
            end.insert(QStringLiteral("readings"), int(readings));
            end.insert(QStringLiteral("failed"), int(failed));
            json::print(m_c.out, end, true);
        }
        return exitCode;
    }

private:
    int onceSingle()
    {
        const Reading r = readOnce(m_device);
        if (!r.good)
            return fail(m_c, "measure", r.status, r.exception);
        if (m_c.json) {
            QJsonObject d = json::document("measure", kExitOk);
            putReading(d, m_params.measurement, r.status);
            d.insert(QStringLiteral("time"), isoTime(r.time));
            json::print(m_c.out, d);
        } else {
            m_c.out << (m_m.csv ? csvLine(timeStamp(r.time), m_params.measurement, r.status, true)
                                : readingLine(m_params.measurement, r.status, m_m.digits))
                    << '\n'
                    << std::flush;
        }
        return kExitOk;
    }

    int once(const std::vector<uint16_t>& addresses)
    {
        const uint16_t barAddress = m_c.settings->netAddress;
        QJsonArray devices;
        bool anyFailed = false;
        for (const uint16_t address : addresses) {
            m_c.settings->netAddress = address;
            const Reading r = readOnce(m_device);
            anyFailed |= !r.good;
            if (m_c.json) {
                QJsonObject o = readingJson(r, m_params.measurement, m_c.port);
                o.insert(QStringLiteral("address"), address);
                devices.append(o);
            } else {
                show(r, address);
            }
        }
        m_c.settings->netAddress = barAddress;
        QJsonObject d = json::document("measure", kExitOk);
        d.insert(QStringLiteral("devices"), devices);
        return finish(m_c, d, anyFailed ? kExitFailed : kExitOk);
    }

    // One reading of a watch or of a list: a line of text or CSV, or a JSON
    // object on one line.
    void show(const Reading& r, std::optional<uint16_t> address)
    {
        if (m_c.json) {
            QJsonObject o = readingJson(r, m_params.measurement, m_c.port);
            o.insert(QStringLiteral("command"), QStringLiteral("measure"));
            if (address)
                o.insert(QStringLiteral("address"), *address);
            json::print(m_c.out, o, true);
            return;
        }
        const std::string time = timeStamp(r.time);
        if (address)
            m_c.out << FormatUnsigned(*address) << (m_m.csv ? ',' : ' ');
        if (m_m.csv)
            m_c.out << csvLine(time, m_params.measurement, r.status, r.good);
        else
            m_c.out << (m_m.watch ? time + ' ' : std::string())
                    << (r.good ? readingLine(m_params.measurement, r.status, m_m.digits)
                               : failureText(r.status, r.exception, m_c.port));
        m_c.out << '\n' << std::flush;
    }

    CommandContext& m_c;
    const MeasureArgs& m_m;
    NoWaiter m_waiter;
    DeviceParams m_params;
    DeviceContext m_device;
};

int run(CommandContext& c, const std::vector<std::string>& args)
{
    const MeasureArgs m = measureArgs(args);
    return Measurement(c, m).run();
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
                                     "fails prints its message and the others go on (exit 1 when any failed).\n"
                                     "--digits N gives the value N decimals (0..7, default 4: 0.1 kPa in MPa); the\n"
                                     "CSV and the JSON always hold it in full: the shortest number that reads back\n"
                                     "to the device's float, \".\" as the point. The JSON document holds the\n"
                                     "reading's time, values, unit (text and code), state, contacts and raw words\n"
                                     "(with a list: \"devices\"); with --watch each reading is one object on its own\n"
                                     "line and a last line holds the exit status and the number of readings.\n";

Command measureCommand()
{
    Command command{"measure", "measure [--watch [SECONDS]] [--csv] [-n N] [--digits N]  (--address N or LIST)",
                    "read the measured value with its unit, share, temperature, state and contacts", &check, &run};
    command.takesAddressList = true;
    command.help = kMeasureHelp;
    return command;
}

} // namespace kve::cli
