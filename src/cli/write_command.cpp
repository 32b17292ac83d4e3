// SPDX-License-Identifier: MIT
#include "cli/cli.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "cli/options.h"
#include "link/modbus_master.h"
#include "link/modbus_protocol.h"

#include <vector>

namespace kve::cli {

namespace {

// Modbus allows 123 registers in one write request.
constexpr size_t kMaxWriteCount = 123;

// Expects START followed by 1..123 values, each 0..65535, so at most 124 arguments. For example,
// "write 10 1 2" writes 1 and 2 to registers 10 and 11.
std::string check(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return "write: START VALUE... expected";
    if (args.size() - 1 > kMaxWriteCount)
        return "write: at most 123 values";
    if (!parseNumber(args[0], 0, 65535))
        return "write: START must be 0..65535: " + args[0];
    for (size_t i = 1; i < args.size(); ++i)
        if (!parseNumber(args[i], 0, 65535))
            return "write: VALUE must be 0..65535: " + args[i];
    return {};
}

int run(CommandContext& c, const std::vector<std::string>& args)
{
    // The arguments are parsed again here with the same ranges that check uses.
    const uint16_t start = uint16_t(*parseNumber(args[0], 0, 65535));
    std::vector<uint16_t> values;
    for (size_t i = 1; i < args.size(); ++i)
        values.push_back(uint16_t(*parseNumber(args[i], 0, 65535)));
    QJsonObject d = json::document("write", kExitOk);
    d.insert(QStringLiteral("start"), start);
    d.insert(QStringLiteral("count"), int(values.size()));
    // No device answers a broadcast: it goes out once and that is all.
    const bool broadcast = c.address == modbus::kBroadcastAddress && c.master;
    d.insert(QStringLiteral("broadcast"), broadcast);
    if (broadcast) {
        if (!c.master->BroadcastWriteRegisters(start, uint8_t(values.size()), values.data(), u"Запись kvectl"))
            return fail(c, "write", kPortGone | kNothingReceived, 0);
        if (c.json)
            return finish(c, d, kExitOk);
        c.out << "sent " << values.size() << " register(s) from " << start
              << " to every device (broadcast, no answer expected)\n";
        return kExitOk;
    }
    // Filled by the transport when the device answers with a Modbus exception.
    uint16_t exception = 0;
    const ExchangeStatus status = c.transport.WriteRegisters(start, uint8_t(values.size()), values.data(), exception,
                                                             u"Запись kvectl");
    // The registers are written even when it took a second attempt.
    if (!writeSucceeded(status, exception))
        return fail(c, "write", status, exception);
    // Reports whether the kRetried bit is set in the status.
    d.insert(QStringLiteral("retried"), (status & kRetried) != 0);
    if (c.json)
        return finish(c, d, kExitOk);
    // The note about the retry goes to stderr, so stdout keeps only the result line.
    if (status & kRetried)
        c.err << "written on a later attempt\n";
    c.out << "written " << values.size() << " register(s) from " << start << '\n';
    return kExitOk;
}

} // namespace

constexpr const char* kWriteHelp = "write prints how many registers were written from START; the JSON document\n"
                                   "holds start, count, whether it was a broadcast and whether it was retried.\n";

Command writeCommand()
{
    Command command{
        "write", "write START VALUE...", "write the values to holding registers from START (function 16)", &check, &run,
        true};
    command.help = kWriteHelp;
    return command;
}

} // namespace kve::cli
