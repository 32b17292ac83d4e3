// SPDX-License-Identifier: MIT
#include "cli/command.h"

#include "cli/cli.h"
#include "cli/printable.h"
#include "view/report_exchange.h"

namespace kve::cli {

// The list is built once, on the first call, and the same vector is returned after that. Its order
// is the order every caller walks, so a new command joins here in the place it should have.
const std::vector<Command>& commands()
{
    static const std::vector<Command> all{readCommand(),    writeCommand(),   dumpCommand(), diffCommand(),
                                          restoreCommand(), measureCommand(), scanCommand(), inventoryCommand(),
                                          checkCommand(),   getCommand(),     setCommand(),  namesCommand(),
                                          adjustCommand()};
    return all;
}

namespace {

// What an offline command gets for a link: nothing answers.
class NoTransport final : public RegisterTransport
{
public:
    // Every read and write reports kNothingReceived with the exception cleared. A command that
    // exchanges without a port therefore sees a silent device, not an exception from one.
    ExchangeStatus ReadRegisters(uint16_t, uint8_t, uint16_t*, uint16_t& exception) override
    {
        exception = 0;
        return kNothingReceived;
    }
    ExchangeStatus WriteRegisters(uint16_t, uint8_t, const uint16_t*, uint16_t& exception, QStringView) override
    {
        exception = 0;
        return kNothingReceived;
    }
};

} // namespace

int runOffline(const Command& command, const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool json)
{
    NoTransport none;
    // The context has address 1 and no master, settings or serial port, so anything that follows a
    // device to a new link must not run here. The dump and get list paths need settings, so they
    // take the single-device path.
    CommandContext context{none, out, err, {}, 1, nullptr, nullptr, nullptr, {}};
    context.json = json;
    return command.run(context, args);
}

int reportFailure(std::ostream& err, ExchangeStatus status, uint16_t exception, const PortIdentity& port)
{
    // Statuses that exchangeMessage knows get its title and text. Any other status is printed raw
    // in hexadecimal. The result is always kExitFailed, so a caller can return this call directly.
    if (const auto message = exchangeMessage(status, exception, port))
        err << message->title.toStdString() << ' ' << PrintableLines(message->text.toStdString()) << '\n';
    else
        err << "exchange failed, status 0x" << std::hex << status << std::dec << '\n';
    return kExitFailed;
}

} // namespace kve::cli
