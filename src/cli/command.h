// SPDX-License-Identifier: MIT
#pragma once

#include "link/link_settings.h"
#include "link/port_identity.h"
#include "link/serial_port.h"
#include "link/transport.h"
#include "view/sleep_waiter.h"

#include <chrono>
#include <iostream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace kve {
class ModbusMaster;
}

namespace kve::cli {

// kvectl's commands sleep through the device's pauses as kvegate does.
using kve::SleepWaiter;

// What a command gets: the open link, the two output streams and the port
// as the messages name it. `master` is the link itself, for what the
// transport interface does not offer (a broadcast). A command that moves the
// device to another link (kvectl restore --link) follows it by changing the
// settings and reopening the serial port.
struct CommandContext
{
    RegisterTransport& transport;
    std::ostream& out;
    std::ostream& err;
    PortIdentity port = {};
    uint16_t address = 1;
    ModbusMaster* master = nullptr;
    LinkSettings* settings = nullptr;
    SerialPort* serialPort = nullptr;
    std::string devicePath;
    // Whether the link (port, rate, parity, address) is dev.dat's, no option
    // having overridden it: a command that moves the device keeps its new
    // link there then.
    bool linkFromDevDat = false;
    // Whether err is a terminal: progress lines go there only then.
    bool errTerminal = false;
    // --address given as a list (1,3,5-7): the devices, in order; empty otherwise.
    std::vector<uint16_t> addresses = {};
    // What a command reads from the shell (kvectl check: the reference values).
    std::istream* in = &std::cin;
    // --json: the run's outcome as one JSON document on out (json_output.h);
    // progress and notices stay text on err.
    bool json = false;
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
    // Whether the command only writes. Every other command reads, and a
    // read needs an answer that address 0 (broadcast) never gets and that
    // address 255 leaves unchecked: such a command is refused there.
    bool writesOnly = false;
    // Whether the command tries addresses, rates and parities of its own
    // (scan): the configured address is not checked for it.
    bool searchesLink = false;
    // Whether the command takes --address as a list of devices.
    bool takesAddressList = false;
    // Whether the command needs no device (names): it runs without a port.
    bool offline = false;
    // What it does in full, for kvectl COMMAND --help and the whole --help:
    // lines of at most 79 characters, each ending in a newline.
    const char* help = "";
};

const std::vector<Command>& commands();

Command readCommand();
Command writeCommand();
Command dumpCommand();
Command measureCommand();
Command diffCommand();
Command restoreCommand();
Command scanCommand();
Command inventoryCommand();
Command checkCommand();
Command getCommand();
Command setCommand();
Command namesCommand();
Command adjustCommand();

// Runs a command that needs no device, without opening a port.
int runOffline(const Command& command, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool json);

// The message of a failed exchange on err; returns the exit code.
int reportFailure(std::ostream& err, ExchangeStatus status, uint16_t exception, const PortIdentity& port = {});

} // namespace kve::cli
