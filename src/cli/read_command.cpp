// SPDX-License-Identifier: MIT
#include "cli/cli.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "cli/options.h"
#include "link/link_settings.h"

#include <cstdio>
#include <vector>

namespace kve::cli {

namespace {

// Modbus allows 125 registers in one read answer.
constexpr uint32_t kMaxReadCount = 125;

std::string check(const std::vector<std::string>& args)
{
    // run dereferences both parsed values without a check, so exactly these bounds must hold here:
    // START 0..65535, COUNT 1..125.
    if (args.size() != 2)
        return "read: START COUNT expected";
    if (!parseNumber(args[0], 0, 65535))
        return "read: START must be 0..65535: " + args[0];
    if (!parseNumber(args[1], 1, kMaxReadCount))
        return "read: COUNT must be 1..125: " + args[1];
    return {};
}

struct Registers
{
    // The transport's outcome and the Modbus exception code together decide ok(), through
    // readSucceeded.
    ExchangeStatus status = 0;
    uint16_t exception = 0;
    std::vector<uint16_t> values;

    bool ok() const { return readSucceeded(status, exception); }
};

Registers readRegisters(CommandContext& c, uint16_t start, uint8_t count)
{
    Registers r;
    // The buffer is sized to count before the call so that the transport has room for every value
    // it writes.
    r.values.resize(count);
    r.status = c.transport.ReadRegisters(start, count, r.values.data(), r.exception);
    return r;
}

QJsonArray registersJson(uint16_t start, const std::vector<uint16_t>& values)
{
    QJsonArray registers;
    for (size_t i = 0; i < values.size(); ++i)
        registers.append(QJsonObject{{QStringLiteral("register"), int((start + i) & 0xFFFFu)},
                                     {QStringLiteral("value"), values[i]}});
    return registers;
}

void printRegisters(std::ostream& out, uint16_t start, const std::vector<uint16_t>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        char line[48];
        // One line per register, e.g. register 40 holding 300 prints "40 300 0x012C".
        std::snprintf(line, sizeof line, "%u %u 0x%04X\n", unsigned(start + i) & 0xFFFFu, unsigned(values[i]),
                      unsigned(values[i]));
        out << line;
    }
}

// --address LIST: each device in turn, its registers under a line naming it;
// a device that fails is reported and the others are still read.
int runList(CommandContext& c, uint16_t start, uint8_t count)
{
    // Each address of the list is put into the settings' netAddress before its read, and the value
    // found here is put back after the loop.
    const uint16_t barAddress = c.settings->netAddress;
    QJsonArray devices;
    bool anyFailed = false;
    for (const uint16_t address : c.addresses) {
        c.settings->netAddress = address;
        const Registers r = readRegisters(c, start, count);
        // A failure is remembered but does not stop the loop, so later devices are still read.
        anyFailed |= !r.ok();
        // In JSON mode each device gets ok and either its registers or an error, and nothing is
        // printed per device.
        if (c.json) {
            QJsonObject device{{QStringLiteral("address"), address}, {QStringLiteral("ok"), r.ok()}};
            if (r.ok())
                device.insert(QStringLiteral("registers"), registersJson(start, r.values));
            else
                device.insert(QStringLiteral("error"), json::exchangeError(r.status, r.exception, c.port));
            devices.append(device);
            continue;
        }
        c.out << "address " << address << '\n';
        if (r.ok()) {
            printRegisters(c.out, start, r.values);
        } else {
            // Standard output is flushed before the error goes to err, so the "address N" line
            // comes before its error when both streams share a terminal.
            c.out << std::flush;
            c.err << "kvectl: read: address " << address << ": ";
            reportFailure(c.err, r.status, r.exception, c.port);
        }
    }
    c.settings->netAddress = barAddress;
    // One failed device is enough for kExitFailed. The document is built in text mode as well and
    // handed to finish with the exit code.
    const int exitCode = anyFailed ? kExitFailed : kExitOk;
    QJsonObject d = json::document("read", exitCode);
    d.insert(QStringLiteral("start"), start);
    d.insert(QStringLiteral("devices"), devices);
    return finish(c, d, exitCode);
}

int run(CommandContext& c, const std::vector<std::string>& args)
{
    // check has already accepted both values, so parseNumber returns a value here and the
    // narrowing casts keep it whole.
    const uint16_t start = uint16_t(*parseNumber(args[0], 0, 65535));
    const uint8_t count = uint8_t(*parseNumber(args[1], 1, kMaxReadCount));
    // The per-device path needs both a list and settings; without settings, a list falls through
    // to a single read.
    if (!c.addresses.empty() && c.settings)
        return runList(c, start, count);
    const Registers r = readRegisters(c, start, count);
    if (!r.ok())
        return fail(c, "read", r.status, r.exception);
    if (c.json) {
        QJsonObject d = json::document("read", kExitOk);
        d.insert(QStringLiteral("start"), start);
        d.insert(QStringLiteral("registers"), registersJson(start, r.values));
        json::print(c.out, d);
        return kExitOk;
    }
    printRegisters(c.out, start, r.values);
    return kExitOk;
}

} // namespace

// The help is what the read command's help shows.
constexpr const char* kReadHelp = "read prints one line per register: number, decimal value, hexadecimal value.\n"
                                  "With --address LIST every device of the list is read in turn, its registers\n"
                                  "under a line \"address N\"; a device that fails is reported on stderr and the\n"
                                  "others are still read (exit 1 when any failed). The JSON document holds the\n"
                                  "registers with their values (with a list, per device: \"devices\").\n";

Command readCommand()
{
    Command command{"read", "read START COUNT", "read COUNT holding registers from START (function 3)", &check, &run};
    // Marks read as a command that accepts --address LIST, which is what fills c.addresses.
    command.takesAddressList = true;
    command.help = kReadHelp;
    return command;
}

} // namespace kve::cli
