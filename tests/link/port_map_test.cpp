// SPDX-License-Identifier: MIT
#include "link/link_codes.h"
#include "link/open_port.h"
#include "link/port_map.h"
#include "link/posix_serial_port.h"
#include "support/link_test_support.h"
#include "support/pty_pair.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

#include <poll.h>
#include <unistd.h>

using namespace kve;
using namespace kve::test;

namespace {

// Creates or truncates the file and writes the bytes. The ASSERT_TRUE here leaves only this helper
// on failure, not the calling test.
void touch(const QString& path, const QByteArray& bytes = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// A device tree named in the environment stands for the machine's: the suite
// runs the window on an empty one, so that it never finds a real port.
TEST(PortMap, DeviceTreeFromTheEnvironment)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    root.mkpath(QStringLiteral("tree/sys/class/tty/ttyUSB3/device"));
    root.mkpath(QStringLiteral("tree/dev"));
    touch(root.filePath(QStringLiteral("tree/dev/ttyUSB3")));
    const QString map = root.filePath(QStringLiteral("ports.dat"));

    // With only a map path given, PortMap looks for sys/class/tty and dev under the tree named
    // here. The lone device is ttyUSB3, so it takes number 1.
    qputenv("KVE_DEVICE_TREE", root.filePath(QStringLiteral("tree")).toUtf8());
    PortMap ports(map);
    ports.setProber([](const std::string&) { return true; });
    EXPECT_EQ(ports.EnumeratePorts(), (std::vector<uint16_t>{1}));
    EXPECT_EQ(ports.devicePath(1), root.filePath(QStringLiteral("tree/dev/ttyUSB3")).toStdString());

    // The map is removed before the second PortMap. Otherwise COM1, recorded by the first map,
    // would be read back and devicePath(1) would not be empty.
    qputenv("KVE_DEVICE_TREE", root.filePath(QStringLiteral("none")).toUtf8());
    QFile::remove(map);
    PortMap empty(map);
    EXPECT_TRUE(empty.EnumeratePorts().empty());
    EXPECT_EQ(empty.devicePath(1), "");
    qunsetenv("KVE_DEVICE_TREE");
    // With the variable unset, both roots fall back to the machine's own folders.
    EXPECT_EQ(PortMap::systemTtyClass(), QStringLiteral("/sys/class/tty"));
    EXPECT_EQ(PortMap::systemDeviceRoot(), QStringLiteral("/dev"));
}

TEST(PortMap, NumbersNewDevicesOnceAndListsOpenableOnes)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    for (const char* name : {"ttyUSB0", "ttyACM1", "ttyS0", "ttyAMA0"})
        root.mkpath(QStringLiteral("sys/%1/device").arg(QLatin1String(name)));
    // These three sys entries should get no number: tty0 and ttyUSB9 lack a device folder, and
    // console is not a serial name.
    root.mkpath(QStringLiteral("sys/tty0"));           // no device: a virtual console
    root.mkpath(QStringLiteral("sys/ttyUSB9"));        // no device link
    root.mkpath(QStringLiteral("sys/console/device")); // not a serial name
    root.mkpath(QStringLiteral("dev"));
    for (const char* name : {"ttyUSB0", "ttyACM1", "ttyS0", "ttyAMA0"})
        touch(root.filePath(QStringLiteral("dev/%1").arg(QLatin1String(name))));
    const QString dev = root.filePath(QStringLiteral("dev"));
    const QString map = root.filePath(QStringLiteral("ports.dat"));
    // A hand-made entry and one already numbered.
    touch(map, "[PORTS]\r\nCOM1=/dev/pts/77\r\nCOM3=" + (dev + QStringLiteral("/ttyACM1")).toUtf8() + "\r\n");

    // Passing the sys and dev roots explicitly bypasses the environment. The sys root here is the
    // folder holding the tty names directly.
    PortMap ports(map, root.filePath(QStringLiteral("sys")), dev);
    std::vector<std::string> probed;
    // The prober refuses only the hand-made /dev/pts/77. COM1 therefore stays reserved in the map
    // but is never listed.
    ports.setProber([&](const std::string& path) {
        probed.push_back(path);
        return path != "/dev/pts/77";
    });
    // ttyS0 is a plain file here, so no real UART answers for it.
    EXPECT_EQ(ports.EnumeratePorts(), (std::vector<uint16_t>{2, 3, 4}));
    // Numbers 1 and 3 are already taken, so the new nodes fill the free ones: ttyAMA0 takes 2 and
    // ttyUSB0 takes 4. ttyS0 gets no number, since ttyUSB1 later receives 5 and 6 stays empty.
    EXPECT_EQ(ports.devicePath(2), (dev + QStringLiteral("/ttyAMA0")).toStdString());
    EXPECT_EQ(ports.devicePath(4), (dev + QStringLiteral("/ttyUSB0")).toStdString());
    // Four probes: the two file entries plus ttyAMA0 and ttyUSB0. ttyS0 never reaches the prober.
    EXPECT_EQ(probed.size(), 4u);
    const QByteArray first = readAll(map);

