// SPDX-License-Identifier: MIT
#include "view/sensor_adjustment.h"

#include "device/operations.h"
#include "view/units.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace kve {

namespace {

// The busy text, translated where it is shown.
constexpr const char* kReadingPanel = QT_TRANSLATE_NOOP(
    "kve::SensorPage", "Чтение измеренного значения , смещения и подстройки диапазона");

// Pauses between the averaged readings: the zero's readings lie further
// apart, so its default 32 steps span about 11 s, the span's about 8 s.
constexpr uint16_t kZeroPauseMs = 250;
constexpr uint16_t kSpanPauseMs = 150;

// Locale-free, as short as the value allows.
QString number(double value)
{
    // 'g' with 7 significant digits drops the noise of a widened float: 0.1f, which is
    // 0.100000001… as a double, prints as "0.1".
    return QString::number(value, 'g', 7);
}

QString unitText(const DeviceParams& params)
{
    return QString::fromUtf8(MeasurementUnitText(params.unit));
}

// The sensor's range in the unit held, lower end first.
std::pair<double, double> rangeInUnit(const DeviceParams& params)
{
    // Both ends convert with the same range arguments; min and max put the lower end first even if
    // the conversion reverses their order.
    const auto lo = static_cast<double>(KpaToUnit(params.diap_min, params.unit, params.diap_min, params.diap_max));
    const auto hi = static_cast<double>(KpaToUnit(params.diap_max, params.unit, params.diap_min, params.diap_max));
    return {std::min(lo, hi), std::max(lo, hi)};
}

} // namespace

// An empty string accepts the target. E.g. a range of 0 to 100 in the unit gives a slack of 0.1,
// so targets from -0.1 to 100.1 pass; a NaN or an infinity never passes.
QString AdjustTargetRefusal(const DeviceParams& params, float target)
{
    const auto [lo, hi] = rangeInUnit(params);
    // With a margin of 0.1 % of the range, as the manual trim's limits have:
    // an end typed rounded, or turned by the unit's factor, still passes.
    const double slack = 0.001 * (hi - lo);
    if (std::isfinite(target) && target >= lo - slack && target <= hi + slack)
        return {};
    return QCoreApplication::translate(
               "kve::SensorPage",
               "Требуемое значение %1 %2 лежит вне диапазона датчика (от %3 до %4 %2). Ничего не записано.")
        .arg(number(target), unitText(params), number(lo), number(hi));
}

// Largest value minus smallest, worked in double; 0 when there are no readings.
double ReadingsSpread(const std::vector<AdjustReading>& readings)
{
    if (readings.empty())
        return 0.0;
    const auto [lo, hi] = std::minmax_element(
        readings.begin(), readings.end(),
        [](const AdjustReading& a, const AdjustReading& b) { return a.value < b.value; });
    return static_cast<double>(hi->value) - static_cast<double>(lo->value);
}

QString AdjustReadingsRefusal(const std::vector<AdjustReading>& readings, double limit)
{
    // The first reading with any of the low twelve error bits set refuses the adjustment, named by
    // its 1-based position: the third of 33 readings gives 3 and 33.
    const auto faulty = std::find_if(readings.begin(), readings.end(),
                                     [](const AdjustReading& r) { return (r.errorWord & 0x0FFF) != 0; });
    if (faulty != readings.end())
        return QCoreApplication::translate(
                   "kve::SensorPage",
                   "Показание %1 из %2 пришло с ошибкой измерения (слово ошибок 0x%3). Ничего не записано.")
            .arg(faulty - readings.begin() + 1)
            .arg(readings.size())
            .arg(faulty->errorWord, 4, 16, QLatin1Char('0'));
    const double spread = ReadingsSpread(readings);
    // Written as a negation so that a NaN spread, whose comparison is false, also refuses.
    if (!(spread <= limit))
        return QCoreApplication::translate(
                   "kve::SensorPage",
                   "Показания не установились: их разброс %1 больше допустимого %2. Ничего не записано.")
            .arg(number(spread), number(limit));
    return {};
}

