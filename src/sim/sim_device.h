// SPDX-License-Identifier: MIT
#pragma once

#include "sim/faults.h"
#include "sim/sensor_model.h"

#include "sim/guard_defaults.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kve::sim {

enum class Parity
{
    None,
    Odd,
    Even
};

struct LineSettings
{
    uint32_t baud = 19200;
    Parity parity = Parity::None;
    bool operator==(const LineSettings&) const = default;
};

// Speed codes of the device (3 = 1200 ... 10 = 115200); 0 for other rates.
uint16_t speedCodeOf(uint32_t baud);
uint32_t baudOfSpeedCode(uint16_t code); // 0 for codes outside 3..10
const char* parityName(Parity parity);

struct DeviceStats
{
    uint64_t received = 0; // frames addressed to this device under its line settings
    uint64_t answered = 0; // answers put on the line
    uint64_t reads = 0;    // function 3
    uint64_t writes = 0;   // function 16
    uint64_t other = 0;    // any other function
    uint64_t exceptions = 0;
    uint64_t blinks = 0;
    uint64_t writesRefused = 0; // refused by the write protection
};

// One transmitter: a plain image of its 65536 holding registers and the
// behaviour the register table gives them. Knows nothing of the line.
class SimDevice
{
public:
    SimDevice(uint8_t address, LineSettings line, const GuardWords& guard);

    // The address and line it answers on now (INIT mode: 1, 19200, none).
    uint8_t answerAddress() const;
    LineSettings answerLine() const;

    bool initMode() const { return m_initMode; }
    void setInitMode(bool on) { m_initMode = on; }

    // Silent while it reloads its polynomial after HEAD_READ_ASK; the
    // reload itself happens once the time has passed.
    bool busy(Clock::time_point now);
    int headReadSeconds = 55;

    // A request without address and CRC (function code first); the answer
    // likewise. The request is assumed to have a valid CRC.
    std::vector<uint8_t> handle(const uint8_t* pdu, size_t size, Clock::time_point now);
    // Link parameters written by the last request take effect here, after
    // their answer has left under the old settings.
    void applyPendingLink();

    // Control-channel access: reads as a master would see them; writes go
    // around the write protection and take effect at once.
    std::vector<uint16_t> peek(uint16_t address, uint32_t count, Clock::time_point now);
    void poke(uint16_t address, uint16_t value, Clock::time_point now);

    // The stored word, without side effects (no measurement refresh).
    uint16_t word(uint16_t address) const { return m_regs[address]; }

    SensorModel& sensor() { return m_sensor; }
    DeviceStats& stats() { return m_stats; }
    std::vector<Fault>& faults() { return m_faults; }
    bool unlocked() const { return m_unlocked; }

    // Register image as text, one "ADDRESS VALUE" line per non-zero word.
    bool saveImage(const std::string& path, std::string& error) const;
    bool loadImage(const std::string& path, std::string& error);

private:
    uint16_t readWord(uint16_t address) const;
    std::vector<uint8_t> readRegisters(const uint8_t* pdu, size_t size, Clock::time_point now);
    std::vector<uint8_t> writeRegisters(const uint8_t* pdu, size_t size, Clock::time_point now);
    std::vector<uint8_t> exception(uint8_t function, uint8_t code);
    bool valueAccepted(uint16_t address, uint16_t value) const;
    void store(uint16_t address, uint16_t value, Clock::time_point now, bool deferLink);
    void refreshMeasurement(Clock::time_point now);
    void latch(Clock::time_point now);
    void setDefaults(uint8_t address, LineSettings line);

    std::vector<uint16_t> m_regs;
    std::vector<uint16_t> m_factory; // working settings as stored at the factory
    std::vector<uint16_t> m_head;    // polynomial area as kept in the sensor head
    GuardWords m_guard;
    std::array<uint16_t, 2> m_ulDesig{};
    std::array<uint16_t, 2> m_userLock{};
    bool m_designatorOk = false;
    bool m_unlocked = false;
    bool m_initMode = false;
    std::optional<Clock::time_point> m_busyUntil;
    std::array<std::optional<uint16_t>, 3> m_pendingLink; // address, speed code, parity code
    SensorModel m_sensor;
    DeviceStats m_stats;
    std::vector<Fault> m_faults;
};

} // namespace kve::sim
