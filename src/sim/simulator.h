// SPDX-License-Identifier: MIT
#pragma once

#include "sim/request_framer.h"
#include "sim/sim_device.h"
#include "sim/sim_options.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kve::sim {

struct LineStats
{
    uint64_t frames = 0;    // well-formed frames seen on the line
    uint64_t badFrames = 0; // bursts with a wrong CRC or a malformed request
    uint64_t ignored = 0;   // frames no device took (address, line settings, busy)
};

// The line: a pseudo-terminal or serial port with the devices on it, the
// framing and timing of the answers, and the control channel. One thread
// runs it; every file descriptor is watched by a single poll with no timer
// unless an answer is due or a frame is half received.
class Simulator
{
public:
    explicit Simulator(SimOptions options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool open(std::string& error);
    // The device side of the pty (or the port path).
    const std::string& devicePath() const { return m_devicePath; }
    // Serves until stop(); returns false on a fatal line error.
    bool run(std::string& error);
    // Safe from a signal handler and from another thread.
    void stop();

    // One line of the control protocol, as a control client would send it;
    // the session keeps the selected device. Only from the thread that runs
    // the simulator, or while it does not run.
    struct Session
    {
        size_t device = 0;
    };
    std::string command(std::string_view line, Session& session);

    std::vector<std::unique_ptr<SimDevice>>& devices() { return m_devices; }

private:
    struct Outgoing
    {
        Clock::time_point at;
        std::vector<uint8_t> bytes;
        SimDevice* applyLinkAfter = nullptr;
        // A pause this piece keeps after the one before it has actually gone
        // out (a gap, a stray byte after the answer), even when that one went
        // late behind an earlier answer.
        Clock::duration afterSent{};
    };
    struct Client
    {
        int fd = -1;
        std::string input;
        Session session;
    };

    bool openPty(std::string& error);
    bool openPort(std::string& error);
    bool openControl(std::string& error);
    LineSettings masterLine() const;
    double charSeconds(const LineSettings& line) const;
    Clock::duration silence() const;
    void receive(Clock::time_point now);
    void parseFrames(Clock::time_point now, bool silence);
    void dispatch(const std::vector<uint8_t>& frame, Clock::time_point now);
    void schedule(SimDevice& device, std::vector<uint8_t> answer, Clock::time_point now);
    bool flushOutput(Clock::time_point now);
    void acceptClient();
    bool serveClient(Client& client);

    SimOptions m_options;
    std::vector<std::unique_ptr<SimDevice>> m_devices;
    LineStats m_lineStats;
    int m_lineFd = -1;
    int m_slaveFd = -1; // held open so the tool may close and reopen the pty
    int m_stopPipe[2] = {-1, -1};
    int m_listenFd = -1;
    std::string m_devicePath;
    bool m_linkMade = false;
    bool m_controlMade = false;
    RequestFramer m_framer;
    Clock::time_point m_lastRx{};
    std::deque<Outgoing> m_out;
    std::vector<Client> m_clients;
};

} // namespace kve::sim
