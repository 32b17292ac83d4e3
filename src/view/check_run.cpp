// SPDX-License-Identifier: MIT
#include "view/check_run.h"

#include "device/busy_display.h"
#include "device/operations.h"
#include "device/register_text.h"

#include <QCoreApplication>

namespace kve {

// The address is stored before any read, so a result that fails partway still names the device
// that was asked.
CheckDeviceRead ReadCheckDevice(DeviceContext& device, BusyDisplay& busy, uint16_t address)
{
    CheckDeviceRead r;
    r.device.address = address;
    // Records the status and gives true on failure; because the four reads below are joined with
    // ||, the first failing read stops the rest, leaving its status and exception in r and every
    // device field except the address at its default.
    const auto failed = [&](ExchangeStatus status) {
        r.status = status;
        return !readSucceeded(r.status, r.exception);
    };
    if (failed(ReadSensorSettings(device, busy, r.exception)) || failed(ReadModel(device, r.exception))
        || failed(ReadSerialAndDate(device, r.exception)) || failed(ReadVersions(device, r.exception)))
        return r;
    // The four reads above fill device.params, so all identity and range values are taken from
    // that mirror only after every read has succeeded.
    const DeviceParams& p = device.params;
    r.device.model = p.exchange.model_new;
    // The high word is shifted up 16 bits and OR-ed with the low word; for example, hi 1 and lo 2
    // give 65538.
    r.device.serial = uint32_t(p.exchange.fack_num_new_hi) << 16 | p.exchange.fack_num_new_lo;
    r.device.hardware = p.exchange.hard_new;
    r.device.software = p.exchange.soft_new;
    // Trimmed, so the blanks the device pads its texts with do not reach the certificate.
    r.device.userText = DecodeRegisterText(p.userText).trimmed();
    r.device.accuracyClass = DecodeAccuracyClass(p.accuracyClass).trimmed();
    r.device.unit = p.unit;
    r.device.diapMin = p.diap_min;
    r.device.diapMax = p.diap_max;
    return r;
}

// Russian, as the certificate prints it; the window translates it when shown.
QString StageText(CheckStage stage)
{
    // QT_TRANSLATE_NOOP only marks the text for translation, so the Russian source text itself is
    // returned.
    return stage == CheckStage::AsFound ? QString::fromUtf8(QT_TRANSLATE_NOOP("kve::CheckRun", "до настройки"))
                                        : QString::fromUtf8(QT_TRANSLATE_NOOP("kve::CheckRun", "после настройки"));
}

std::vector<CheckPoint> PlanPoints(std::span<const double> percents, const CheckScale& scale)
{
    std::vector<CheckPoint> points;
    for (const double percent : percents) {
        CheckPoint p;
        p.percent = percent;
        p.nominal = scale.nominal(percent);
        // The reference starts as the nominal pressure and stays so until it is changed elsewhere.
        p.reference = p.nominal;
        points.push_back(p);
    }
    return points;
}

PointOutcome MeasurePoint(DeviceContext& device, CheckPoint& point, const PointSettings& settings,
                          const NextReading& next)
{
    // Readings left over from an earlier run of the same point are dropped, and used stays 0
    // unless the point ends Stable.
    point.readings.clear();
    point.used = 0;
    PointOutcome outcome;
    while (true) {
        const ExchangeStatus status = ReadMeasurement(device, MeasurementBlock::Live, outcome.exception);
        if (!readSucceeded(status, outcome.exception)) {
            outcome.end = PointEnd::ExchangeFailed;
            outcome.status = status;
            return outcome;
        }
        const MeasurementRecord& m = device.params.measurement;
        // Each reading keeps the value, IZMERR and the bad flag of the live record.
        point.readings.push_back({m.PIZMF.value, m.IZMERR, m.PIZMF.bad});
        // Stability is judged over the latest settings.readings readings against
        // settings.stableLimit.
        const Stability now = StabilityOf(point.readings, settings.readings, settings.stableLimit);
        if (now.stable) {
            point.used = settings.readings;
            outcome.end = PointEnd::Stable;
            return outcome;
        }
        // This limit is tested after stability, so the reading that reaches maxReadings can still
        // end the point as Stable; otherwise it ends Unsettled without calling next.
        if (int(point.readings.size()) >= settings.maxReadings) {
            outcome.end = PointEnd::Unsettled;
            return outcome;
        }
        // next runs only after a reading that ended nothing, and a false answer stops the point.
        if (!next(point, now)) {
            outcome.end = PointEnd::Stopped;
            return outcome;
        }
    }
}

QString UnsettledText(const CheckPoint& point, const PointSettings& settings)
{
    // Stability is computed again over the readings kept, to report how many were counted and
    // their spread beside the allowed limit.
    const Stability s = StabilityOf(point.readings, settings.readings, settings.stableLimit);
    return QCoreApplication::translate(
               "kve::CheckRun", "Показания не установились за %1 измерений: разброс последних %2 — %3 при допуске %4.")
        .arg(point.readings.size())
        .arg(s.counted)
        .arg(PressureText(s.spread), PressureText(settings.stableLimit));
}

} // namespace kve
