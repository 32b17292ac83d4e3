// SPDX-License-Identifier: MIT
#pragma once

// kvesim as a child process on its own pseudo-terminal, with its control
// channel: the end-to-end tests talk to it exactly as to a transmitter.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kve::test {

class KvesimProcess
{
public:
    // binary: path of kvesim; extra: options after "--pty --noise 0 --control SOCK".
    explicit KvesimProcess(const char* binary, std::vector<std::string> extra = {})
    {
        char dirTemplate[] = "/tmp/kve-e2e-XXXXXX";
        if (!::mkdtemp(dirTemplate))
            return;
        m_dir = dirTemplate;
        const std::string socketPath = m_dir + "/control.sock";

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> args{binary, "--pty", "--noise", "0", "--control", socketPath};
        args.insert(args.end(), extra.begin(), extra.end());
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(binary, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_stdout = out[0];
        if (m_pid < 0)
            return;

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        m_pty = readLine(m_stdout, deadline);
        // The socket is listening once the pty is announced, but give it until
        // the deadline anyway rather than rely on that order.
        while (m_control < 0 && std::chrono::steady_clock::now() < deadline) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                m_control = fd;
            } else {
                ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }

    ~KvesimProcess()
    {
        if (m_control >= 0)
            ::close(m_control);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        if (m_stdout >= 0)
            ::close(m_stdout);
        if (!m_dir.empty()) {
            ::unlink((m_dir + "/control.sock").c_str());
            ::rmdir(m_dir.c_str());
        }
    }
    KvesimProcess(const KvesimProcess&) = delete;
    KvesimProcess& operator=(const KvesimProcess&) = delete;

    bool ready() const { return m_pty.rfind("/dev/", 0) == 0 && m_control >= 0; }
    const std::string& pty() const { return m_pty; }

    // One command of the control channel; the answer line without its line end.
    std::string control(const std::string& command)
    {
        const std::string line = command + "\n";
        if (::write(m_control, line.data(), line.size()) != ssize_t(line.size()))
            return "error: control write failed";
        return readLine(m_control, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    }

private:
    static std::string readLine(int fd, std::chrono::steady_clock::time_point deadline)
    {
        std::string line;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                    - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return line;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0)
                return line;
            char c;
            if (::read(fd, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    std::string m_dir;
    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_control = -1;
    std::string m_pty;
};

// The options for a kvesim paced at its devices' baud rates (what the
// benches measure against), one "--device" per setup given.
inline std::vector<std::string> pacedDevices(const std::vector<std::string>& devices)
{
    std::vector<std::string> options{"--realtime"};
    for (const std::string& device : devices) {
        options.push_back("--device");
        options.push_back(device);
    }
    return options;
}

} // namespace kve::test