double DefaultAdjustSpread(const DeviceParams& params)
{
    const auto [lo, hi] = rangeInUnit(params);
    // Half a percent of the range, e.g. 0.5 for a range of 0 to 100.
    return 0.005 * (hi - lo);
}

SensorAdjustment::SensorAdjustment(DeviceContext& device, Dialogs& dialogs, Report report, AdjustmentHost& host)
    : m_device(device), m_dialogs(dialogs), m_report(std::move(report)), m_host(host)
{
}

// Reports and returns false, so callers can end with ok || fail(...), or call it and return.
bool SensorAdjustment::fail(ExchangeStatus status, uint16_t exception)
{
    m_report(status, exception);
    return false;
}

// Clears both held averages, then unlocks and reads the unit, the shift group and the range group
// in that order, each only if every step before went clean. The live measurement comes last and is
// judged by readSucceeded. On failure, the status reported is that of the step that failed.
bool SensorAdjustment::unlockAndRead()
{
    m_zeroAverage.reset();
    m_spanAverage.reset();
    uint16_t exception = 0;
    bool unlockSent = false;
    ExchangeStatus status = UnlockWrites(m_device, exception, unlockSent);
    // Sticky: once an unlock was sent, a lock stays owed until lock() runs, even if a later call
    // sends none.
    m_unlockSent = m_unlockSent || unlockSent;
    bool ok = exchangeClean(status, exception);
    for (const auto read : {&ReadUnit, &ReadShiftGroup, &ReadRangeGroup}) {
        if (!ok)
            break;
        status = read(m_device, exception);
        ok = exchangeClean(status, exception);
    }
    if (ok) {
        status = ReadMeasurement(m_device, MeasurementBlock::Live, exception);
        // A measurement that came only on a second attempt is still a good
        // one: the retried bit alone would leave the adjustment dead without
        // a word. Every step before it must have gone through clean, though.
        ok = readSucceeded(status, exception);
    }
    return ok || fail(status, exception);
}

// Sends a lock only if an unlock went out since the last lock; otherwise returns sent=false with
// the default status. The flag is cleared before sending, so a failed lock is not sent again.
SensorAdjustment::LockOutcome SensorAdjustment::lock()
{
    LockOutcome outcome;
    if (!m_unlockSent)
        return outcome;
    m_unlockSent = false;
    outcome.sent = true;
    outcome.status = LockWrites(m_device, outcome.exception);
    return outcome;
}

// Holds only a value that calculate accepted; unlockAndRead clears both.
std::optional<float> SensorAdjustment::average(Adjustment kind) const
{
    return kind == Adjustment::Zero ? m_zeroAverage : m_spanAverage;
}

// Starts from the value already held, taken by the reading averageFor made, and folds in each new
// reading with SmoothedAverage over count. The step check comes after the read, so a count of 0
// still takes one reading. wanted() is checked before each read; if it turns false, or a read
// fails, the result is nullopt.
std::optional<float> SensorAdjustment::averageReadings(uint16_t count, uint16_t pauseMs)
{
    const ProcessingValues& processing = m_device.params.processing;
    float average = processing.IZMPsensun.value;
    for (unsigned step = 0;;) {
        if (!m_host.wanted())
            return std::nullopt;
        uint16_t exception = 0;
        const ExchangeStatus status = ReadProcessingValues(m_device, exception);
        if (!exchangeClean(status, exception)) {
            fail(status, exception);
            return std::nullopt;
        }
        m_host.showValue(processing.IZMPsensun.value, processing.EXERR, processing.STATP);
        m_host.readingTaken();
        m_readings.push_back({processing.IZMPsensun.value, processing.EXERR});
        average = SmoothedAverage(average, processing.IZMPsensun.value, count);
        if (++step >= count)
            break;
        // Pauses only between readings: a count of 3 takes 3 reads and 2 pauses.
        m_device.waiter.PumpWait(WaitChannel::Read, pauseMs);
    }
    // The last reading's wait may have ended the adjustment: no result then.
    if (!m_host.wanted())
        return std::nullopt;
    return average;
}

