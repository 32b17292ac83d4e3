// SPDX-License-Identifier: MIT
// The working folder a bench's window starts in: COM1 mapped to a kvesim pty
// and the link set, so the window opens the port at its first start.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

namespace kve::bench {

// Writes ports.dat (COM1 = the pty) and dev.dat (COM1 at the settings, for
// example "115200,N,8,1") in the current folder; false when either fails.
inline bool mapCom1(const std::string& pty, const char* settings = "115200,N,8,1")
{
    QFile map(QStringLiteral("ports.dat"));
    if (!map.open(QIODevice::WriteOnly))
        return false;
    map.write("[PORTS]\r\nCOM1=" + QByteArray::fromStdString(pty) + "\r\n");
    QFile dev(QStringLiteral("dev.dat"));
    if (!dev.open(QIODevice::WriteOnly))
        return false;
    dev.write(QByteArray("[COM_SETTINGS]\r\nNumber=1\r\nSettings=") + settings + "\r\n");
    return map.flush() && dev.flush();
}

} // namespace kve::bench
