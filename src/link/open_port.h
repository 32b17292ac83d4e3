// SPDX-License-Identifier: MIT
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
    // The same failure with the device and the system's reason for a second
    // line (portFailureReason). A reporter that does not show the reason gets
    // the first line alone, as it always has.
    virtual void showPortFailureReason(const QString& title, const QString& text, const QString& reason)
    {
        (void)reason;
        showPortFailure(title, text);
    }
};

// In Russian, as the link keeps them; PortFailureTranslated gives them, and
// the reasons below, in the language shown.
inline const QString kPortFailureTitle = QString::fromUtf8(QT_TRANSLATE_NOOP("kve::OpenPort", "Ошибка"));
inline const QString kPortFailureText = QString::fromUtf8(
    QT_TRANSLATE_NOOP("kve::OpenPort", "Невозможно открыть последовательный порт"));
inline const QString kServerFailureText = QString::fromUtf8(
    QT_TRANSLATE_NOOP("kve::OpenPort", "Невозможно подключиться к серверу последовательного порта"));
// Why a device that opens, but is no terminal, cannot serve as the port.
inline const QString kNotASerialPortText = QString::fromUtf8(
    QT_TRANSLATE_NOOP("kve::OpenPort", "не последовательный порт"));
QString PortFailureTranslated(const QString& text);

// "/dev/ttyUSB0: Permission denied — нет прав: пользователь не в группе
// dialout": the device, the system's reason for errno `error` and, for the
// usual ones, what to do about it.
QString portFailureReason(const std::string& devicePath, int error);

// Whether the port opened, and why not.
struct PortOpenResult
{
    bool ok = false;
    QString reason;                  // second line of the failure message; empty on success
    QString text = kPortFailureText; // its first line: kServerFailureText for a network port

    explicit operator bool() const { return ok; }
    // Both lines: the text, then the reason.
    QString message() const { return text + u'\n' + reason; }
};

// Open-time interval and per-byte time-out of a baud-rate index 0..10.
uint32_t openTimeoutOfIndex(uint16_t baudIndex);

// Closes the port if open, then opens and configures the device of the port
// number, looked up again in the map. On failure the reporter (when given)
// shows the failure and the port stays closed.
bool OpenPort(SerialPort& port, const PortMap& ports, uint16_t portNumber, uint16_t baudIndex, uint16_t dataBits,
              uint16_t parity, uint16_t stopBits, uint16_t timeOut, PortFailureReporter* reporter);

// The same for a device named by its path, or a serial device server named
// by its network entry ("tcp:HOST:PORT", "rfc2217:HOST:PORT"), whose failure
// names the server and what it did.
PortOpenResult openPortPath(SerialPort& port, const std::string& devicePath, uint16_t baudIndex, uint16_t dataBits,
                            uint16_t parity, uint16_t timeOut, PortFailureReporter* reporter);

} // namespace kve
