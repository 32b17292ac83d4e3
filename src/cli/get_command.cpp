// SPDX-License-Identifier: MIT
// kvectl get: values of the register groups by name, from one device or from
// each device of an address list.
#include "cli/cli.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "cli/printable.h"
#include "cli/setting_json.h"
#include "view/numeric.h"
#include "view/report_exchange.h"
#include "view/setting_names.h"

#include <vector>

namespace kve::cli {

namespace {

// Runs before the port is opened. An empty argument list is refused, and the first name
// FindSettingName does not know is reported. The later steps rely on every name having been found.
std::string check(const std::vector<std::string>& args)
{
    if (args.empty())
        return "get: NAME... expected (kvectl names lists them)";
    for (const std::string& arg : args)
        if (!FindSettingName(arg))
            return "get: no such name: " + Printable(arg) + " (kvectl names lists them)";
    return {};
}

// The pointers come from the same lookup that check passed, so none is null. A name given twice
// stays twice and prints twice.
std::vector<const SettingName*> namesOf(const std::vector<std::string>& args)
{
    std::vector<const SettingName*> names;
    for (const std::string& arg : args)
        names.push_back(FindSettingName(arg));
    return names;
}

// The outcome of one device. image holds usable values only when ok is set; otherwise status and
// exception tell what went wrong.
struct DeviceResult
{
    bool ok = false;
    ExchangeStatus status = 0;
    uint16_t exception = 0;
    DeviceImage image;
};

// Only what the names need, one transaction per register block.
DeviceResult readDevice(CommandContext& c, const std::vector<const SettingName*>& names)
{
    DeviceResult result;
    SleepWaiter waiter;
    // The device context is bound to the image's own params, so the read fills the parameters that
    // this result's image carries.
    DeviceContext device{c.transport, waiter, result.image.params};
    result.status = ReadSettings(device, result.image, names, result.exception);
    // ok is decided from both the status and the exception code. A device can answer and still
    // have refused the request.
    result.ok = readSucceeded(result.status, result.exception);
    return result;
}

// The prefix is empty for a single device and "ADDRESS " for a list. For example, address 3 gives
// "3 sensor.unit=…". Each value passes through Printable.
void printValues(std::ostream& out, const std::string& prefix, const std::vector<const SettingName*>& names,
                 const DeviceImage& image)
{
    for (const SettingName* n : names)
        out << prefix << n->name << '=' << Printable(SettingValueLine(ReadSetting(*n, image))) << '\n';
}

// A device that read well carries values, and one that failed carries error. No object gets both.
QJsonObject deviceObject(uint16_t address, const DeviceResult& r, const std::vector<const SettingName*>& names,
                         const PortIdentity& port)
{
    QJsonObject d;
    d.insert(QStringLiteral("address"), address);
    d.insert(QStringLiteral("ok"), r.ok);
    if (r.ok)
        d.insert(QStringLiteral("values"), json::settingValues(names, r.image));
    else
        d.insert(QStringLiteral("error"), json::exchangeError(r.status, r.exception, port));
    return d;
}

// Each device of the list in turn, one result each in order; a device that
// fails is reported and the others are still read.
int runList(CommandContext& c, const std::vector<const SettingName*>& names)
{
    // Each device of the list is reached by setting netAddress in the run's settings. The
    // configured address is saved here and put back after the loop for whatever follows.
    const uint16_t barAddress = c.settings->netAddress;
    bool anyFailed = false;
    QJsonArray devices;
    for (const uint16_t address : c.addresses) {
        c.settings->netAddress = address;
        const DeviceResult r = readDevice(c, names);
        anyFailed |= !r.ok;
        if (c.json) {
            devices.append(deviceObject(address, r, names, c.port));
        } else if (r.ok) {
            printValues(c.out, FormatUnsigned(address) + ' ', names, r.image);
        } else {
            // In text mode a failed device gets its line on out, not err, so the output keeps one
            // line per device. The raw status in hexadecimal stands in when exchangeMessage knows
            // no text.
            const auto message = exchangeMessage(r.status, r.exception, c.port);
            c.out << address << ' '
                  << (message ? PrintableLines(message->text.toStdString()) : "status 0x" + FormatHex4(r.status))
                  << '\n';
        }
        // Flushed after each device, so its lines show as soon as it has been read, not after the
        // whole list.
        c.out << std::flush;
    }
    c.settings->netAddress = barAddress;
    const int exit = anyFailed ? kExitFailed : kExitOk;
    // With --json one document is printed after all devices are read. The exit code is 1 if any
    // device failed.
    if (c.json) {
        QJsonObject d = json::document("get", exit);
        d.insert(QStringLiteral("devices"), devices);
        json::print(c.out, d);
    }
    return exit;
}

int run(CommandContext& c, const std::vector<std::string>& args)
{
    const std::vector<const SettingName*> names = namesOf(args);
    // The list path needs settings to change the address. Without them the single device at
    // c.address is read.
    if (!c.addresses.empty() && c.settings)
        return runList(c, names);
    const DeviceResult r = readDevice(c, names);
    // On failure fail reports the exchange, and nothing is printed on out.
    if (!r.ok)
        return fail(c, "get", r.status, r.exception);
    if (c.json) {
        QJsonObject d = json::document("get", kExitOk);
        d.insert(QStringLiteral("address"), c.address);
        d.insert(QStringLiteral("values"), json::settingValues(names, r.image));
        json::print(c.out, d);
    } else {
        printValues(c.out, {}, names, r.image);
    }
    return kExitOk;
}

} // namespace

constexpr const char* kGetHelp = "get NAME... reads the values of the names (kvectl names lists them) and prints\n"
                                 "one NAME=VALUE line each, in the order given: a value with a unit has it after\n"
                                 "a blank (link.reply_delay=10 мс), a choice shows its entry (sensor.unit=кПа),\n"
                                 "flags show in hexadecimal, texts without the blanks the device fills them with.\n"
                                 "Only the registers the names need are read, one transaction per register block.\n"
                                 "With --address LIST each device of the list is read in turn and every line\n"
                                 "starts with its address; a device that does not answer gets one line with the\n"
                                 "reason and the others are still read (exit 1 when any failed). With --json the\n"
                                 "values are typed: numbers as numbers, a choice as its entry with its \"code\".\n";

// takesAddressList lets --address be a list for get, which the list path then reads device by
// device.
Command getCommand()
{
    Command command{"get", "get NAME...", "read values by name (sensor.unit, trim.shift_usr, link.address, ...)",
                    &check, &run};
    command.takesAddressList = true;
    command.help = kGetHelp;
    return command;
}

} // namespace kve::cli
