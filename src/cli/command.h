#pragma once

#include "link/link_settings.h"
#include "link/serial_port.h"
#include "link/transport.h"

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace kve::cli {

// The spacing between a device's transactions, slept through: there is no
// window to keep alive.
class SleepWaiter final : public Waiter
{
public:
    void PumpWait(WaitChannel, uint16_t milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

// What a command gets: the open link and the two output streams. A command
// that moves the device to another link (kvectl restore --link) follows it by
// changing the settings and reopening the port.
struct CommandContext
{
    RegisterTransport& transport;
    std::ostream& out;
    std::ostream& err;
    LinkSettings& settings;
    SerialPort& port;
    std::string devicePath;
};

// One kvectl subcommand. Each lives in its own file; commands.cpp lists them.
struct Command
{
    const char* name;
    const char* usage;   // "read START COUNT"
    const char* summary; // one line for --help
    // Checks the arguments before the port is opened; returns an error text or "".
    std::string (*check)(const std::vector<std::string>& args);
    // Runs with checked arguments; returns the exit code.
    int (*run)(CommandContext& context, const std::vector<std::string>& args);
};

const std::vector<Command>& commands();

Command readCommand();
Command writeCommand();
Command dumpCommand();
Command measureCommand();
Command diffCommand();
Command restoreCommand();

// The message of a failed exchange on err; returns the exit code.
int reportFailure(std::ostream& err, ExchangeStatus status, uint16_t exception);

} // namespace kve::cli
