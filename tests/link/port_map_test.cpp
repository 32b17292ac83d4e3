#include "link_test_support.h"
#include "port_map.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kve;
using namespace kve::test;

namespace {

void touch(const QString& path, const QByteArray& bytes = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(PortMap, NumbersNewDevicesOnceAndListsOpenableOnes)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    for (const char* name : {"ttyUSB0", "ttyACM1", "ttyS0", "ttyAMA0"})
        root.mkpath(QStringLiteral("sys/%1/device").arg(QLatin1String(name)));
    root.mkpath(QStringLiteral("sys/tty0"));       // no device: a virtual console
    root.mkpath(QStringLiteral("sys/ttyUSB9"));    // no device link
    root.mkpath(QStringLiteral("sys/console/device")); // not a serial name
    root.mkpath(QStringLiteral("dev"));
    for (const char* name : {"ttyUSB0", "ttyACM1", "ttyS0", "ttyAMA0"})
        touch(root.filePath(QStringLiteral("dev/%1").arg(QLatin1String(name))));
    const QString dev = root.filePath(QStringLiteral("dev"));
    const QString map = root.filePath(QStringLiteral("ports.dat"));
    // A hand-made entry and one already numbered.
    touch(map, "[PORTS]\r\nCOM1=/dev/pts/77\r\nCOM3=" + (dev + QStringLiteral("/ttyACM1")).toUtf8() + "\r\n");

    PortMap ports(map, root.filePath(QStringLiteral("sys")), dev);
    std::vector<std::string> probed;
    ports.setProber([&](const std::string& path) {
        probed.push_back(path);
        return path != "/dev/pts/77";
    });
    // ttyS0 is a plain file here, so no real UART answers for it.
    EXPECT_EQ(ports.EnumeratePorts(), (std::vector<uint16_t>{2, 3, 4}));
    EXPECT_EQ(ports.devicePath(2), (dev + QStringLiteral("/ttyAMA0")).toStdString());
    EXPECT_EQ(ports.devicePath(4), (dev + QStringLiteral("/ttyUSB0")).toStdString());
    EXPECT_EQ(probed.size(), 4u);
    const QByteArray first = readAll(map);

    // A second run finds nothing new and changes nothing.
    EXPECT_EQ(ports.EnumeratePorts(), (std::vector<uint16_t>{2, 3, 4}));
    EXPECT_EQ(readAll(map), first);

    // A new device takes the lowest free number, after the others.
    root.mkpath(QStringLiteral("sys/ttyUSB1/device"));
    touch(root.filePath(QStringLiteral("dev/ttyUSB1")));
    EXPECT_EQ(ports.EnumeratePorts(), (std::vector<uint16_t>{2, 3, 4, 5}));
    EXPECT_EQ(ports.devicePath(5), (dev + QStringLiteral("/ttyUSB1")).toStdString());
    EXPECT_TRUE(ports.devicePath(6).empty());
    EXPECT_TRUE(ports.devicePath(0).empty());
}
