// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <random>

namespace kve::sim {

using Clock = std::chrono::steady_clock;

// The pressure applied to the sensor, in kPa.
struct PressureSource
{
    enum class Kind
    {
        Constant,
        Ramp,
        Sine
    };
    Kind kind = Kind::Constant;
    double value = 100.0;      // constant; ramp start; sine mean
    double target = 0.0;       // ramp end; sine amplitude
    double seconds = 1.0;      // ramp duration (then it holds); sine period
    double noise = 0.02;       // standard deviation of the added noise
    Clock::time_point start{}; // when the ramp or sine began

    // Without noise.
    double at(Clock::time_point now) const;
};

// Turns the applied pressure into what the device reports, computed when a
// block is read rather than on a timer, so an idle simulator costs nothing.
// The chain follows the device's processing stages: sensor value in kPa,
// trimmed value (DIAP, DIAP_USR, SHIFT, SHIFT_USR, SHIFT_SCALE), output unit,
// damping, cut-offs, root extraction, then the measured value in the byte
// order the device is set to.
class SensorModel
{
public:
    SensorModel();

    PressureSource& source() { return m_source; }
    void setSource(const PressureSource& source);
    double temperature = 23.5;

    struct Flags
    {
        bool initMode = false;
        bool checksumMismatch = false;
    };
    // Writes the live block (256), the processing block (288) and the ADC
    // block (512) into the register image.
    void refresh(uint16_t* regs, Clock::time_point now, Flags flags);
    // Fills the constant block (2048): fixed test values in the live layout.
    static void fillConstantBlock(uint16_t* regs);

private:
    PressureSource m_source;
    std::mt19937 m_random;
    bool m_haveAverage = false;
    double m_averageKpa = 0;
    Clock::time_point m_lastRefresh{};
};

// Unit code 0..11 of the device: value in kPa to the unit. Percent is
// counted against the sensor range [low, high]; unknown codes leave the value.
double kpaToUnit(double kpa, unsigned unit, double low, double high);

} // namespace kve::sim
