// SPDX-License-Identifier: MIT
#include "link/open_port.h"

#include "link/device_entry.h"
#include "link/link_codes.h"
#include "link/link_settings.h"
#include "link/network_entry.h"
#include "link/port_map.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace kve {

QString PortFailureTranslated(const QString& text)
{
    return QCoreApplication::translate("kve::OpenPort", text.toUtf8().constData());
}

namespace {

// Shows the failure only when a reporter is given. The title and first line are translated, while
// the reason is passed on as it stands. The result carries the same translated first line, so a
// caller without a reporter can still build message().
PortOpenResult failed(QString reason, PortFailureReporter* reporter, const QString& text = kPortFailureText)
{
    if (reporter)
        reporter->showPortFailureReason(PortFailureTranslated(kPortFailureTitle), PortFailureTranslated(text), reason);
    return {false, std::move(reason), PortFailureTranslated(text)};
}

// The port's own account when it has one (a server's names the server; a
// device's follows its path), else the device and errno.
PortOpenResult openFailed(const SerialPort& port, const std::string& devicePath, PortFailureReporter* reporter)
{
    // An empty text means the port had no account of its own, so the reason falls back to the path
    // and errno.
    const QString own = QString::fromStdString(port.openFailureText());
    // A network entry always gets kServerFailureText as its first line. Its reason comes from the
    // port when it has one, because the port names the server.
    if (isNetworkEntry(devicePath))
        return failed(own.isEmpty() ? portFailureReason(devicePath, port.openError()) : own, reporter,
                      kServerFailureText);
    if (own.isEmpty())
        return failed(portFailureReason(devicePath, port.openError()), reporter);
    // Only the entry's path goes in front of the port's own text, so "/dev/ttyS1;rs485" is shown
    // as "/dev/ttyS1: …".
    return failed(QString::fromStdString(parseDeviceEntry(devicePath).path) + QStringLiteral(": ") + own, reporter);
}

} // namespace

QString portFailureReason(const std::string& devicePath, int error)
{
    QString reason = QString::fromStdString(devicePath);
    // An error of 0 gives the path alone.
    if (error == 0)
        return reason;
    // The device is there but no terminal (a file, a directory, /dev/null in
    // ports.dat): the system's word for it ("Inappropriate ioctl") says nothing.
    if (error == ENOTTY)
        return reason + QStringLiteral(": ") + PortFailureTranslated(kNotASerialPortText);
    reason += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    // Hints are added after the system's text, so the reader sees errno's meaning first.
    if (error == EACCES || error == EPERM)
        reason += QCoreApplication::translate("kve::OpenPort", " — нет прав: пользователь не в группе dialout");
    else if (error == EBUSY)
        reason += QCoreApplication::translate("kve::OpenPort", " — порт занят другой программой");
    return reason;
}

uint32_t openTimeoutOfIndex(uint16_t baudIndex)
{
    // Indexed by baud-rate index. Each step halves the value until it stays at 24 from index 6 on.
    static constexpr uint32_t kOpenTimeouts[] = {1536, 768, 384, 192, 96, 48, 24, 24, 24, 24, 24};
    static_assert(sizeof kOpenTimeouts / sizeof kOpenTimeouts[0] == kLastBaudIndex + 1);
    // An index past the table falls back to the entry for kBaudIndex19200.
    return kOpenTimeouts[baudIndex <= kLastBaudIndex ? baudIndex : uint16_t(kBaudIndex19200)];
}

PortOpenResult openPortPath(SerialPort& port, const std::string& devicePath, uint16_t baudIndex, uint16_t dataBits,
                            uint16_t parity, uint16_t timeOut, PortFailureReporter* reporter)
{
    // Closing first means every failure below leaves the port closed.
    port.close();
    if (devicePath.empty())
        return failed(QCoreApplication::translate("kve::OpenPort", "устройство порта не задано"), reporter);
    if (!port.open(devicePath))
        return openFailed(port, devicePath, reporter);
    LineSettings line;
    line.baudRate = baudRateOfIndex(baudIndex);
    // Data bits outside 5..8 become 8, and any parity code other than odd or even means none.
    line.dataBits = dataBits >= 5 && dataBits <= 8 ? uint8_t(dataBits) : uint8_t(8);
    line.parity = parity == kParityOdd ? Parity::Odd : parity == kParityEven ? Parity::Even : Parity::None;

    // Starts from the port's own time-outs. Interval and multiplier are replaced only for a valid
    // index; otherwise the port keeps its current values.
    ReadTimeouts timeouts = port.timeouts();
    if (baudIndex <= kLastBaudIndex) {
        timeouts.interval = openTimeoutOfIndex(baudIndex);
        timeouts.multiplier = openTimeoutOfIndex(baudIndex);
    }
    timeouts.constant = timeOut;

    // A device that takes no setting is used as it stands (the driver keeps
    // what it can); a server that does not confirm the line closes the port.
    port.configure(line);
    // configure's return value is ignored here. Only a port that closed itself counts as a
    // failure.
    if (!port.isOpen())
        return openFailed(port, devicePath, reporter);
    port.setTimeouts(timeouts);
    // Purging after setup drops whatever arrived before the line was set.
    port.purge();
    port.setQueueSizes(1024, 1024);
    return {true, {}};
}

bool OpenPort(SerialPort& port, const PortMap& ports, uint16_t portNumber, uint16_t baudIndex, uint16_t dataBits,
              uint16_t parity, uint16_t /*stopBits: always one*/, uint16_t timeOut, PortFailureReporter* reporter)
{
    const std::string path = ports.devicePath(portNumber);
    // The port is closed here too, so an unmapped number also leaves it closed.
    if (path.empty()) {
        port.close();
        return failed(QCoreApplication::translate("kve::OpenPort", "%1 нет в %2")
                          .arg(PortName(portNumber), QString::fromLatin1(kPortMapFileName)),
                      reporter)
            .ok;
    }
    return openPortPath(port, path, baudIndex, dataBits, parity, timeOut, reporter).ok;
}

} // namespace kve
