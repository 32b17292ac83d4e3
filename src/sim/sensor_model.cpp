// SPDX-License-Identifier: MIT
#include "sim/sensor_model.h"

#include "sim/register_map.h"
#include "sim/wire.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kve::sim {
namespace {

// Bits of IZMERR / EXERR the model raises.
constexpr uint16_t kBelowRange = 0x0002;
constexpr uint16_t kAboveRange = 0x0004;
constexpr uint16_t kFloatError = 0x0040;
// A checksum mismatch raises a different bit in each register: this one in EXERR, kPgmEeprom in
// IZMERR.
constexpr uint16_t kProgramChecksum = 0x0100; // EXERR wording
constexpr uint16_t kPgmEeprom = 0x0200;       // IZMERR wording

// STATP bits.
constexpr uint16_t kDampingApplied = 0x0080;
constexpr uint16_t kRootApplied = 0x0040;
constexpr uint16_t kCorrectionApplied = 0x0020;

// BTN bit of the INIT contact.
constexpr uint16_t kInitContact = 0x0040;

// Maps a 16-bit setting to a fraction of full scale, 0..1. For example, 6553 gives about 0.1 and
// 655 about 0.01.
double share(uint16_t raw)
{
    return raw / 65535.0;
}

// High word first, so each 24-bit converter reading takes two registers.
void putU32(uint16_t* words, uint32_t value)
{
    words[0] = static_cast<uint16_t>(value >> 16);
    words[1] = static_cast<uint16_t>(value);
}

} // namespace

// Ramp moves linearly from value to target and holds target afterwards; times before start count
// as 0. With value 100, target 200 and seconds 10, t = 2.5 s gives 125. A sine swings by target
// around value. A period or duration of zero or less freezes the output.
double PressureSource::at(Clock::time_point now) const
{
    const double t = std::chrono::duration<double>(now - start).count();
    switch (kind) {
    case Kind::Constant:
        return value;
    case Kind::Ramp:
        if (seconds <= 0 || t >= seconds)
            return target;
        return value + (target - value) * std::max(t, 0.0) / seconds;
    case Kind::Sine:
        if (seconds <= 0)
            return value;
        return value + target * std::sin(2 * std::numbers::pi * t / seconds);
    }
    return value;
}

// Code 0 is percent of the sensor range: 50 kPa on 0..250 gives 20, and an empty range gives 0.
// Codes 1..11 multiply by the table entry at that index, so entry 0 is never read.
double kpaToUnit(double kpa, unsigned unit, double low, double high)
{
    // value in the unit = value in kPa x k
    static constexpr double kFactor[12] = {
        0, 0.001, 1, 1000, 0.010197162, 101.97162, 0.01, 0.0098692326, 101.9716213, 7.50063, 0.145037, 10,
    };
    if (unit == 0)
        return high != low ? (kpa - low) / (high - low) * 100.0 : 0.0;
    if (unit < 12)
        return kpa * kFactor[unit];
    return kpa;
}

// The fixed seed makes the noise sequence repeat from run to run.
SensorModel::SensorModel() : m_random(20240601u)
{
    m_source.start = Clock::now();
}

void SensorModel::setSource(const PressureSource& source)
{
    m_source = source;
}

