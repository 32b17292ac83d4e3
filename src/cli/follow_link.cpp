// SPDX-License-Identifier: MIT
#include "cli/follow_link.h"

#include "cli/command.h"
#include "cli/printable.h"
#include "link/link_codes.h"
#include "link/link_settings.h"
#include "link/open_port.h"
#include "view/text_tables.h"

namespace kve::cli {

bool FollowDevice(CommandContext& c, const char* command, const NewLink& link, std::ostream& out, bool& devDatKept,
                  QJsonObject& moved)
{
    // In INIT mode nothing of this run's link changes and the port is not reopened. Success is
    // still reported, and moved gets only init_mode.
    if (link.initMode) {
        c.err << "kvectl: " << command << ": the device runs in INIT mode and keeps its INIT link until it leaves it\n";
        moved.insert(QStringLiteral("init_mode"), true);
        return true;
    }
    // The settings and serial port are used without a check, so only a context that carries both
    // may call this. runOffline, for one, leaves them null.
    LinkSettings& settings = *c.settings;
    settings.netAddress = link.address;
    settings.baudIndex = link.baudIndex;
    settings.parity = link.parity;
    settings.replyDelay = link.replyDelay;
    out << "the device now answers at address " << link.address << ", " << BaudRateText(link.baudIndex)
        << " baud, parity " << ParityName(link.parity) << '\n';
    moved.insert(QStringLiteral("address"), link.address);
    moved.insert(QStringLiteral("baud"), int(baudRateOfIndex(link.baudIndex)));
    moved.insert(QStringLiteral("parity"), QString::fromLatin1(ParityName(link.parity)));
    // "unchanged" stands unless dev.dat was this run's link source. In that case it is replaced
    // below by "kept" or "not_written".
    moved.insert(QStringLiteral("dev_dat"), QStringLiteral("unchanged"));
    if (c.linkFromDevDat) {
        LinkSettings kept;
        // dev.dat is loaded afresh rather than written from this run's settings, so only its four
        // link fields change. When the load fails, saved carries that failure and no save is
        // tried.
        FileResult saved = LoadLinkSettings(kept);
        if (saved) {
            kept.netAddress = settings.netAddress;
            kept.baudIndex = settings.baudIndex;
            kept.parity = settings.parity;
            kept.replyDelay = settings.replyDelay;
            saved = SaveLinkSettings(kept);
        }
        if (saved) {
            out << "dev.dat now holds this link\n";
            moved.insert(QStringLiteral("dev_dat"), QStringLiteral("kept"));
        } else {
            moved.insert(QStringLiteral("dev_dat"), QStringLiteral("not_written"));
            devDatKept = false;
            c.err << "kvectl: " << command << ": " << saved.message.toStdString()
                  << "; dev.dat still holds the old link, which no longer reaches the device\n";
        }
    } else {
        out << "dev.dat unchanged: this run's link came from the command line\n";
    }
    // The port reopens at the new rate and parity with this run's data bits and timeout. It
    // reopens even when dev.dat could not be written. The return value tells only whether this
    // reopen worked.
    const PortOpenResult opened = openPortPath(*c.serialPort, c.devicePath, settings.baudIndex, settings.dataBits,
                                               settings.parity, settings.timeOut, nullptr);
    if (!opened)
        c.err << "kvectl: " << PrintableLines(opened.message().toStdString()) << '\n';
    return bool(opened);
}

} // namespace kve::cli
