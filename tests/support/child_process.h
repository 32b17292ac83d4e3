// SPDX-License-Identifier: MIT
#pragma once

// A program the test starts with its stdout and stderr on one pipe, read line
// by line against a deadline: the gateway, the broker and its clients.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kve::test {

using Deadline = std::chrono::steady_clock::time_point;

inline Deadline secondsFromNow(int seconds)
{
    return std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

class ChildProcess
{
public:
    ChildProcess(std::vector<std::string> args, std::vector<std::string> environment = {})
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            for (std::string& variable : environment)
                ::putenv(variable.data());
            // The test's own blocked signals must not reach the child.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~ChildProcess()
    {
        if (running()) {
            ::kill(m_pid, SIGKILL);
            wait(secondsFromNow(10));
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return m_pid > 0 && !m_exited; }
    pid_t pid() const { return m_pid; }
    void signal(int number)
    {
        if (running())
            ::kill(m_pid, number);
    }

    // The exit code, or -1 when it did not end by the deadline (or by a signal).
    int wait(Deadline deadline)
    {
        while (running()) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_exited = true;
                m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                // What it wrote just before it ended is still in the pipe.
                while (readLine(std::min(deadline, secondsFromNow(5))))
                    ;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return -1;
            // Draining the pipe keeps a chatty child from blocking on it.
            readLine(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
        }
        return m_exitCode;
    }

    // The next line, or nullopt-like false at the deadline or the end.
    bool readLine(Deadline deadline, std::string* line = nullptr)
    {
        for (;;) {
            if (const size_t end = m_buffer.find('\n'); end != std::string::npos) {
                const std::string got = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                m_lines.push_back(got);
                if (line)
                    *line = got;
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                    - std::chrono::steady_clock::now());
            if (left.count() <= 0 || m_out < 0)
                return false;
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0)
                return false;
            char chunk[4096];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            m_buffer.append(chunk, size_t(n));
        }
    }

    // Reads until a line satisfies wanted; that line, or "" at the deadline.
    std::string waitFor(const std::function<bool(const std::string&)>& wanted, Deadline deadline)
    {
        std::string line;
        while (readLine(deadline, &line))
            if (wanted(line))
                return line;
        return {};
    }

    // Every line read so far, in order.
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_exited = false;
    int m_exitCode = -1;
    std::string m_buffer;
    std::vector<std::string> m_lines;
};

} // namespace kve::test
