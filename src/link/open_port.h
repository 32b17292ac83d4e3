#pragma once

#include "link/serial_port.h"

#include <QString>

#include <cstdint>
#include <string>

namespace kve {

class PortMap;

// Shows the port failure to the user; the window implements it with an error box.
class PortFailureReporter
{
public:
    virtual ~PortFailureReporter() = default;
    virtual void showPortFailure(const QString& title, const QString& text) = 0;
};

inline const QString kPortFailureTitle = QStringLiteral("Ошибка");
inline const QString kPortFailureText = QStringLiteral("Невозможно открыть последовательный порт");

// Open-time interval and per-byte time-out of a baud-rate index 0..10.
uint32_t openTimeoutOfIndex(uint16_t baudIndex);

// Closes the port if open, then opens and configures the device of the port
// number, looked up again in the map. On failure the reporter (when given)
// shows the failure and the port stays closed.
bool OpenPort(SerialPort& port, const PortMap& ports, uint16_t portNumber, uint16_t baudIndex,
              uint16_t dataBits, uint16_t parity, uint16_t stopBits, uint16_t timeOut,
              PortFailureReporter* reporter);

// The same for a device named by its path.
bool openPortPath(SerialPort& port, const std::string& devicePath, uint16_t baudIndex, uint16_t dataBits,
                  uint16_t parity, uint16_t timeOut, PortFailureReporter* reporter);

} // namespace kve
