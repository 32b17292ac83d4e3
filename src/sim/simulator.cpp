// SPDX-License-Identifier: MIT
#include "sim/simulator.h"

#include "sim/register_map.h"
#include "sim/wire.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace kve::sim {
namespace {

struct BaudSpeed
{
    uint32_t baud;
    speed_t speed;
};

// Maps each supported baud rate to its termios speed constant. speedOf and baudOf both search this
// table.
constexpr BaudSpeed kSpeeds[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

speed_t speedOf(uint32_t baud)
{
    for (const BaudSpeed& s : kSpeeds)
        if (s.baud == baud)
            return s.speed;
    // An unlisted baud rate falls back to 19200.
    return B19200;
}

uint32_t baudOf(speed_t speed)
{
    for (const BaudSpeed& s : kSpeeds)
        if (s.speed == speed)
            return s.baud;
    // 0 marks a termios speed that is not in the table. charSeconds raises it to 300 baud.
    return 0;
}

// 8 data bits, parity, one stop bit, receiver on, no flow control, raw.
void makeRaw(termios& t, LineSettings line)
{
    // cfmakeraw turns off echo, canonical input and output processing. The lines after it then set
    // the exact frame format.
    cfmakeraw(&t);
    // Clearing CRTSCTS and setting CLOCAL means neither hardware handshake lines nor the modem
    // carrier can stall or close the line.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    // INPCK is cleared here and set again only with parity, because masterLine reads it on a pty
    // as the parity-on flag. For example, Even gives PARENB and INPCK without PARODD.
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK | IXON | IXOFF | IXANY);
    if (line.parity != Parity::None) {
        t.c_cflag |= PARENB;
        t.c_iflag |= INPCK;
        if (line.parity == Parity::Odd)
            t.c_cflag |= PARODD;
    }
    // VMIN 0 and VTIME 0 make read return at once with whatever bytes are there, which matches the
    // non-blocking descriptors that run polls.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speedOf(line.baud));
    cfsetospeed(&t, speedOf(line.baud));
}

// Resets fd to -1, so calling it twice, or on a descriptor never opened, does nothing.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads errno when called, so it must come straight after the failing system call.
std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Whether the socket at `address` may belong to a running process. Only one
// that refuses connections is known to be stale: its owner is gone. One that
// cannot be tried (another user's) counts as in use.
bool socketInUse(const sockaddr_un& address)
{
    // A socket that cannot even be created also counts as in use, so in doubt the existing path is
    // left alone.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    // A successful connect, or any error other than ECONNREFUSED (for example EACCES), means in
    // use.
    const bool inUse = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                       || errno != ECONNREFUSED;
    ::close(fd);
    return inUse;
}

} // namespace

// Builds one SimDevice per DeviceSetup, in the same order, so devices().front() is the first
// --device. The rest of the class uses front() for the line settings, so options must hold at
// least one device.
Simulator::Simulator(SimOptions options) : m_options(std::move(options))
{
    for (const DeviceSetup& setup : m_options.devices) {
        auto device = std::make_unique<SimDevice>(setup.address, setup.line, m_options.guard);
        device->headReadSeconds = m_options.headReadSeconds;
        device->setInitMode(m_options.init);
        // Each device gets its own copy of the pressure source, with its start time taken now, so
        // ramps and sines run from construction.
        PressureSource source = m_options.source;
        source.start = Clock::now();
        device->sensor().setSource(source);
        device->faults() = m_options.faults;
        // DELY is written only when the setup asks for a delay, leaving the device's own start
        // value otherwise.
        if (setup.replyDelayMs != 0)
            device->poke(reg::kDely, setup.replyDelayMs, Clock::now());
        m_devices.push_back(std::move(device));
    }
}

// Closes client and listening sockets before removing the paths. The paths are unlinked only when
// this instance created them, so a file that was already there is kept.
Simulator::~Simulator()
{
    for (Client& client : m_clients)
        closeFd(client.fd);
    closeFd(m_listenFd);
    if (m_controlMade)
        ::unlink(m_options.controlPath.c_str());
    if (m_linkMade)
        ::unlink(m_options.linkPath.c_str());
    closeFd(m_slaveFd);
    closeFd(m_lineFd);
    closeFd(m_stopPipe[0]);
    closeFd(m_stopPipe[1]);
}

