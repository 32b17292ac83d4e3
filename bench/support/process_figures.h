// SPDX-License-Identifier: MIT
// What the benches read off processes: this one's CPU and memory, and a
// child's exit, wall time and CPU time.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kve::bench {

inline double milliseconds(const timeval& t)
{
    return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0;
}

// User + system CPU of this process, all its threads, so far.
inline double processCpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

// Resident set size in kB, from /proc; -1 when it cannot be read.
inline long residentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Heap in use, as the allocator counts it: flat while the resident size grows
// means the allocator keeps freed memory, not the program.
inline long heapKb()
{
    return long(mallinfo2().uordblks / 1024);
}

struct ChildRun
{
    int exitCode = -1; // -1 when it did not exit by itself
    double wallMs = 0;
    double cpuMs = 0; // user + system
};

// Runs a program in a folder with its output thrown away (its errors too
// unless keepErrors) and waits for it.
inline ChildRun runChild(const char* program, const std::vector<std::string>& args, const std::string& folder,
                         bool keepErrors = true)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        if (!keepErrors)
            ::dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    ChildRun run;
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace kve::bench