// Reads the shift and range groups fresh, snapshots the factors in basis, asks about implausible
// ones, takes one reading, then averages. Any failed read is reported and gives nullopt, as does a
// No to the factor question.
std::optional<float> SensorAdjustment::averageFor(bool span, const AdjustSettings& settings, SpanBasis& basis)
{
    DeviceParams& params = m_device.params;
    m_readings.clear();
    m_host.showStatus(QCoreApplication::translate("kve::SensorPage", kReadingPanel));
    uint16_t exception = 0;
    ExchangeStatus status = ReadShiftGroup(m_device, exception);
    if (exchangeClean(status, exception))
        status = ReadRangeGroup(m_device, exception);
    if (!exchangeClean(status, exception)) {
        fail(status, exception);
        return std::nullopt;
    }
    // For the span the unit and the sensor range are taken fresh; a failure
    // is reported and the values held serve.
    if (span)
        m_host.readSettings();
    // Taken before calculate changes SHIFT_USR or DIAP, so the span is worked from the factors the
    // readings were taken under.
    basis = {params.SHIFT, params.SHIFT_USR, params.SHIFT_SCALE, params.DIAP, params.DIAP_USR};
    if (!ConfirmPlausibleFactors(basis.diap, basis.diapUsr, span,
                                 [this](const QString& q) { return m_dialogs.critical(q); }))
        return std::nullopt;
    status = ReadProcessingValues(m_device, exception);
    if (!exchangeClean(status, exception)) {
        fail(status, exception);
        return std::nullopt;
    }
    const ProcessingValues& processing = params.processing;
    m_host.showFields();
    m_host.showValue(processing.IZMPsensun.value, processing.EXERR, processing.STATP);
    if (!m_host.wanted()) {
        m_host.showStatus(QString());
        return std::nullopt;
    }
    m_host.showStatus(QCoreApplication::translate("kve::SensorPage", "Накапливаем результаты измерений"));
    // This first reading is kept too: a count of 32 leaves 33 entries in m_readings.
    m_readings.push_back({processing.IZMPsensun.value, processing.EXERR});
    const std::optional<float> average = span ? averageReadings(settings.spanCount, kSpanPauseMs)
                                              : averageReadings(settings.zeroCount, kZeroPauseMs);
    // Clears the status line only when the adjustment was dropped; a failed read leaves the line
    // for calculate to replace.
    if (!average && !m_host.wanted())
        m_host.showStatus(QString());
    return average;
}

