#include "cli/cli.h"
#include "cli/command.h"
#include "cli/options.h"

#include <cstdio>
#include <vector>

namespace kve::cli {

namespace {

// Modbus allows 125 registers in one read answer.
constexpr uint32_t kMaxReadCount = 125;

std::string check(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return "read: START COUNT expected";
    if (!parseNumber(args[0], 0, 65535))
        return "read: START must be 0..65535: " + args[0];
    if (!parseNumber(args[1], 1, kMaxReadCount))
        return "read: COUNT must be 1..125: " + args[1];
    return {};
}

int run(CommandContext& c, const std::vector<std::string>& args)
{
    const uint16_t start = uint16_t(*parseNumber(args[0], 0, 65535));
    const uint8_t count = uint8_t(*parseNumber(args[1], 1, kMaxReadCount));
    std::vector<uint16_t> values(count);
    uint16_t exception = 0;
    const ExchangeStatus status = c.transport.ReadRegisters(start, count, values.data(), exception);
    if (!readSucceeded(status, exception))
        return reportFailure(c.err, status, exception, c.port);
    for (size_t i = 0; i < count; ++i) {
        char line[48];
        std::snprintf(line, sizeof line, "%u %u 0x%04X\n", unsigned(start + i) & 0xFFFFu, unsigned(values[i]),
                      unsigned(values[i]));
        c.out << line;
    }
    return kExitOk;
}

} // namespace

Command readCommand()
{
    return {"read", "read START COUNT", "read COUNT holding registers from START (function 3)", &check, &run};
}

} // namespace kve::cli