bool Simulator::open(std::string& error)
{
    // The stop pipe is made first and is non-blocking, so stop() cannot block even from a signal
    // handler. On any failure, the destructor closes what was opened.
    if (::pipe2(m_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = systemError("pipe");
        return false;
    }
    // Opens either the pty or the port; a control socket follows only when --control gave a path.
    if (!(m_options.usePty ? openPty(error) : openPort(error)))
        return false;
    return m_options.controlPath.empty() || openControl(error);
}

bool Simulator::openPty(std::string& error)
{
    // The master side is the line the simulator reads and writes. grantpt and unlockpt must
    // succeed before the device side can be opened.
    m_lineFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_lineFd < 0 || ::grantpt(m_lineFd) != 0 || ::unlockpt(m_lineFd) != 0) {
        error = systemError("cannot create a pseudo-terminal");
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(m_lineFd, name, sizeof name) != 0) {
        error = systemError("ptsname");
        return false;
    }
    m_devicePath = name;
    // The device side stays open here, so the master does not see a hangup while the tool has it
    // closed.
    m_slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slaveFd < 0) {
        error = systemError("cannot open " + m_devicePath);
        return false;
    }
    // Raw from the start: an echoing slave would hand every answer back to us.
    termios t{};
    ::tcgetattr(m_slaveFd, &t);
    // The slave's termios starts at the first device's answer line, which masterLine reports until
    // the tool changes it.
    makeRaw(t, m_devices.front()->answerLine());
    ::tcsetattr(m_slaveFd, TCSANOW, &t);

    if (!m_options.linkPath.empty()) {
        struct stat st
        {
        };
        // Only an existing symbolic link is replaced. A regular file at that path makes symlink
        // fail, and open reports the error.
        if (::lstat(m_options.linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(m_options.linkPath.c_str());
        // m_linkMade is set only after symlink succeeds, so the destructor never removes a link it
        // did not make.
        if (::symlink(m_devicePath.c_str(), m_options.linkPath.c_str()) != 0) {
            error = systemError("cannot make the link " + m_options.linkPath);
            return false;
        }
        m_linkMade = true;
    }
    return true;
}

bool Simulator::openPort(std::string& error)
{
    m_devicePath = m_options.portPath;
    m_lineFd = ::open(m_devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_lineFd < 0) {
        error = systemError("cannot open " + m_devicePath);
        return false;
    }
    termios t{};
    // tcgetattr fails on anything that is not a terminal, which is reported as not a serial port.
    if (::tcgetattr(m_lineFd, &t) != 0) {
        error = systemError(m_devicePath + " is not a serial port");
        return false;
    }
    makeRaw(t, m_devices.front()->answerLine());
    if (::tcsetattr(m_lineFd, TCSANOW, &t) != 0) {
        error = systemError("cannot configure " + m_devicePath);
        return false;
    }
    ::tcflush(m_lineFd, TCIOFLUSH);
    return true;
}

bool Simulator::openControl(std::string& error)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero, hence >=.
    if (m_options.controlPath.size() >= sizeof address.sun_path) {
        error = "control path too long: " + m_options.controlPath;
        return false;
    }
    std::strcpy(address.sun_path, m_options.controlPath.c_str());
    struct stat st
    {
    };
    if (::lstat(address.sun_path, &st) == 0 && S_ISSOCK(st.st_mode)) {
        // Another kvesim's channel while something listens on it: taking it
        // over would leave that one deaf and its tests talking to us.
        if (socketInUse(address)) {
            error = "the control path " + m_options.controlPath + " is in use by another kvesim";
            return false;
        }
        ::unlink(address.sun_path); // left behind by a killed run
    }
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // bind creates the socket file at the path, with permissions from the umask, until the chmod
    // below.
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = systemError("cannot listen on " + m_options.controlPath);
        return false;
    }
    // Set straight after bind, so the destructor also removes the socket file when chmod or listen
    // fails.
    m_controlMade = true;
    // The channel writes files as kvesim's user (save FILE) and changes the
    // device at will, so it is the owner's alone, whatever the umask made of
    // it. Nobody can connect before listen(), so there is no moment when it
    // is open to others.
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(m_listenFd, 8) != 0) {
        error = systemError("cannot listen on " + m_options.controlPath);
        return false;
    }
    return true;
}