// Returns Abandoned when the host no longer wants the adjustment, NotReady after a failure, a No
// or a refusal, and Ready once params hold the new value.
SensorAdjustment::Calculated SensorAdjustment::calculate(Adjustment kind, const AdjustSettings& settings)
{
    const bool span = kind == Adjustment::Span;
    const QString notReady = span ? QCoreApplication::translate("kve::SensorPage", "Коррекция диапазона не рассчитана")
                                  : QCoreApplication::translate("kve::SensorPage", "Смещение не рассчитано");
    SpanBasis basis;
    const std::optional<float> average = averageFor(span, settings, basis);
    if (!average) {
        // A failed read or a No leaves no "reading" line behind; an
        // adjustment no longer wanted has cleared its line already.
        if (!m_host.wanted())
            return Calculated::Abandoned;
        m_host.showStatus(notReady);
        return Calculated::NotReady;
    }
    DeviceParams& params = m_device.params;
    if (!span) {
        m_host.showStatus(QCoreApplication::translate("kve::SensorPage", "Рассчитываем смещение"));
        // A refused shift leaves params untouched; SHIFT_USR is set only after the check.
        const float shiftUsr = AdjustedUserShift(params, settings.zeroTarget, *average);
        if (const QString refusal = AdjustedShiftRefusal(shiftUsr); !refusal.isEmpty()) {
            m_host.showStatus(notReady);
            m_dialogs.error(refusal);
            return Calculated::NotReady;
        }
        params.SHIFT_USR = shiftUsr;
        m_zeroAverage = average;
        m_host.showFields();
        m_host.showStatus(QCoreApplication::translate("kve::SensorPage", "Смещение рассчитано, его можно записать"));
        return Calculated::Ready;
    }
    m_host.showStatus(QCoreApplication::translate("kve::SensorPage", "Рассчитываем коррекцию диапазона"));
    // The near-zero test only asks: a No ends here, and a Yes goes on to the refusal check below.
    if (SpanDenominatorNearZero(params, basis, *average)
        && !m_dialogs.critical(QCoreApplication::translate(
            "kve::SensorPage", "Выберите другое требуемое значение или подстройтесь вручную."))) {
        m_host.showStatus(notReady);
        return Calculated::NotReady;
    }
    // A Yes to the question above still gets no result the device could not
    // use: a division by (almost) nothing gives an infinite or senseless DIAP.
    const float diap = AdjustedDiap(params, basis, settings.spanTarget, *average);
    if (const QString refusal = AdjustedDiapRefusal(diap); !refusal.isEmpty()) {
        m_host.showStatus(notReady);
        m_dialogs.error(refusal);
        return Calculated::NotReady;
    }
    // DIAP, DIAP_USR and the held span average change only after every check has passed.
    params.DIAP = diap;
    params.DIAP_USR = 1.0f;
    m_spanAverage = average;
    m_host.showFields();
    m_host.showStatus(
        QCoreApplication::translate("kve::SensorPage", "Коррекция диапазона рассчитана, ее можно записать"));
    return Calculated::Ready;
}

// A refused or declined write returns Written as constructed, with end at its default; only a sent
// write sets end to Failed or Written.
SensorAdjustment::Written SensorAdjustment::write(Adjustment kind)
{
    const bool zero = kind == Adjustment::Zero;
    Written written;
    const QString refusal = TrimWriteRefusal(m_device.params, zero ? TrimGroup::Shift : TrimGroup::Range);
    if (!refusal.isEmpty()) {
        m_dialogs.error(refusal);
        return written;
    }
    if (!m_dialogs.confirm(
            zero ? QCoreApplication::translate("kve::SensorPage", "Данные смещения будут переписаны.")
                 : QCoreApplication::translate("kve::SensorPage", "Данные подстройки диапазона будут переписаны.")))
        return written;
    // Writes the shift group for a zero and the range group for a span; the status and exception
    // land in written for the caller.
    written.status = zero ? WriteShiftGroup(m_device, written.exception) : WriteRangeGroup(m_device, written.exception);
    if (!exchangeClean(written.status, written.exception)) {
        written.end = WriteEnd::Failed;
        m_host.showStatus(zero ? QCoreApplication::translate("kve::SensorPage", "Смещение не записано")
                               : QCoreApplication::translate("kve::SensorPage", "Коррекция диапазона не записана"));
        return written;
    }
    written.end = WriteEnd::Written;
    m_host.showStatus(zero ? QCoreApplication::translate("kve::SensorPage", "Смещение записано в прибор")
                           : QCoreApplication::translate("kve::SensorPage", "Коррекция диапазона записана в прибор"));
    return written;
}

// Unlike the other readers, a failure here is not reported; it only returns false.
bool SensorAdjustment::readValue()
{
    uint16_t exception = 0;
    const ExchangeStatus status = ReadProcessingValues(m_device, exception);
    if (!exchangeClean(status, exception))
        return false;
    const ProcessingValues& processing = m_device.params.processing;
    m_host.showValue(processing.IZMPsensun.value, processing.EXERR, processing.STATP);
    return true;
}

} // namespace kve