// All settings are read from the register image on every call, so a written setting takes effect
// on the next refresh.
void SensorModel::refresh(uint16_t* regs, Clock::time_point now, Flags flags)
{
    using namespace reg;
    double kpa = m_source.at(now);
    if (m_source.noise > 0)
        kpa += std::normal_distribution<double>(0.0, m_source.noise)(m_random);

    const double diap = getFloat(regs + kDiap);
    const double diapUsr = getFloat(regs + kDiapUsr);
    const double shift = getFloat(regs + kShift);
    const double shiftUsr = getFloat(regs + kShiftUsr);
    const double shiftScale = getFloat(regs + kShiftScale);
    const double sensorLow = getFloat(regs + kDiapMin);
    const double sensorHigh = getFloat(regs + kDiapMax);
    const double rangeLow = getFloat(regs + kRangeMin);
    const double rangeHigh = getFloat(regs + kRangeMax);
    const double rangeSpan = rangeHigh - rangeLow;
    const unsigned unit = regs[kUnit];
    // The low two bits of FLTYPE pick the word and byte order of the measured float only; the
    // other floats use putFloat's default order. The same bits go into STATP bits 15..14.
    const unsigned order = regs[kFltype] & 3;
    auto toUnit = [&](double v) { return kpaToUnit(v, unit, sensorLow, sensorHigh); };

    // With 100 kPa, DIAP 1, DIAP_USR 1.02 and all shifts 0, the trimmed value is 102 kPa.
    const double trimmed = kpa * diap * diapUsr + shift + shiftUsr + shiftScale;

    // Damping: NS is the T90 time in tenths of a second; a first-order lag
    // reaches 90 % after 2.3 time constants.
    const double t90 = regs[kNs] / 10.0;
    // The average restarts from the trimmed value on the first call, when damping is off, or after
    // a non-finite average, so a NaN cannot stick.
    if (!m_haveAverage || t90 <= 0 || !std::isfinite(m_averageKpa)) {
        m_averageKpa = trimmed;
    } else {
        const double dt = std::chrono::duration<double>(now - m_lastRefresh).count();
        // For example, NS = 23 gives t90 = 2.3 s and tau ≈ 1 s. A refresh 1 s after the last one
        // then closes about 63 % of the gap. Refreshes that come more often do not change the
        // settling time, only how finely it is sampled.
        const double tau = t90 / std::numbers::ln10;
        m_averageKpa += (trimmed - m_averageKpa) * (1 - std::exp(-std::max(dt, 0.0) / tau));
    }
    m_haveAverage = true;
    m_lastRefresh = now;

    // Cut-offs and root extraction work on the share of the conversion range.
    const uint16_t xbnd = regs[kXbnd];
    const uint16_t xsqr = regs[kXsqr];
    // f is the damped value as a fraction of the conversion range; a zero span gives 0.
    double f = rangeSpan != 0 ? (m_averageKpa - rangeLow) / rangeSpan : 0.0;
    // XBND bit 2 zeroes readings whose magnitude is under the NUL cutoff.
    if ((xbnd & 0x4) && std::fabs(f) < share(regs[kNulCutoff]))
        f = 0;
    // XBND bit 3 snaps readings within the MAX cutoff of either end to exactly 0 or 1.
    if (xbnd & 0x8) {
        const double edge = share(regs[kMaxCutoff]);
        if (std::fabs(f) < edge)
            f = 0;
        else if (std::fabs(f - 1) < edge)
            f = 1;
    }
    // Kept before root extraction for the processing block's cut-off value.
    const double cut = f;
    if (xsqr & 0x1) {
        // The linear zone is capped at 10 %. With 655 (≈1 %), f = 0.0025 becomes 0.025 instead of
        // the root's 0.05, and at f = 0.01 both give 0.1.
        const double linear = std::min(share(regs[kLinCutoff]), 0.1);
        if (f <= 0)
            f = 0;
        else if ((xsqr & 0x2) && linear > 0 && f < linear)
            f = f / std::sqrt(linear); // straight line that meets the root at the zone's edge
        else
            f = std::sqrt(f);
    }
    const double cutKpa = rangeLow + cut * rangeSpan;
    const double sqrKpa = rangeLow + f * rangeSpan;
    const double measured = toUnit(sqrKpa);

    uint16_t izmerr = 0;
    // XBND bits 0 and 1 widen the range before the range bits are raised. With the default 6553 on
    // 0..250, the below-range bit needs a value under about -25 kPa.
    const double below = (xbnd & 0x1) ? share(regs[kMinOvld]) * rangeSpan : 0.0;
    const double above = (xbnd & 0x2) ? share(regs[kMaxOvld]) * rangeSpan : 0.0;
    if (m_averageKpa < rangeLow - below)
        izmerr |= kBelowRange;
    if (m_averageKpa > rangeHigh + above)
        izmerr |= kAboveRange;
    if (!std::isfinite(measured))
        izmerr |= kFloatError;
    // Copied before the checksum bits are added, because each register names that fault with its
    // own bit.
    uint16_t exerr = izmerr;
    if (flags.checksumMismatch) {
        izmerr |= kPgmEeprom;
        exerr |= kProgramChecksum;
    }

    // STATP layout: byte order in bits 15..14 and the unit code in bits 13..8.
    uint16_t statp = static_cast<uint16_t>(order << 14 | (unit & 0x3F) << 8);
    if (regs[kNs] != 0)
        statp |= kDampingApplied;
    if (xsqr & 0x1)
        statp |= kRootApplied;
    // Raised when any user trim differs from its neutral value (shifts 0, scale 1).
    if (shiftUsr != 0 || shiftScale != 0 || diapUsr != 1)
        statp |= kCorrectionApplied;

    // f = 1.0 saturates at 65535, values below 0 clamp to 0, and a non-finite f reports 0.
    const double relative = std::isfinite(f) ? std::clamp(f * 65536.0, 0.0, 65535.0) : 0.0;

    // Live layout: the measured float in words 0-1, then the relative value, IZMERR, STATP, the
    // INIT contact in word 7 and the temperature float in words 8-9.
    uint16_t* live = regs + kLive;
    putFloat(live, static_cast<float>(measured), order);
    live[2] = static_cast<uint16_t>(relative);
    live[3] = izmerr;
    live[4] = statp;
    live[5] = 0;
    live[6] = 0;
    live[7] = flags.initMode ? kInitContact : 0;
    putFloat(live + 8, static_cast<float>(temperature));
    live[10] = 0;

    // Processing stages in order: raw kPa, trimmed in the unit, damped in the unit, trimmed kPa,
    // after cut-offs, measured, then the two temperatures.
    uint16_t* processing = regs + kProcessing;
    putFloat(processing + 0, static_cast<float>(kpa));
    putFloat(processing + 2, static_cast<float>(toUnit(trimmed)));
    putFloat(processing + 4, static_cast<float>(toUnit(m_averageKpa)));
    putFloat(processing + 6, static_cast<float>(trimmed));
    putFloat(processing + 8, static_cast<float>(toUnit(cutKpa)));
    putFloat(processing + 10, static_cast<float>(measured));
    putFloat(processing + 12, static_cast<float>(temperature));
    putFloat(processing + 14, static_cast<float>(temperature + 7.5)); // the CPU runs a little warmer
    regs[kExerr] = exerr;
    regs[kProcessingStatp] = statp;

    // A 24-bit converter: the pressure channel spans the sensor range over
    // most of full scale, the temperature channel sits near mid-scale.
    const double sensorShare = sensorHigh != sensorLow ? (kpa - sensorLow) / (sensorHigh - sensorLow) : 0.0;
    // The sensor range maps 0 to 0x100000 and 1 to 0xE00000, clamped to 24 bits. For example, 125
    // kPa on 0..250 gives 0x780000, and 23.5 °C gives 0x62F000.
    const double a1 = std::clamp(0x100000 + sensorShare * 0xD00000, 0.0, 16777215.0);
    const double a2 = std::clamp(0x600000 + temperature * 0x2000, 0.0, 16777215.0);
    uint16_t* adc = regs + kAdc;
    putU32(adc + 0, static_cast<uint32_t>(a1));
    putU32(adc + 2, static_cast<uint32_t>(a2));
    putU32(adc + 4, 0x7FFFFF);
    putU32(adc + 6, 0x000123);
    putU32(adc + 8, 0x200000);
    regs[kAerr] = 0;
    regs[kSupply] = 0x0CE4; // 3300 mV
}

// Static and independent of the source; it writes the live layout with fixed values. Word 4 uses
// the STATP layout: unit 2, order 0.
void SensorModel::fillConstantBlock(uint16_t* regs)
{
    uint16_t* block = regs + reg::kConstant;
    putFloat(block, 100.0f, 0);
    block[2] = 26214; // 40 % of the range
    block[3] = 0;
    block[4] = 2 << 8; // кПа, order 0
    block[5] = block[6] = block[7] = 0;
    putFloat(block + 8, 25.0f);
    block[10] = 0;
}

} // namespace kve::sim
