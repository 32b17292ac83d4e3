// SPDX-License-Identifier: MIT
#include "link/port_map.h"

#include "link/device_entry.h"
#include "link/link_codes.h"
#include "link/network_entry.h"
#include "link/posix_serial_port.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kve {

namespace {

const QString kPortsSection = QStringLiteral("PORTS");
constexpr uint16_t kMaxPort = 255;

// The legacy 8250 driver registers ttyS0..ttyS31 whether or not a UART is
// fitted; only a port whose type is known is real.
bool isRealUart(const QString& devicePath)
{
    const int fd = ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    serial_struct info{};
    const bool real = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}

bool isSerialName(const QString& name)
{
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"))
           || name.startsWith(QLatin1String("ttyAMA")) || name.startsWith(QLatin1String("rfcomm"));
}

// Same device whether written as the node itself or as a link to it.
QString canonical(const QString& path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

// udev's links under <devRoot>/serial/by-id name an adapter by its maker and
// serial number, so they survive a replug that gives the adapter another node.
// Keyed by the node each link resolves to now; the first link by name wins.
QHash<QString, QString> stableLinks(const QString& devRoot)
{
    QHash<QString, QString> links;
    const QDir byId(QDir(devRoot).filePath(QStringLiteral("serial/by-id")));
    const auto entries = byId.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            continue;
        const QString node = entry.canonicalFilePath();
        if (!node.isEmpty() && !links.contains(node))
            links.insert(node, entry.absoluteFilePath());
    }
    return links;
}

QString deviceTree()
{
    return qEnvironmentVariable("KVE_DEVICE_TREE");
}

} // namespace

QString PortMap::systemTtyClass()
{
    const QString tree = deviceTree();
    return tree.isEmpty() ? QStringLiteral("/sys/class/tty") : tree + QStringLiteral("/sys/class/tty");
}

QString PortMap::systemDeviceRoot()
{
    const QString tree = deviceTree();
    return tree.isEmpty() ? QStringLiteral("/dev") : tree + QStringLiteral("/dev");
}

PortMap::PortMap(QString mapFile, QString sysClassTty, QString devRoot)
    : m_mapFile(std::move(mapFile)), m_sysClassTty(std::move(sysClassTty)), m_devRoot(std::move(devRoot)),
      m_prober(&PosixSerialPort::canOpenExclusively)
{
}

std::string PortMap::devicePath(uint16_t portNumber) const
{
    if (portNumber == 0 || portNumber > kMaxPort)
        return {};
    const SettingsFile file(m_mapFile);
    return QFile::encodeName(file.readString(kPortsSection, PortName(portNumber), u"")).toStdString();
}

std::vector<QString> PortMap::serialDeviceNames() const
{
    std::vector<QString> names;
    const QDir sys(m_sysClassTty);
    for (const QString& name : sys.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!QFileInfo::exists(sys.filePath(name) + QStringLiteral("/device")))
            continue;
        if (isSerialName(name))
            names.push_back(name);
        else if (name.startsWith(QLatin1String("ttyS")) && isRealUart(QDir(m_devRoot).filePath(name)))
            names.push_back(name);
    }
    return names;
}

std::vector<uint16_t> PortMap::EnumeratePorts()
{
    SettingsFile file(m_mapFile);
    SettingsBatch batch(file);
    m_lastWrite = FileResult{};

    std::vector<QString> mapped(kMaxPort + 1);
    for (uint16_t n = 1; n <= kMaxPort; ++n)
        mapped[n] = file.readString(kPortsSection, PortName(n), u"");

    // An entry may be a stable link, a bare node or a hand-made alias: all
    // count as the device they resolve to today.
    std::vector<QString> mappedDevices(kMaxPort + 1);
    for (uint16_t n = 1; n <= kMaxPort; ++n)
        if (!mapped[n].isEmpty() && !isNetworkEntry(mapped[n].toStdString()))
            mappedDevices[n] = canonical(QFile::decodeName(parseDeviceEntry(mapped[n].toStdString()).path.c_str()));

    const QHash<QString, QString> links = stableLinks(m_devRoot);
    for (const QString& name : serialDeviceNames()) {
        const QString node = QDir(m_devRoot).filePath(name);
        const QString device = canonical(node);
        const bool known = std::any_of(mappedDevices.begin() + 1, mappedDevices.end(),
                                       [&](const QString& d) { return !d.isEmpty() && d == device; });
        if (known)
            continue;
        const auto freeSlot = std::find_if(mapped.begin() + 1, mapped.end(),
                                           [](const QString& p) { return p.isEmpty(); });
        if (freeSlot == mapped.end())
            break;
        // The stable link where there is one: the number then follows the
        // adapter, not the node it happened to get this time.
        const QString path = links.value(device, node);
        const auto slot = uint16_t(freeSlot - mapped.begin());
        *freeSlot = path;
        mappedDevices[slot] = device;
        file.writeString(kPortsSection, PortName(slot), path);
    }
    // The batch keeps the first failed write and reports it here.
    m_lastWrite = batch.commit();

    // A serial device server is listed without connecting to it: a probe
    // would cost up to the connect time-out for every server that is down, at
    // start-up and at every refresh, and would take the server's one client
    // place from whoever holds it. Whether it answers shows at the next exchange.
    std::vector<uint16_t> ports;
    for (uint16_t n = 1; n <= kMaxPort; ++n) {
        if (mapped[n].isEmpty())
            continue;
        const std::string entry = QFile::encodeName(mapped[n]).toStdString();
        if (isNetworkEntry(entry) || m_prober(entry))
            ports.push_back(n);
    }
    return ports;
}

} // namespace kve
