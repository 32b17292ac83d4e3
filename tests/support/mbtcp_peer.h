// SPDX-License-Identifier: MIT
#pragma once

// A Modbus TCP peer built from pymodbus (tests/support/mbtcp_peer.py) on a
// free port of the loopback address: a device of its own, or a gateway in
// front of a serial device (kvesim's pty).

#include "support/ser2net_process.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kve::test {

class MbtcpPeer
{
public:
    static constexpr const char* kPython = "/usr/bin/python3";
    // Whether Debian's pymodbus is there for the tests to use.
    static bool available()
    {
        const std::string check = std::string(kPython) + " -c 'import pymodbus, serial' >/dev/null 2>&1";
        return std::system(check.c_str()) == 0;
    }
    static constexpr const char* kMissing =
        "python3-pymodbus is not installed (scripts/bootstrap installs it): Modbus TCP peer tests skipped";

    // A device holding unit 1.
    static std::vector<std::string> device() { return {"device"}; }
    // A gateway to the RTU device on `serial`.
    static std::vector<std::string> gateway(const std::string& serial, uint32_t baud = 19200)
    {
        return {"gateway", serial, std::to_string(baud)};
    }

    explicit MbtcpPeer(std::vector<std::string> mode)
    {
        m_port = Ser2netProcess::freePort();
        std::vector<std::string> args{kPython, KVE_MBTCP_PEER, mode.front(), std::to_string(m_port)};
        args.insert(args.end(), mode.begin() + 1, mode.end());
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // pymodbus logs every exception it answers: not the test's output.
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(kPython, argv.data());
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (listening(m_port)) {
                m_ready = true;
                return;
            }
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~MbtcpPeer()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    MbtcpPeer(const MbtcpPeer&) = delete;
    MbtcpPeer& operator=(const MbtcpPeer&) = delete;

    bool ready() const { return m_ready; }
    uint16_t port() const { return m_port; }
    std::string entry() const { return "mbtcp:127.0.0.1:" + std::to_string(m_port); }

private:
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

    pid_t m_pid = -1;
    uint16_t m_port = 0;
    bool m_ready = false;
};

} // namespace kve::test
