#include "cli/command.h"

#include "cli/cli.h"
#include "cli/printable.h"
#include "view/report_exchange.h"

namespace kve::cli {

const std::vector<Command>& commands()
{
    static const std::vector<Command> all{readCommand(),    writeCommand(),   dumpCommand(), diffCommand(),
                                          restoreCommand(), measureCommand(), scanCommand(), inventoryCommand(),
                                          checkCommand(),   adjustCommand()};
    return all;
}

int reportFailure(std::ostream& err, ExchangeStatus status, uint16_t exception, const PortIdentity& port)
{
    if (const auto message = exchangeMessage(status, exception, port))
        err << message->title.toStdString() << ' ' << PrintableLines(message->text.toStdString()) << '\n';
    else
        err << "exchange failed, status 0x" << std::hex << status << std::dec << '\n';
    return kExitFailed;
}

} // namespace kve::cli