void Simulator::stop()
{
    // Any byte wakes run's poll. If the pipe is full, the write fails with EAGAIN, but a byte is
    // already waiting, so the stop still happens. write is async-signal-safe, which is what allows
    // calls from a handler.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(m_stopPipe[1], &byte, 1);
}

LineSettings Simulator::masterLine() const
{
    // The pty carries no bits, but its termios shows what the master set: the
    // kernel clears PARENB on a pty, so parity checking (INPCK) stands for
    // "parity on" and PARODD tells odd from even.
    termios t{};
    // On a serial port, and when tcgetattr fails, the master is assumed to use the first device's
    // answer line.
    if (!m_options.usePty || ::tcgetattr(m_lineFd, &t) != 0)
        return m_devices.front()->answerLine();
    LineSettings line;
    // A speed outside kSpeeds gives baud 0, which matches no device line.
    line.baud = baudOf(cfgetospeed(&t));
    if (!(t.c_iflag & INPCK))
        line.parity = Parity::None;
    else
        line.parity = (t.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
    return line;
}

double Simulator::charSeconds(const LineSettings& line) const
{
    // 1 start, 8 data and 1 stop bit make 10 bits, plus one with parity. At 19200 baud without
    // parity, that is 10/19200, about 0.52 ms per character.
    const double bits = line.parity == Parity::None ? 10.0 : 11.0;
    // The floor of 300 keeps a baud of 0 from dividing by zero.
    return bits / std::max<uint32_t>(line.baud, 300);
}

// The pause that ends a frame: 3.5 characters as the standard asks, but at
// least 10 ms because a pty carries no character timing and a loaded machine
// may split a write; plus the extra gap the device is set to allow.
Clock::duration Simulator::silence() const
{
    using namespace std::chrono;
    uint16_t gap = 0;
    for (const auto& device : m_devices)
        gap = std::max(gap, device->word(reg::kTimeGapDev));
    // gap is the largest kTimeGapDev over all devices, in milliseconds. For example, at 19200 baud
    // 3.5 characters is about 1.8 ms, so the 10 ms floor applies; a gap of 5 makes it 15 ms. At
    // 1200 baud, 3.5 × 8.33 ms gives about 29 ms.
    const double seconds = std::max(3.5 * charSeconds(masterLine()), 0.010) + gap / 1000.0;
    return duration_cast<Clock::duration>(duration<double>(seconds));
}

bool Simulator::run(std::string& error)
{
    using namespace std::chrono;
    while (true) {
        auto now = Clock::now();
        // Due output goes first. wantWrite is true when the line refused bytes; poll then waits
        // for POLLOUT instead of a timer for that entry.
        const bool wantWrite = flushOutput(now);
        now = Clock::now();

        std::optional<Clock::time_point> deadline;
        // The first queued answer sets the wake-up time, but only when it is waiting for its time
        // rather than for the line to drain.
        if (!m_out.empty() && !wantWrite)
            deadline = m_out.front().at;
        // A partial frame sets a deadline at the end of the silence, so it is parsed even if no
        // more bytes arrive. With neither deadline, ppoll waits without a timeout.
        if (!m_framer.empty()) {
            const auto end = m_lastRx + silence();
            deadline = deadline ? std::min(*deadline, end) : end;
        }

        std::vector<pollfd> fds;
        fds.push_back({m_stopPipe[0], POLLIN, 0});
        // The order is fixed: index 0 is the stop pipe, 1 the line, 2 the listening socket when
        // there is one, then one entry per client in m_clients order. The code below relies on
        // these indexes.
        fds.push_back({m_lineFd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0});
        if (m_listenFd >= 0)
            fds.push_back({m_listenFd, POLLIN, 0});
        for (const Client& client : m_clients)
            fds.push_back({client.fd, POLLIN, 0});

        timespec timeout{};
        timespec* timeoutPtr = nullptr;
        // A deadline already past gives a zero timeout, so poll only checks readiness.
        if (deadline) {
            const auto left = std::max(*deadline - now, Clock::duration::zero());
            const auto ns = duration_cast<nanoseconds>(left).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
            timeout.tv_nsec = static_cast<long>(ns % 1000000000);
            timeoutPtr = &timeout;
        }
        // A signal interrupting the wait restarts the loop. That recomputes the deadlines and lets
        // a stop byte be seen.
        if (::ppoll(fds.data(), fds.size(), timeoutPtr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            error = systemError("poll");
            return false;
        }
        now = Clock::now();
        // The stop byte is left in the pipe, so a later run returns at once.
        if (fds[0].revents & POLLIN)
            return true;
        if (fds[1].revents & POLLIN)
            receive(now);
        else if (fds[1].revents & (POLLERR | POLLHUP)) {
            // On a pty, hangup and error reports are ignored and serving goes on. On a serial port
            // they end run with an error.
            if (!m_options.usePty) {
                error = "the serial port " + m_devicePath + " went away";
                return false;
            }
        }
        // Complete frames are taken on every wake-up. The silence flag tells the framer whether
        // the pause after the last byte is long enough to close a pending frame.
        if (!m_framer.empty())
            parseFrames(now, now - m_lastRx >= silence());

        // Client entries start after the stop pipe, the line and the optional listening socket.
        size_t index = m_listenFd >= 0 ? 3 : 2;
        if (m_listenFd >= 0 && (fds[2].revents & POLLIN))
            acceptClient();
        // Walks the client entries of fds and m_clients in step. Erasing a client leaves i on the
        // next one, so the two stay aligned. Clients accepted in this pass have no poll entry yet,
        // and the index bound stops before them.
        for (size_t i = 0; i < m_clients.size() && index < fds.size(); ++index) {
            if (fds[index].fd != m_clients[i].fd) {
                ++i;
                continue;
            }
            // A hangup or error is also handed to serveClient, whose read then reports the end.
            // The client is dropped when serveClient returns false.
            if ((fds[index].revents & (POLLIN | POLLHUP | POLLERR)) && !serveClient(m_clients[i])) {
                closeFd(m_clients[i].fd);
                m_clients.erase(m_clients.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
}

void Simulator::receive(Clock::time_point now)
{
    // Reads in chunks until read returns 0 or fails, which for this non-blocking descriptor means
    // no more bytes for now.
    uint8_t buffer[512];
    while (true) {
        // Any read failure, including EAGAIN, ends the loop; the next poll reports new bytes.
        const ssize_t n = ::read(m_lineFd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        // A new request: whatever the master left unread of an earlier
        // answer is gone from the wire by now.
        if (m_framer.empty() && m_slaveFd >= 0)
            ::tcflush(m_slaveFd, TCIFLUSH);
        // m_lastRx moves with every chunk, so the silence that ends a frame counts from the last
        // byte received.
        m_framer.add(buffer, static_cast<size_t>(n));
        m_lastRx = now;
    }
}

void Simulator::parseFrames(Clock::time_point now, bool silence)
{
    for (const std::vector<uint8_t>& frame : m_framer.take(silence, m_lineStats.badFrames))
        dispatch(frame, now);
}

namespace {

// A request lost to a noanswer fault, one bound to a register only when the
// request's registers include it. A silence fault, once a request touches its
// register, turns into a noanswer for every request from then on.
bool lostByFault(SimDevice& device, const std::vector<uint8_t>& frame)
{
    // A request of function 3 or 16 needs at least 8 bytes: address, function, start register (2),
    // count (2) and CRC (2). Other frames are matched as register 0 with count 0.
    const bool named = frame.size() >= 8 && (frame[1] == 3 || frame[1] == 16);
    // Start and count are big-endian. For example, bytes 0x04 0x1A give register 1050.
    const auto first = static_cast<uint16_t>(named ? frame[2] << 8 | frame[3] : 0);
    const auto count = static_cast<uint16_t>(named ? frame[4] << 8 | frame[5] : 0);
    // Once a Silence fault is taken, every Silence fault on the device is replaced by one NoAnswer
    // fault.
    if (takeFault(device.faults(), FaultKind::Silence, first, count)) {
        std::erase_if(device.faults(), [](const Fault& f) { return f.kind == FaultKind::Silence; });
        device.faults().push_back(Fault{FaultKind::NoAnswer, 0, -1, -1});
    }
    // Only called from dispatch after the address, line and busy checks pass, so faults are used
    // up only by requests this device would otherwise answer.
    return takeFault(device.faults(), FaultKind::NoAnswer, first, count).has_value();
}

} // namespace

void Simulator::dispatch(const std::vector<uint8_t>& frame, Clock::time_point now)
{
    ++m_lineStats.frames;
    const LineSettings master = masterLine();
    // Every device at the address on the master's line takes the request, as
    // on a real line; two that share an address answer together.
    std::vector<SimDevice*> targets;
    // lostByFault comes last in the condition and uses up faults, so it runs only for a device
    // that passes the other three checks.
    for (const auto& device : m_devices)
        if (device->answerAddress() == frame[0] && (!m_options.lineCheck || device->answerLine() == master)
            && !device->busy(now) && !lostByFault(*device, frame))
            targets.push_back(device.get());
    if (targets.empty()) {
        ++m_lineStats.ignored;
        return;
    }
    std::vector<uint8_t> line;
    for (SimDevice* target : targets) {
        std::vector<uint8_t> answer{frame[0]};
        // The device gets the PDU without the address byte and the two CRC bytes, hence
        // frame.size() - 3.
        const std::vector<uint8_t> pdu = target->handle(frame.data() + 1, frame.size() - 3, now);
        answer.insert(answer.end(), pdu.begin(), pdu.end());
        appendCrc(answer);
        // Each answer carries its own CRC before collidedAnswers merges it with the answers built
        // so far, so one target gives its answer unchanged.
        line = line.empty() ? std::move(answer) : collidedAnswers(line, answer);
    }
    // Every target except the first has its pending link applied and its answer counted now. The
    // first gets both through schedule, the count at once and the link only once the merged answer
    // has gone out.
    for (size_t i = 1; i < targets.size(); ++i) {
        targets[i]->applyPendingLink();
        ++targets[i]->stats().answered;
    }
    // The merged answer is timed by the first target alone: its DELY, its faults and its answer
    // line.
    schedule(*targets.front(), std::move(line), now);
}

void Simulator::schedule(SimDevice& device, std::vector<uint8_t> answer, Clock::time_point now)
{
    using namespace std::chrono;
    const auto charTime = duration_cast<Clock::duration>(duration<double>(charSeconds(device.answerLine())));
    // The answer waits DELY milliseconds from now. Each fault piece then adds its own delay before
    // its bytes.
    auto at = now + milliseconds(device.word(reg::kDely));
    for (WirePiece& piece : applyFaults(std::move(answer), device.faults())) {
        at += milliseconds(piece.delayMs);
        const size_t first = m_out.size();
        // In real-time mode each byte becomes its own entry, one character time apart, so the
        // master sees the bytes arrive at the baud rate.
        if (m_options.realtime) {
            for (uint8_t byte : piece.bytes) {
                m_out.push_back({at, {byte}, nullptr});
                at += charTime;
            }
        } else {
            m_out.push_back({at, std::move(piece.bytes), nullptr});
        }
        // Only a piece with a delay gets afterSent, on its first entry. In real-time mode, the
        // first byte of a piece lands charTime + delay after the previous piece's last byte, so
        // afterSent keeps that spacing. At 19200 baud 8N1, a 20 ms delay gives about 20.52 ms.
        if (piece.delayMs > 0 && first < m_out.size())
            m_out[first].afterSent = milliseconds(piece.delayMs) + (m_options.realtime ? charTime : Clock::duration{});
    }
    // The link change waits on the last entry queued, so new line settings start only after the
    // whole answer is written.
    if (!m_out.empty())
        m_out.back().applyLinkAfter = &device;
    ++device.stats().answered;
}

bool Simulator::flushOutput(Clock::time_point now)
{
    // Sends every due entry in order. It returns true when the line takes no more bytes, so run
    // waits for POLLOUT, and false when nothing due is held back.
    while (!m_out.empty() && m_out.front().at <= now) {
        Outgoing& out = m_out.front();
        if (!out.bytes.empty()) {
            const ssize_t n = ::write(m_lineFd, out.bytes.data(), out.bytes.size());
            // The entry stays at the front, and the same bytes are tried again when poll reports
            // the line writable.
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return true;
            // A partial write keeps the unsent tail at the front of the queue.
            if (n > 0 && static_cast<size_t>(n) < out.bytes.size()) {
                out.bytes.erase(out.bytes.begin(), out.bytes.begin() + n);
                return true;
            }
            // n < 0 otherwise: the bytes are lost, as on a broken line.
        }
        // An entry with no bytes still applies its link change and its pause.
        if (out.applyLinkAfter) {
            out.applyLinkAfter->applyPendingLink();
            // Only a real port with a single device is reconfigured. tcdrain first lets the last
            // bytes leave at the old settings.
            if (!m_options.usePty && m_devices.size() == 1) {
                termios t{};
                if (::tcdrain(m_lineFd) == 0 && ::tcgetattr(m_lineFd, &t) == 0) {
                    makeRaw(t, m_devices.front()->answerLine());
                    ::tcsetattr(m_lineFd, TCSANOW, &t);
                }
            }
        }
        m_out.pop_front();
        // Moves the next entry to no earlier than afterSent from this send, even when it was due
        // already because this one went out late.
        if (!m_out.empty() && m_out.front().afterSent > Clock::duration{})
            m_out.front().at = std::max(m_out.front().at, now + m_out.front().afterSent);
    }
    return false;
}

void Simulator::acceptClient()
{
    while (true) {
        // Accepts every waiting connection until accept4 fails, usually with EAGAIN.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        m_clients.push_back(Client{fd, {}, {}});
    }
}

bool Simulator::serveClient(Client& client)
{
    char buffer[1024];
    bool open = true;
    while (true) {
        // Reads everything waiting before handling lines. End of file or a hard error marks the
        // client closed, but lines already received are still answered.
        const ssize_t n = ::read(client.fd, buffer, sizeof buffer);
        if (n > 0) {
            client.input.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // EAGAIN or EINTR only ends this read pass; the connection stays open.
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            open = false;
        break;
    }
    size_t newline;
    // Handles each complete line, with a trailing CR stripped, so CRLF clients work. A partial
    // line waits in input for more bytes.
    while ((newline = client.input.find('\n')) != std::string::npos) {
        std::string line = client.input.substr(0, newline);
        client.input.erase(0, newline + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string reply = command(line, client.session) + "\n";
        size_t sent = 0;
        while (sent < reply.size()) {
            // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. The reply is sent
            // in full before the next line is handled.
            const ssize_t n = ::send(client.fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            // A full socket buffer gets up to one second per wait to drain. Otherwise the client
            // is dropped, and the whole simulator waits meanwhile.
            if (n < 0 && errno == EAGAIN) {
                pollfd p{client.fd, POLLOUT, 0};
                if (::poll(&p, 1, 1000) > 0)
                    continue;
            }
            return false;
        }
    }
    // More than 64 KiB with no newline drops the client, which bounds the buffer.
    if (client.input.size() > 65536)
        return false; // no line in sight: not a control client
    return open;
}

} // namespace kve::sim
