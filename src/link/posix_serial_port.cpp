// SPDX-License-Identifier: MIT
#include "link/posix_serial_port.h"

#include "link/device_entry.h"
#include "link/timed_receive.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kve {

namespace {

speed_t speedOf(uint32_t baudRate)
{
    switch (baudRate) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B19200;
    }
}

tcflag_t sizeOf(uint8_t dataBits)
{
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

// Opens a terminal device the way the port is always opened: never as the
// controlling terminal, never waiting for carrier, exclusively. On failure
// errno says why; a port another program holds is EBUSY either way.
int openExclusive(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EISDIR)
            errno = ENOTTY; // a directory is no terminal either
        return -1;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        errno = ENOTTY;
        return -1;
    }
    // TIOCEXCL keeps other processes out, but not root; the advisory lock also
    // catches another copy of the tool running as root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        errno = EBUSY;
        return -1;
    }
    ::ioctl(fd, TIOCEXCL);
    return fd;
}

void closeExclusive(int fd)
{
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

// The kernel drives the transceiver: RTS on while a frame goes out, off as
// soon as the last stop bit has left, so the device's answer is heard. The
// delays the driver already holds (from the board's description) are kept.
// On failure errno says why; a driver without the mode says ENOTTY.
bool enableRs485(int fd)
{
    serial_rs485 mode{};
    if (::ioctl(fd, TIOCGRS485, &mode) != 0)
        return false;
    mode.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    mode.flags &= ~uint32_t(SER_RS485_RTS_AFTER_SEND | SER_RS485_RX_DURING_TX);
    return ::ioctl(fd, TIOCSRS485, &mode) == 0;
}

} // namespace

// The descriptor as the timed reception sees it, for one receive or settle:
// the port counts as gone once it was closed or reopened under the wait.
class PosixSerialPort::Source final : public ReceiveSource
{
public:
    explicit Source(PosixSerialPort& port) : m_port(port), m_generation(port.m_generation) {}

    ptrdiff_t readAvailable(uint8_t* into, size_t max) override
    {
        for (;;) {
            if (m_port.m_fd < 0)
                return -1;
            const ssize_t n = ::read(m_port.m_fd, into, max);
            if (n > 0)
                return n;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return 0;
            m_port.dropVanished(); // end of file or EIO: hung up or unplugged
            return -1;
        }
    }

    Wait waitReadable(std::chrono::nanoseconds slice) override
    {
        const Wait wait = waitForInput(m_port.m_fd, slice);
        if (wait == Wait::Gone && m_port.m_fd >= 0)
            m_port.dropVanished();
        return wait;
    }

    void dropHungUp() override { m_port.dropVanished(); }

    bool pump() override
    {
        m_port.callPump();
        return m_generation == m_port.m_generation && m_port.m_fd >= 0;
    }

private:
    PosixSerialPort& m_port;
    const uint64_t m_generation;
};

PosixSerialPort::~PosixSerialPort()
{
    close();
}

bool PosixSerialPort::open(const std::string& entry)
{
    close();
    m_failureText.clear();
    const DeviceEntry device = parseDeviceEntry(entry);
    if (!device.unknownOption.empty()) {
        m_openError = EINVAL;
        m_failureText = QCoreApplication::translate("kve::OpenPort",
                                                    "неизвестный параметр «%1» в ports.dat (допустим только rs485)")
                            .arg(QString::fromStdString(device.unknownOption))
                            .toStdString();
        return false;
    }
    const int fd = openExclusive(device.path);
    if (fd < 0) {
        m_openError = errno;
        return false;
    }
    if (device.rs485 && !enableRs485(fd)) {
        const int error = errno;
        closeExclusive(fd);
        // Not ENOTTY: the device is a terminal, only the mode is missing.
        m_openError = error == ENOTTY ? EOPNOTSUPP : error;
        m_failureText = QCoreApplication::translate("kve::OpenPort",
                                                    "драйвер порта не поддерживает режим RS-485 с передатчиком по RTS "
                                                    "(%1); уберите «;rs485» из ports.dat, если адаптер переключает "
                                                    "передатчик сам")
                            .arg(QString::fromLocal8Bit(std::strerror(error)))
                            .toStdString();
        return false;
    }
    m_openError = 0;
    m_fd = fd;
    m_path = device.path;
    ++m_generation;
    m_lineErrors = lineErrorCount();
    return true;
}