    // A second run finds nothing new and changes nothing.
    EXPECT_EQ(ports.EnumeratePorts(), (std::vector<uint16_t>{2, 3, 4}));
    // The map is compared byte for byte, so an enumeration with nothing new must not rewrite the
    // file.
    EXPECT_EQ(readAll(map), first);

    // A new device takes the lowest free number, after the others.
    root.mkpath(QStringLiteral("sys/ttyUSB1/device"));
    touch(root.filePath(QStringLiteral("dev/ttyUSB1")));
    // 1 to 4 are all in the map, including the unlisted COM1, so the new node gets 5.
    EXPECT_EQ(ports.EnumeratePorts(), (std::vector<uint16_t>{2, 3, 4, 5}));
    EXPECT_EQ(ports.devicePath(5), (dev + QStringLiteral("/ttyUSB1")).toStdString());
    // Number 6 was never assigned, and 0 matches no entry; both give an empty path.
    EXPECT_TRUE(ports.devicePath(6).empty());
    EXPECT_TRUE(ports.devicePath(0).empty());
}

namespace {

// A fake /sys/class/tty and /dev under one temporary folder, with udev's
// stable links in dev/serial/by-id (relative, as udev makes them).
struct FakeDevices
{
    // Declaration order matters: root is built from dir, and dev, sys and map from root. The whole
    // tree is removed when dir is destroyed.
    QTemporaryDir dir;
    QDir root{dir.path()};
    QString dev = root.filePath(QStringLiteral("dev"));
    QString sys = root.filePath(QStringLiteral("sys"));
    QString map = root.filePath(QStringLiteral("ports.dat"));

    // The by-id folder must exist before link() can place stable links in it.
    FakeDevices() { root.mkpath(QStringLiteral("dev/serial/by-id")); }

    // A sys/<name>/device folder is what makes a name count as a real device. The content lets a
    // test tell one node from another through a link.
    void plug(const QString& name, const QByteArray& content = {})
    {
        root.mkpath(QStringLiteral("sys/%1/device").arg(name));
        touch(node(name), content);
    }
    void unplug(const QString& name)
    {
        QDir(sys + QLatin1Char('/') + name).removeRecursively();
        QFile::remove(node(name));
    }
    QString node(const QString& name) const { return dev + QLatin1Char('/') + name; }
    QString byId(const QString& name) const { return dev + QStringLiteral("/serial/by-id/") + name; }
    // Makes (or re-points) the link at `link` to `target`, written as given.
    static void link(const QString& target, const QString& link)
    {
        // symlink() refuses an existing path, so any old link is removed first to allow
        // re-pointing.
        QFile::remove(link);
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    }
};

} // namespace

