// SPDX-License-Identifier: MIT
#pragma once

// One line of the plant, polled by its own thread with its own port and
// Modbus master: a slow or silent line never delays another. Between cycles
// the thread runs the commands that came for its devices, so a command never
// cuts into an exchange and a write is always locked again before anything
// else goes out.

#include "gate/gate_config.h"
#include "gate/mqtt_publisher.h"
#include "gate/payloads.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kve::gate {

// A command for a device of this line: the verb is "get" or "set".
struct DeviceCommand
{
    std::string serial;
    std::string verb;
    QByteArray payload;
    std::string replyTopic;
    QByteArray correlation;
};

class LineWorker
{
public:
    LineWorker(LineConfig line, std::string topicPrefix, Publisher& publisher);
    ~LineWorker();
    LineWorker(const LineWorker&) = delete;
    LineWorker& operator=(const LineWorker&) = delete;

    const std::string& name() const { return m_line.name; }
    void start();
    // The thread ends after the exchange under way (or the write under way,
    // with its lock); its devices and the line are then published offline.
    void requestStop();
    void join();
    // From any thread; run by the line's thread before its next cycle.
    void submit(DeviceCommand command);

private:
    struct Device
    {
        uint16_t address = 0;
        bool known = false;  // identity and configuration read and published
        bool online = false; // the last read brought a block
        uint32_t serial = 0;
    };

    void run();
    void poll();
    void runCycle(uint64_t cycle);
    bool identify(Device& device);
    void runCommands();
    void runCommand(const DeviceCommand& command);
    void publishConfig(const Device& device);
    void setDeviceOnline(Device& device, bool online);
    void setLineOnline(bool online);
    // Sleeps until the deadline, a stop or a command.
    void waitUntil(std::chrono::steady_clock::time_point deadline);
    bool stopping() const { return m_stop.load(); }

    LineConfig m_line;
    Topics m_topics;
    Publisher& m_publisher;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<DeviceCommand> m_commands;

    // The line's own link, only touched by its thread.
    struct Link;
    Link* m_link = nullptr;
    std::vector<Device> m_devices;
    int m_lineOnline = -1; // unknown, offline, online
};

} // namespace kve::gate
