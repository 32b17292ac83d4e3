// SPDX-License-Identifier: MIT
#pragma once

// Running a calibration check against a device: what is read of it first
// (range, unit, class, identity), and one point measured until the device's
// reading settles. The window and kvectl drive the same steps; they differ
// only in how they wait between readings and show the progress.

#include "device/device_context.h"
#include "link/transport.h"
#include "view/calibration_check.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kve {

class BusyDisplay;

// What the certificate says of the device, as read before the check.
struct CheckDevice
{
    uint16_t address = 1;
    uint16_t model = 0;
    uint32_t serial = 0;
    uint16_t hardware = 0;
    uint16_t software = 0;
    QString userText;
    QString accuracyClass; // as the device holds it
    uint16_t unit = 2;
    float diapMin = 0; // kPa
    float diapMax = 0;
};

// The sensor settings, model, serial number and versions, in that order;
// the first failure ends the read with its status.
struct CheckDeviceRead
{
    CheckDevice device;
    ExchangeStatus status = 0;
    uint16_t exception = 0;
    bool ok() const { return readSucceeded(status, exception); }
};
CheckDeviceRead ReadCheckDevice(DeviceContext& device, BusyDisplay& busy, uint16_t address);

enum class CheckStage
{
    AsFound,
    AsLeft,
};
QString StageText(CheckStage stage); // "до настройки", "после настройки"

// One check: its settings and every point with every reading taken.
struct CheckRecord
{
    CheckStage stage = CheckStage::AsFound;
    CheckScale scale;
    CheckLimits limits;
    int readings = 10;      // readings averaged at a point
    double stableLimit = 0; // the spread they may have, device unit
    QDateTime started;
    std::vector<CheckPoint> points;

    CheckFigures figures() const { return EvaluateCheck(points, scale, limits); }
};
// The points to apply, each with its nominal pressure as the reference
// until the engineer types another.
std::vector<CheckPoint> PlanPoints(std::span<const double> percents, const CheckScale& scale);

struct PointSettings
{
    int readings = 10;
    double stableLimit = 0;
    // A point gives up when the reading has not settled after this many.
    int maxReadings = 200;
};

enum class PointEnd
{
    Stable,    // averaged: point.used is set
    Stopped,   // the engineer stopped
    Unsettled, // maxReadings taken without a settled window
    ExchangeFailed,
};
struct PointOutcome
{
    PointEnd end = PointEnd::Stopped;
    ExchangeStatus status = 0;
    uint16_t exception = 0;
};
// Reads the live measurement into point.readings (the earlier readings of a
// repeated point are dropped) until the last `readings` of them settle.
// After each reading that does not end the point, `next` shows the progress
// and waits for the next one; it gives false to stop.
using NextReading = std::function<bool(const CheckPoint& point, const Stability& now)>;
PointOutcome MeasurePoint(DeviceContext& device, CheckPoint& point, const PointSettings& settings,
                          const NextReading& next);
// The message of a point that did not settle.
QString UnsettledText(const CheckPoint& point, const PointSettings& settings);

} // namespace kve