TEST(PortMap, AReplugToANewNodeKeepsTheNumberThroughTheStableLink)
{
    FakeDevices d;
    const QString adapter = d.byId(QStringLiteral("usb-FTDI_USB_Serial_A10K1234-if00-port0"));
    d.plug(QStringLiteral("ttyUSB0"), "first node");
    FakeDevices::link(QStringLiteral("../../ttyUSB0"), adapter);
    d.plug(QStringLiteral("ttyACM0")); // no stable link: numbered by its node
    // This link dangles because ttyUSB9 has no node. The prober's existence check follows links,
    // so the entry is refused.
    FakeDevices::link(QStringLiteral("../../ttyUSB9"), d.byId(QStringLiteral("usb-Gone-if00-port0"))); // dangling

    PortMap ports(d.map, d.sys, d.dev);
    ports.setProber([](const std::string& path) { return QFileInfo::exists(QFile::decodeName(path.c_str())); });
    // The adapter is recorded under its by-id link rather than its ttyUSB0 node. ttyACM0, which
    // has no link, is recorded by its node.
    EXPECT_EQ(ports.EnumeratePorts(), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(ports.devicePath(1), d.node(QStringLiteral("ttyACM0")).toStdString());
    EXPECT_EQ(ports.devicePath(2), adapter.toStdString());
    const QByteArray recorded = readAll(d.map);

    // Unplugged and plugged back, the adapter comes up as ttyUSB1 and udev
    // re-points its link; the number stays and reaches the new node.
    d.unplug(QStringLiteral("ttyUSB0"));
    d.plug(QStringLiteral("ttyUSB1"), "second node");
    FakeDevices::link(QStringLiteral("../../ttyUSB1"), adapter);
    EXPECT_EQ(ports.EnumeratePorts(), (std::vector<uint16_t>{1, 2}));
    // ttyUSB1 takes no new number: the link already stands for it, so the map file is left
    // untouched.
    EXPECT_EQ(readAll(d.map), recorded);
    // Reading through devicePath(2) follows the re-pointed link and shows the new node's content.
    EXPECT_EQ(readAll(QString::fromStdString(ports.devicePath(2))), "second node");
}

TEST(PortMap, AnEntryInAnyFormCountsAsItsDevice)
{
    struct Row
    {
        const char* what;
        QString (*entry)(const FakeDevices&);
    };
    const Row rows[] = {
        {"the stable link", [](const FakeDevices& d) { return d.byId(QStringLiteral("usb-Adapter-if00-port0")); }},
        {"the bare node", [](const FakeDevices& d) { return d.node(QStringLiteral("ttyUSB0")); }},
        {"a hand-made alias", [](const FakeDevices& d) { return d.root.filePath(QStringLiteral("bench-adapter")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeDevices d;
        d.plug(QStringLiteral("ttyUSB0"));
        FakeDevices::link(QStringLiteral("../../ttyUSB0"), d.byId(QStringLiteral("usb-Adapter-if00-port0")));
        // The alias is an absolute link straight to the node, outside dev.
        FakeDevices::link(d.node(QStringLiteral("ttyUSB0")), d.root.filePath(QStringLiteral("bench-adapter")));
        const QByteArray written = "[PORTS]\r\nCOM4=" + row.entry(d).toUtf8() + "\r\n";
        touch(d.map, written);

        PortMap ports(d.map, d.sys, d.dev);
        ports.setProber([](const std::string&) { return true; });
        EXPECT_EQ(ports.EnumeratePorts(), (std::vector<uint16_t>{4}));
        // Whichever form COM4 takes, ttyUSB0 is recognised as already numbered. No second entry is
        // added, and the written one is not rewritten into another form.
        EXPECT_EQ(readAll(d.map), written); // the entry stays as written
    }
}

TEST(PortMapOnPty, OpensTheNodeTheLinkPointsAtToday)
{
    PtyPair before;
    PtyPair after;
    ASSERT_TRUE(before.valid() && after.valid());
    FakeDevices d;
    const QString adapter = d.byId(QStringLiteral("usb-Adapter-if00-port0"));
    FakeDevices::link(QString::fromStdString(before.slavePath()), adapter);
    touch(d.map, "[PORTS]\r\nCOM1=" + adapter.toUtf8() + "\r\n");
    // The map is const and read once. Each OpenPort call resolves COM1 through the link as it
    // points at that moment.
    const PortMap ports(d.map, d.sys, d.dev);

    struct Row
    {
        const char* what;
        const PtyPair& node;
        uint8_t byte;
    };
    const Row rows[] = {{"as first plugged", before, 0xA1}, {"after the link moved", after, 0xB2}};
    // One port object serves both rows. The second OpenPort call is made without closing the first
    // opening.
    PosixSerialPort port;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Re-pointing the link before each open is what moves COM1 to the other pty pair.
        FakeDevices::link(QString::fromStdString(row.node.slavePath()), adapter);
        ASSERT_TRUE(OpenPort(port, ports, 1, kBaudIndex19200, 8, kParityNone, 1, 100, nullptr));
        ASSERT_EQ(port.send(&row.byte, 1), 1u);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        uint8_t got = 0;
        ssize_t n = 0;
        // The master is polled in 50 ms slices until one byte arrives or five seconds pass. A poll
        // timeout or a failed read simply tries again.
        while (n <= 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{row.node.master(), POLLIN, 0};
            if (::poll(&pfd, 1, 50) > 0)
                n = ::read(row.node.master(), &got, 1);
        }
        // Receiving the byte on this row's master proves the send went to the node the link named
        // at that time.
        ASSERT_EQ(n, 1);
        EXPECT_EQ(got, row.byte);
    }
}