void PosixSerialPort::close()
{
    if (m_fd < 0)
        return;
    closeExclusive(m_fd);
    m_fd = -1;
    ++m_generation;
}

void PosixSerialPort::dropVanished()
{
    close();
}

bool PosixSerialPort::canOpenExclusively(const std::string& entry)
{
    const int fd = openExclusive(parseDeviceEntry(entry).path);
    if (fd < 0)
        return false;
    closeExclusive(fd);
    return true;
}

bool PosixSerialPort::configure(const LineSettings& line)
{
    if (m_fd < 0)
        return false;
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | sizeOf(line.dataBits);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | ISTRIP);
    if (line.parity != Parity::None) {
        tio.c_cflag |= PARENB;
        if (line.parity == Parity::Odd)
            tio.c_cflag |= PARODD;
        // A byte with a parity error arrives as 0; the error itself is seen
        // through the driver's counters (takeLineError).
        tio.c_iflag |= INPCK;
    }
    // Timing is done here, not by the driver. VMIN 1 only makes an empty
    // non-blocking read answer EAGAIN, so that 0 can only mean a hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = speedOf(line.baudRate);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    const bool applied = ::tcsetattr(m_fd, TCSANOW, &tio) == 0;
    setModemLine(TIOCM_DTR, false);
    setModemLine(TIOCM_RTS, false);
    return applied;
}

void PosixSerialPort::purge()
{
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIOFLUSH);
}

void PosixSerialPort::settle(std::chrono::nanoseconds silence, std::chrono::milliseconds limit)
{
    if (m_fd < 0)
        return;
    Source source(*this);
    settleInput(source, silence, limit);
}

void PosixSerialPort::setQueueSizes(size_t, size_t)
{
    // The kernel's buffers are fixed and larger than any frame.
}

void PosixSerialPort::setModemLine(int line, bool on)
{
    if (m_fd < 0)
        return;
    // Pseudo-terminals have no modem lines (ENOTTY/EINVAL); nothing to do there.
    ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

void PosixSerialPort::setDtr(bool on)
{
    setModemLine(TIOCM_DTR, on);
}

void PosixSerialPort::setRts(bool on)
{
    setModemLine(TIOCM_RTS, on);
}

void PosixSerialPort::callPump()
{
    // A copy: the pump may start a nested transaction that installs its own
    // pump while this one is still running.
    if (const std::function<void()> pump = m_pump)
        pump();
}

size_t PosixSerialPort::send(const uint8_t* bytes, size_t count)
{
    size_t sent = 0;
    const uint64_t generation = m_generation;
    while (sent < count && m_fd >= 0) {
        const ssize_t n = ::write(m_fd, bytes + sent, count - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd pfd{m_fd, POLLOUT, 0};
            const timespec slice{0, std::chrono::nanoseconds(kPumpSlice).count()};
            const int r = ::ppoll(&pfd, 1, &slice, nullptr);
            if (r > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
                dropVanished();
                break;
            }
            callPump();
            if (generation != m_generation)
                break;
            continue;
        }
        dropVanished(); // EIO and the like: the device is gone
        break;
    }
    return sent;
}

size_t PosixSerialPort::receive(uint8_t* buffer, size_t maxBytes, const FrameEnd& end)
{
    if (m_fd < 0)
        return 0;
    Source source(*this);
    return timedReceive(source, buffer, maxBytes, m_timeouts, end);
}

uint64_t PosixSerialPort::lineErrorCount() const
{
    serial_icounter_struct counters{};
    if (m_fd < 0 || ::ioctl(m_fd, TIOCGICOUNT, &counters) != 0)
        return 0; // no counters (pseudo-terminal): no line errors to report
    return uint64_t(uint32_t(counters.parity)) + uint32_t(counters.frame) + uint32_t(counters.overrun)
           + uint32_t(counters.brk) + uint32_t(counters.buf_overrun);
}

bool PosixSerialPort::takeLineError()
{
    if (m_fd < 0)
        return false;
    const uint64_t now = lineErrorCount();
    const bool changed = now != m_lineErrors;
    m_lineErrors = now;
    return changed;
}

} // namespace kve
