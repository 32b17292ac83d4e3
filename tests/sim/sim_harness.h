// SPDX-License-Identifier: MIT
#pragma once

#include "sim/simulator.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace kve::sim::test {

using Bytes = std::vector<uint8_t>;

// "01 03 00 00" -> bytes; the frames in these tests are written by hand.
Bytes hex(const char* text);
std::string toHex(const Bytes& bytes);

// A private temporary directory, removed with its contents.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    std::string path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A simulator on its own pty, run by a thread of the test, with a control
// socket.
class RunningSim
{
public:
    explicit RunningSim(std::vector<std::string> args = {});
    ~RunningSim();
    const std::string& pty() const { return m_sim->devicePath(); }
    // One control command; returns the answer line.
    std::string control(const std::string& line);

private:
    TempDir m_dir;
    std::unique_ptr<Simulator> m_sim;
    std::thread m_thread;
    int m_control = -1;
};

// A master written for these tests: opens the pty with the given line
// settings and trades raw bytes.
class RawMaster
{
public:
    explicit RawMaster(const std::string& pty, uint32_t baud = 19200, Parity parity = Parity::None);
    ~RawMaster();
    void send(const Bytes& frame);
    // Collects bytes until `expected` have arrived and nothing more follows
    // within a short quiet time, or until nothing arrives for `idle`.
    Bytes receive(size_t expected, std::chrono::milliseconds idle = std::chrono::milliseconds(400));
    // Arrival time of every byte of the last receive().
    const std::vector<std::chrono::steady_clock::time_point>& arrivals() const { return m_arrivals; }
    Bytes exchange(const Bytes& frame, size_t expected)
    {
        send(frame);
        return receive(expected);
    }

private:
    int m_fd = -1;
    std::vector<std::chrono::steady_clock::time_point> m_arrivals;
};

struct MbpollResult
{
    int exitCode = -1;
    std::string output;
};
// Runs mbpoll with the arguments and the pty as its device; with values it
// writes them (function 16 when there are two or more).
MbpollResult mbpoll(const std::string& arguments, const std::string& pty, const std::string& values = {});
bool haveMbpoll();

// Float of two registers, high half first, decoded here by hand.
float floatOf(uint16_t high, uint16_t low);
void wordsOf(float value, uint16_t& high, uint16_t& low);

} // namespace kve::sim::test
