// SPDX-License-Identifier: MIT
#include "sim_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace kve::sim::test {

// Splits on whitespace and parses each token in base 16, so "01 03 0A" gives {0x01, 0x03, 0x0A}; a
// value above 0xFF keeps only its low byte, and a token that is not hex makes stoul throw.
Bytes hex(const char* text)
{
    Bytes out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte)
        out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

// Upper-case two-digit pairs joined by single spaces, with no trailing space and an empty string
// for no bytes, so results compare directly with the upper-case frames the tests write.
std::string toHex(const Bytes& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TempDir::TempDir()
{
    // mkdtemp replaces the XXXXXX in the buffer and creates the directory with owner-only access.
    char pattern[] = "/tmp/kvesim-test-XXXXXX";
    m_path = ::mkdtemp(pattern);
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// The control socket is always placed in the simulator's own temporary directory, appended after
// the caller's arguments.
RunningSim::RunningSim(std::vector<std::string> args)
{
    args.push_back("--control");
    args.push_back(m_dir.path("control.sock"));
    SimOptions options;
    std::string error;
    if (!parseOptions(args, options, error))
        throw std::runtime_error(error);
    // The thread starts only after open() succeeds, so a throw from the constructor never leaves a
    // running thread behind.
    m_sim = std::make_unique<Simulator>(options);
    if (!m_sim->open(error))
        throw std::runtime_error(error);
    m_thread = std::thread([this] {
        std::string ignored;
        m_sim->run(ignored);
    });
    m_control = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, m_dir.path("control.sock").c_str());
    if (::connect(m_control, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to the control socket");
}

// The control connection is closed first; stop() must come before join() so that run() returns and
// the join can finish.
RunningSim::~RunningSim()
{
    ::close(m_control);
    m_sim->stop();
    m_thread.join();
}

std::string RunningSim::control(const std::string& line)
{
    const std::string request = line + "\n";
    if (::write(m_control, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
        return "error write";
    std::string answer;
    char c = 0;
    pollfd p{m_control, POLLIN, 0};
    // Reads one byte at a time until a newline, which is not kept; each byte waits at most 10 s,
    // and a timeout or closed socket returns what has arrived so far, possibly empty.
    while (::poll(&p, 1, 10000) > 0 && ::read(m_control, &c, 1) == 1 && c != '\n')
        answer += c;
    return answer;
}

// Raw mode with the receiver on and modem lines ignored; parity bits are cleared and then set only
// for Even or Odd, with input parity checking; any pending bytes are flushed at the end.
RawMaster::RawMaster(const std::string& pty, uint32_t baud, Parity parity)
{
    m_fd = ::open(pty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    ::tcgetattr(m_fd, &t);
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    if (parity != Parity::None) {
        t.c_cflag |= PARENB | (parity == Parity::Odd ? PARODD : 0);
        t.c_iflag |= INPCK;
    }
    // Only these four rates are mapped; every other value falls back to 19200, so 57600 opens the
    // port at 19200.
    const speed_t speed = baud == 1200     ? B1200
                          : baud == 9600   ? B9600
                          : baud == 38400  ? B38400
                          : baud == 115200 ? B115200
                                           : B19200;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    ::tcsetattr(m_fd, TCSANOW, &t);
    ::tcflush(m_fd, TCIOFLUSH);
}

RawMaster::~RawMaster()
{
    ::close(m_fd);
}

void RawMaster::send(const Bytes& frame)
{
    ::tcflush(m_fd, TCIFLUSH);
    // Input is flushed just before writing, so a late byte of an earlier reply is not counted in
    // the next one.
    ASSERT_EQ(::write(m_fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
}

// Each wait lasts `idle` until `expected` bytes are in, then 60 ms; for example, with 7 expected
// and 7 received, a byte arriving within 60 ms is still kept, so surplus shows in the result.
Bytes RawMaster::receive(size_t expected, std::chrono::milliseconds idle)
{
    using namespace std::chrono;
    Bytes got;
    m_arrivals.clear();
    while (true) {
        // Once the expected bytes are in, a short quiet time shows any surplus.
        const int wait = got.size() >= expected ? 60 : static_cast<int>(idle.count());
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, wait) <= 0)
            return got;
        uint8_t buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return got;
        const auto now = steady_clock::now();
        // Every byte of one read shares the same timestamp.
        for (ssize_t i = 0; i < n; ++i) {
            got.push_back(buffer[i]);
            m_arrivals.push_back(now);
        }
    }
}

MbpollResult mbpoll(const std::string& arguments, const std::string& pty, const std::string& values)
{
    MbpollResult result;
    const std::string command = std::string(KVE_MBPOLL) + " -m rtu -0 -1 " + arguments + " " + pty + " " + values
                                + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // stderr is merged into the output by the command line; a failed popen, or a process ended by
    // a signal, gives an exit code of -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool haveMbpoll()
{
    // An empty KVE_MBPOLL means no mbpoll was configured.
    return std::strlen(KVE_MBPOLL) > 0 && ::access(KVE_MBPOLL, X_OK) == 0;
}

float floatOf(uint16_t high, uint16_t low)
{
    // The high word fills the top 16 bits and the bits are copied into a float unchanged, so
    // 0x3F80 and 0x0000 give 1.0f; wordsOf below is the inverse.
    const uint32_t bits = static_cast<uint32_t>(high) << 16 | low;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void wordsOf(float value, uint16_t& high, uint16_t& low)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    high = static_cast<uint16_t>(bits >> 16);
    low = static_cast<uint16_t>(bits);
}

} // namespace kve::sim::test
