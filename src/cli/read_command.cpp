#include "cli/cli.h"
#include "cli/command.h"
#include "cli/json_output.h"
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
        return fail(c, "read", status, exception);
    if (c.json) {
        QJsonObject d = json::document("read", kExitOk);
        d.insert(QStringLiteral("start"), start);
        QJsonArray registers;
        for (size_t i = 0; i < count; ++i)
            registers.append(QJsonObject{{QStringLiteral("register"), int((start + i) & 0xFFFFu)},
                                         {QStringLiteral("value"), values[i]}});
        d.insert(QStringLiteral("registers"), registers);
        json::print(c.out, d);
        return kExitOk;
    }
    for (size_t i = 0; i < count; ++i) {
        char line[48];
        std::snprintf(line, sizeof line, "%u %u 0x%04X\n", unsigned(start + i) & 0xFFFFu, unsigned(values[i]),
                      unsigned(values[i]));
        c.out << line;
    }
    return kExitOk;
}

} // namespace

constexpr const char* kReadHelp = "read prints one line per register: number, decimal value, hexadecimal value.\n";

Command readCommand()
{
    Command command{"read", "read START COUNT", "read COUNT holding registers from START (function 3)", &check, &run};
    command.help = kReadHelp;
    return command;
}

} // namespace kve::cli
