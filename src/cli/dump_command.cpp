#include "cli/command.h"

#include "cli/cli.h"
#include "cli/printable.h"
#include "files/cp1251.h"
#include "files/settings_file.h"
#include "files/whole_file.h"
#include "view/device_dump.h"

#include <QFileInfo>
#include <QString>

#include <string>
#include <vector>

namespace kve::cli {

namespace {

struct DumpArgs
{
    bool valid = true;
    std::string file; // empty: stdout
    bool keepGoing = false;
};

// "-o FILE" (or "--output FILE") and "--keep-going", each at most once, in any order.
DumpArgs dumpArgs(const std::vector<std::string>& args)
{
    DumpArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "-o" || args[i] == "--output") && parsed.file.empty() && i + 1 < args.size()
            && !args[i + 1].empty()) {
            parsed.file = args[++i];
        } else if (args[i] == "--keep-going" && !parsed.keepGoing) {
            parsed.keepGoing = true;
        } else {
            parsed.valid = false;
        }
    }
    return parsed;
}

std::string check(const std::vector<std::string>& args)
{
    return dumpArgs(args).valid ? std::string() : "dump: only -o FILE (or --output FILE) and --keep-going may follow";
}

int run(CommandContext& c, const std::vector<std::string>& args)
{
    const DumpArgs output = dumpArgs(args);
    const QString fileName = QString::fromStdString(output.file);
    const auto cannotWrite = [&] {
        c.err << "kvectl: " << FileResult::failure(fileName).message.toStdString() << '\n';
        return kExitFailed;
    };
    // Tried before the first exchange, so a wrong path is known at once and
    // not after every group of the device has been read. A FIFO or a device
    // is refused: the file is replaced as a whole, which would put a regular
    // file in its place.
    if (const QFileInfo info(fileName); !output.file.empty() && info.exists() && !info.isFile()) {
        c.err << "kvectl: " << Printable(output.file) << ": not a regular file; nothing was read\n";
        return kExitFailed;
    }
    if (!output.file.empty() && !CanSaveWholeFile(fileName))
        return cannotWrite();

    SleepWaiter waiter;
    const DeviceDump dump = ReadDeviceDump(c.transport, waiter, output.keepGoing, c.port);
    if (dump.silent) {
        c.err << "kvectl: dump: " << PrintableLines(dump.silence)
              << " Nothing more was asked (--keep-going reads every group anyway).\n";
        return kExitFailed;
    }
    const std::string text = DumpText(dump, &Printable);
    const std::vector<std::string> failed = dump.failed();
    for (const std::string& section : failed)
        c.err << "kvectl: dump: [" << section << "] not read\n";
    if (output.file.empty()) {
        c.out << text;
    } else {
        // A settings file like every other the tool writes: Windows-1251 with
        // CR LF, replaced as a whole or not at all.
        if (!SaveWholeFile(fileName, DumpFileBytes(dump)))
            return cannotWrite();
    }
    return failed.empty() ? kExitOk : kExitFailed;
}

} // namespace

constexpr const char* kDumpHelp = "dump reads every group a transmitter lets us read (identity, link, sensor,\n"
                                  "trimming, ADC, polynomial, Metran and user registers, one measurement and the\n"
                                  "diagnostics) and prints it as a settings file: a [SECTION] per group, keys\n"
                                  "named after the device's registers, UTF-8 on stdout. -o FILE writes the same\n"
                                  "text to FILE in Windows-1251 with CR LF, replacing it as a whole. A group that\n"
                                  "cannot be read gets a line error=MESSAGE and the dump goes on; the exit status\n"
                                  "is then 1. When the first group gets no answer at all, the dump stops there\n"
                                  "with that message (exit 1) instead of asking every group in vain; --keep-going\n"
                                  "asks them all anyway. The first section, [DUMP], holds the format of the file.\n";

Command dumpCommand()
{
    Command command{"dump", "dump [-o FILE] [--keep-going]",
                    "read every readable register group and print it as a settings file; -o writes it to FILE", &check,
                    &run};
    command.help = kDumpHelp;
    return command;
}

} // namespace kve::cli
