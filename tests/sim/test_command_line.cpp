// SPDX-License-Identifier: MIT
// The kvesim executable itself: options, first line, link, clean exit.
#include "sim_harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kve::sim::test {
namespace {

// The child's process id, plus the read end of a pipe that carries both its stdout and stderr.
struct Process
{
    pid_t pid = -1;
    int out = -1;
};

// Returns pid and descriptor as -1 when the pipe cannot be made; the child's argv[0] is the
// executable's own path, and exit code 127 marks a failed exec.
Process start(const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        std::vector<char*> argv{const_cast<char*>(KVE_KVESIM)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(KVE_KVESIM, argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent closes its write end so that reads see end-of-file once the child's copies close.
    return {pid, pipeFds[0]};
}

std::string readLine(int fd)
{
    std::string line;
    char c;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 10000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Waits for the child, then closes its pipe; a child ended by a signal gives -1.
int finish(Process& process)
{
    int status = 0;
    ::waitpid(process.pid, &status, 0);
    ::close(process.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One line to a control socket and its answer; empty when nobody listens.
std::string askControl(const std::string& path, const std::string& line)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf truncates the path to fit sun_path instead of overrunning it.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::write(fd, (line + "\n").data(), line.size() + 1) == ssize_t(line.size() + 1))
        answer = readLine(fd);
    ::close(fd);
    return answer;
}

TEST(SimCommandLine, BadOptionsExitWithTwo)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--bogus"},
                                                                                      {"--device", "address=0"},
                                                                                      {"--device", "baud=12345"},
                                                                                      {"--fault", "sometimes"},
                                                                                      {"--guard", "1,2,3"},
                                                                                      {"--pressure"}}) {
        Process p = start(args);
        const std::string message = readLine(p.out);
        EXPECT_EQ(finish(p), 2) << args.front();
        // rfind with position 0 is a prefix test: the first line must begin with "kvesim: ".
        EXPECT_EQ(message.rfind("kvesim: ", 0), 0u) << message;
    }
}

TEST(SimCommandLine, PrintsThePtyMakesTheLinkAndExitsOnSignal)
{
    TempDir dir;
    const std::string link = dir.path("ttyKVE");
    Process p = start({"--pty", "--link", link, "--noise", "0"});
    // The first line kvesim prints is its pty path.
    const std::string pty = readLine(p.out);
    ASSERT_EQ(pty.rfind("/dev/pts/", 0), 0u) << pty;
    char target[256] = {};
    // readlink does not add a terminator; the zeroed buffer and the size minus one leave room for
    // one.
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), pty);

    // Open and close the port repeatedly: the line stays up.
    for (int i = 0; i < 3; ++i) {
        // Each pass opens and closes the port through the link path.
        RawMaster master(link);
        EXPECT_EQ(toHex(master.exchange(hex("01 03 04 80 00 01 84 D2"), 7)), "01 03 02 4B 56 0E 8A");
    }
    ::kill(p.pid, SIGTERM);
    // A SIGTERM must end the run with exit code 0 and remove the link.
    EXPECT_EQ(finish(p), 0);
    struct stat st
    {
    };
    EXPECT_NE(::lstat(link.c_str(), &st), 0) << "link removed at exit";
}

// The control channel changes the device and writes files as kvesim's user:
// it is made for the owner alone whatever the umask, and a second kvesim does
// not take it from a running one. A socket left by a killed run is replaced.
TEST(SimCommandLine, ControlSocketIsItsOwnersAlone)
{
    TempDir dir;
    const std::string control = dir.path("control.sock");
    // The umask is 0 across the fork inside start(), so the child inherits it; a 0600 socket then
    // shows that the mode is set explicitly rather than left to the umask.
    const mode_t umaskBefore = ::umask(0);
    Process first = start({"--pty", "--noise", "0", "--control", control});
    ::umask(umaskBefore);
    ASSERT_EQ(readLine(first.out).rfind("/dev/pts/", 0), 0u);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(control.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second run on the same socket path must fail with exit code 1 and a message containing "in
    // use".
    Process second = start({"--pty", "--noise", "0", "--control", control});
    const std::string refusal = readLine(second.out);
    EXPECT_EQ(finish(second), 1);
    EXPECT_NE(refusal.find("in use"), std::string::npos) << refusal;
    EXPECT_EQ(askControl(control, "set 1280 5"), "ok");
    // A value set and read back through the path proves the first run still answers on it.
    EXPECT_EQ(askControl(control, "get 1280"), "ok 5") << "the first kvesim keeps its channel";

    ::kill(first.pid, SIGKILL);
    // SIGKILL gives the first run no chance to remove its socket, which is why the file must still
    // exist below.
    finish(first);
    ASSERT_EQ(::lstat(control.c_str(), &st), 0) << "a killed run leaves its socket behind";
    Process third = start({"--pty", "--noise", "0", "--control", control});
    ASSERT_EQ(readLine(third.out).rfind("/dev/pts/", 0), 0u);
    // Reading back 2 rather than the 5 set earlier shows that a new simulator now answers on the
    // replaced socket.
    EXPECT_EQ(askControl(control, "get 1280"), "ok 2") << "a fresh device behind the replaced socket";
    ::kill(third.pid, SIGTERM);
    EXPECT_EQ(finish(third), 0);
}

} // namespace
} // namespace kve::sim::test
