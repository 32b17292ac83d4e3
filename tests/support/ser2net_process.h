// SPDX-License-Identifier: MIT
#pragma once

// Debian's ser2net, an independent serial device server, in front of a
// device (kvesim's pty) on the loopback address: one raw TCP port and one
// telnet port with RFC 2217 com-port control, each on a free port. The
// configuration is written to a temporary directory; the server can be
// stopped and started again on the same ports.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kve::test {

class Ser2netProcess
{
public:
    // Where ser2net is installed; empty when it is not.
    static std::string binary()
    {
        for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"})
            if (::access(path, X_OK) == 0)
                return path;
        return {};
    }
    static constexpr const char* kMissing =
        "ser2net is not installed (scripts/bootstrap installs it): network port tests skipped";

    // A port the system has no listener on right now.
    static uint16_t freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        uint16_t port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    // device: the serial device behind both ports, at `baud` 8N1 until a client sets it.
    explicit Ser2netProcess(const std::string& device, uint32_t baud = 19200)
    {
        if (binary().empty())
            return;
        m_device = device;
        char dirTemplate[] = "/tmp/kve-ser2net-XXXXXX";
        if (!::mkdtemp(dirTemplate))
            return;
        m_dir = dirTemplate;
        m_rawPort = freePort();
        m_rfc2217Port = freePort();
        // chardelay off: the server hands on each byte as it comes, instead
        // of gathering them for a while first.
        std::ofstream config(m_dir + "/ser2net.yaml");
        config << "%YAML 1.1\n---\n";
        const auto connection = [&](const char* name, const std::string& accepter) {
            config << "connection: &" << name << "\n"
                   << "  accepter: " << accepter << "\n"
                   << "  connector: serialdev," << device << "," << baud << "n81,local\n"
                   << "  options:\n"
                   << "    kickolduser: true\n"
                   << "    chardelay: false\n";
        };
        connection("raw", "tcp,127.0.0.1," + std::to_string(m_rawPort));
        connection("rfc2217", "telnet(rfc2217),tcp,127.0.0.1," + std::to_string(m_rfc2217Port));
        config.close();
        start();
    }

    ~Ser2netProcess()
    {
        stop();
        if (!m_dir.empty()) {
            for (const char* file : {"/ser2net.yaml", "/ser2net.pid", "/ser2net.log"})
                ::unlink((m_dir + file).c_str());
            ::rmdir(m_dir.c_str());
        }
    }
    Ser2netProcess(const Ser2netProcess&) = delete;
    Ser2netProcess& operator=(const Ser2netProcess&) = delete;

    bool running() const { return m_pid > 0; }
    std::string rawEntry() const { return "tcp:127.0.0.1:" + std::to_string(m_rawPort); }
    std::string rfc2217Entry() const { return "rfc2217:127.0.0.1:" + std::to_string(m_rfc2217Port); }
    uint16_t rawPort() const { return m_rawPort; }
    uint16_t rfc2217Port() const { return m_rfc2217Port; }

    // Starts the server and waits until both ports listen; false if they do not.
    bool start()
    {
        if (m_pid > 0 || m_dir.empty())
            return m_pid > 0;
        const std::string program = binary();
        const std::string config = m_dir + "/ser2net.yaml";
        const std::string pidFile = m_dir + "/ser2net.pid";
        const std::string logFile = m_dir + "/ser2net.log";
        m_pid = ::fork();
        if (m_pid == 0) {
            // A test that dies leaves no server behind.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(log, 1);
            ::dup2(log, 2);
            // -n: stay in the foreground; -u: no UUCP lock files.
            ::execl(program.c_str(), program.c_str(), "-n", "-u", "-c", config.c_str(), "-P", pidFile.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (listening(m_rawPort) && listening(m_rfc2217Port))
                return true;
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Stops the server; its clients see their connections closed.
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    // ser2net opens the device when a client comes and closes it some time
    // after the client has gone. Two of its ports on one device (as here)
    // refuse a client while the other still holds it; this waits until no
    // descriptor of the server points at the device any more.
    bool waitDeviceReleased() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!holdsDevice())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string log() const
    {
        std::ifstream in(m_dir + "/ser2net.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    bool holdsDevice() const
    {
        if (m_pid <= 0)
            return false;
        const std::string fds = "/proc/" + std::to_string(m_pid) + "/fd";
        DIR* dir = ::opendir(fds.c_str());
        if (!dir)
            return false;
        bool holds = false;
        while (const dirent* entry = ::readdir(dir)) {
            char target[256] = {};
            const std::string link = fds + "/" + entry->d_name;
            if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && m_device == target)
                holds = true;
        }
        ::closedir(dir);
        return holds;
    }

    // Whether the kernel lists a listener on 127.0.0.1:port (state 0A).
    static bool listening(uint16_t port)
    {
        std::ifstream table("/proc/net/tcp");
        char wanted[32];
        std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
        std::string line;
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (local == wanted && state == "0A")
                return true;
        }
        return false;
    }

    std::string m_dir;
    std::string m_device;
    pid_t m_pid = -1;
    uint16_t m_rawPort = 0;
    uint16_t m_rfc2217Port = 0;
};

} // namespace kve::test
