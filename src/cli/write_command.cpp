#include "cli/cli.h"
#include "cli/command.h"
#include "cli/options.h"
#include "link/modbus_master.h"
#include "link/modbus_protocol.h"

#include <vector>

namespace kve::cli {

namespace {

// Modbus allows 123 registers in one write request.
constexpr size_t kMaxWriteCount = 123;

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
    const uint16_t start = uint16_t(*parseNumber(args[0], 0, 65535));
    std::vector<uint16_t> values;
    for (size_t i = 1; i < args.size(); ++i)
        values.push_back(uint16_t(*parseNumber(args[i], 0, 65535)));
    // No device answers a broadcast: it goes out once and that is all.
    if (c.address == modbus::kBroadcastAddress && c.master) {
        if (!c.master->BroadcastWriteRegisters(start, uint8_t(values.size()), values.data(), u"Запись kvectl"))
            return reportFailure(c.err, kPortGone | kNothingReceived, 0, c.port);
        c.out << "sent " << values.size() << " register(s) from " << start
              << " to every device (broadcast, no answer expected)\n";
        return kExitOk;
    }
    uint16_t exception = 0;
    const ExchangeStatus status = c.transport.WriteRegisters(start, uint8_t(values.size()), values.data(), exception,
                                                             u"Запись kvectl");
    // The registers are written even when it took a second attempt.
    if (!readSucceeded(status, exception))
        return reportFailure(c.err, status, exception, c.port);
    if (status & kRetried)
        c.err << "written on a later attempt\n";
    c.out << "written " << values.size() << " register(s) from " << start << '\n';
    return kExitOk;
}

} // namespace

Command writeCommand()
{
    return {
        "write", "write START VALUE...", "write the values to holding registers from START (function 16)", &check, &run,
        true};
}

} // namespace kve::cli
