// SPDX-License-Identifier: MIT
#pragma once

#include "files/settings_file.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kve {

inline constexpr const char* kPortMapFileName = "ports.dat";

// Port numbers as the user knows them (PortName: "COM" + n, 1..255) mapped to device
// paths in "ports.dat" (section "PORTS", keys "COM1" … "COM255"). A number
// keeps its device between runs; a hand-written entry (a pty, a
// /dev/serial/by-id link) is honoured like any other, and so is a serial
// device server on the network ("COM5=tcp:10.0.0.5:4001",
// "COM6=rfc2217:gw.plant:4002", see network_entry.h). A device's path may
// carry options ("COM3=/dev/ttyS1;rs485", see device_entry.h); devicePath()
// returns the entry whole, the port reads them when it opens.
class PortMap
{
public:
    // Whether a device path can be opened exclusively right now.
    using Prober = std::function<bool(const std::string& devicePath)>;

    // The machine's own tty class and device folder, unless KVE_DEVICE_TREE
    // names a folder that stands for the root (its sys/class/tty and dev):
    // the suite runs the window that way, so that it neither finds nor opens
    // the machine's real ports (a test could otherwise take over a serial
    // console, or lose a port to a test running beside it).
    static QString systemTtyClass();
    static QString systemDeviceRoot();

    explicit PortMap(QString mapFile = QString::fromLatin1(kPortMapFileName), QString sysClassTty = systemTtyClass(),
                     QString devRoot = systemDeviceRoot());

    // The device of a port number, read from the file at the moment of the
    // call; empty when the number is not mapped.
    std::string devicePath(uint16_t portNumber) const;

    // Gives every serial device found under the tty class that has no number
    // yet the lowest free one and records it (as its serial/by-id link when it
    // has one, so the number survives a replug onto another node; an entry
    // counts for the device it resolves to, whatever its form), then returns,
    // ascending, the numbers whose device can be opened exclusively. A failed
    // write of the map is kept in lastWriteResult(); the list is still returned.
    // Numbers of network entries are always listed, without connecting.
    std::vector<uint16_t> EnumeratePorts();
    const FileResult& lastWriteResult() const { return m_lastWrite; }

    // Device names (e.g. "ttyUSB0") the tty class lists as serial ports.
    std::vector<QString> serialDeviceNames() const;

    void setProber(Prober prober) { m_prober = std::move(prober); }

private:
    QString m_mapFile;
    QString m_sysClassTty;
    QString m_devRoot;
    Prober m_prober;
    FileResult m_lastWrite;
};

} // namespace kve
