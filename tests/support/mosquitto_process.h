// SPDX-License-Identifier: MIT
#pragma once

// A broker of the test's own: mosquitto on a free loopback port with a
// generated configuration, password file (mosquitto_passwd -b) and ACL, in a
// temporary folder. It never touches a broker the system may run.

#include "support/child_process.h"
#include "support/ser2net_process.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace kve::test {

// The gateway may publish everywhere under kve/; the dashboard may only read.
inline constexpr const char* kGatewayUser = "kvegate";
inline constexpr const char* kGatewayPassword = "gate-secret";
inline constexpr const char* kDashboardUser = "dashboard";
inline constexpr const char* kDashboardPassword = "dash-secret";

inline bool portAccepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

class MosquittoProcess
{
public:
    explicit MosquittoProcess(const std::string& folder) : m_folder(folder), m_port(Ser2netProcess::freePort())
    {
        const std::string passwords = m_folder + "/passwd";
        const std::string acl = m_folder + "/acl";
        ChildProcess gateway({"mosquitto_passwd", "-c", "-b", passwords, kGatewayUser, kGatewayPassword});
        if (gateway.wait(secondsFromNow(20)) != 0)
            return;
        ChildProcess dashboard({"mosquitto_passwd", "-b", passwords, kDashboardUser, kDashboardPassword});
        if (dashboard.wait(secondsFromNow(20)) != 0)
            return;
        std::ofstream(acl) << "user " << kGatewayUser << "\ntopic readwrite kve/#\n\n"
                           << "user " << kDashboardUser << "\ntopic read kve/#\n";
        std::ofstream conf(m_folder + "/mosquitto.conf");
        conf << "listener " << m_port << " 127.0.0.1\n"
             << "allow_anonymous false\npassword_file " << passwords << "\nacl_file " << acl << '\n'
             << "persistence true\npersistence_location " << m_folder << "/\n"
             << "log_dest stdout\nlog_type error\nlog_type warning\n";
        // As root mosquitto would drop to its own user, who cannot read the
        // test's folder.
        if (::geteuid() == 0)
            conf << "user root\n";
        conf.close();
        m_ok = start();
    }

    bool ok() const { return m_ok; }
    int port() const { return m_port; }
    std::string portText() const { return std::to_string(m_port); }

    // Started (again, on the same port) and accepting connections.
    bool start()
    {
        m_process = std::make_unique<ChildProcess>(
            std::vector<std::string>{"mosquitto", "-c", m_folder + "/mosquitto.conf"});
        const Deadline deadline = secondsFromNow(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (portAccepts(m_port))
                return true;
            if (m_process->wait(std::chrono::steady_clock::now()) >= 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Stopped cleanly (its sessions saved) and no longer listening.
    bool stop()
    {
        m_process->signal(SIGTERM);
        const bool ended = m_process->wait(secondsFromNow(20)) == 0;
        m_process.reset();
        return ended;
    }

private:
    std::string m_folder;
    int m_port = 0;
    bool m_ok = false;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace kve::test
