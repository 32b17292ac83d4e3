// SPDX-License-Identifier: MIT
#include "view/link_bar.h"

#include "view/choice_lists.h"
#include "view/text_tables.h"

#include <QCoreApplication>
#include <algorithm>

namespace kve {

namespace {

// The port list's last entry, then the configured port's entry if it is listed.
int portEntry(const std::vector<uint16_t>& portList, uint16_t configuredPort)
{
    // Starts at the last entry so that an unlisted port still selects something, and an empty list
    // gives -1. Example: for the list {1, 3, 5}, configured port 3 gives 1 and configured port 4
    // gives 2.
    int selected = int(portList.size()) - 1;
    for (size_t i = 0; i < portList.size(); ++i)
        if (portList[i] == configuredPort) {
            selected = int(i);
            break;
        }
    return selected;
}

} // namespace

void SettingsFromLinkBar(const LinkBarState& bar, const std::vector<uint16_t>& portList, LinkSettings& s)
{
    // An index of -1, or one past the list, keeps the port number the settings already hold.
    if (bar.portIndex >= 0 && size_t(bar.portIndex) < portList.size())
        s.portNumber = portList[size_t(bar.portIndex)];
    s.baudIndex = SpeedCodeOfEntry(bar.baudIndex);
    // With parity off, the even box is ignored; with it on, the even box chooses between even and
    // odd.
    s.parity = !bar.parityOn ? kParityNone : bar.parityEven ? kParityEven : kParityOdd;
    // Entry n is address n, so the index is cast directly; -1 keeps the settings' address.
    if (bar.addressIndex >= 0)
        s.netAddress = uint16_t(bar.addressIndex);
}

LinkBarState ShowLinkRow(const LinkSettings& s, const std::vector<uint16_t>& portList, PortKind kind)
{
    LinkBarState bar;
    bar.portIndex = portEntry(portList, s.portNumber);
    // A code that names no rate selects the 9600 entry, though an entry the
    // bar does not know reads back as 19200.
    bar.baudIndex = (isSpeedCode(s.baudIndex) ? s.baudIndex : uint16_t(kBaudIndex9600)) - kFirstSpeedCode;
    bar.parityOn = parityOn(s.parity);
    bar.parityEven = s.parity == kParityEven;
    bar.summary = ShowLinkSummary(s, kind);
    // An address the box does not list (248..255) leaves it without selection.
    bar.addressIndex = s.netAddress < kAddressEntries ? int(s.netAddress) : -1;
    bar.logging = s.loggingOn();
    return bar;
}

QString ShowLinkSummary(const LinkSettings& s, PortKind kind)
{
    // The rate is followed by " ," (blank, then comma). An unknown speed code, for which
    // BaudRateText gives an empty text, shows "?" with no comma, and the parity text follows it
    // directly.
    QString text = PortName(s.portNumber) + QStringLiteral(", ");
    const char* rate = BaudRateText(s.baudIndex);
    text += *rate ? QLatin1String(rate) + QLatin1String(" ,") : QLatin1String("?");
    // Any parity code other than odd or even, unknown ones included, reads as no parity.
    switch (s.parity) {
    case kParityOdd:
        text += QCoreApplication::translate("kve::LinkBar", " нечетный паритет ");
        break;
    case kParityEven:
        text += QCoreApplication::translate("kve::LinkBar", " четный паритет ");
        break;
    default:
        text += QCoreApplication::translate("kve::LinkBar", " без паритета ");
        break;
    }
    // A Device port adds nothing; the two TCP kinds add a note that the rate and parity only
    // choose the time-outs.
    if (kind == PortKind::RawTcp)
        text += QCoreApplication::translate("kve::LinkBar",
                                            "(tcp: линию задает сервер, скорость и паритет — только для тайм-аутов)");
    else if (kind == PortKind::ModbusTcp)
        text += QCoreApplication::translate(
            "kve::LinkBar", "(mbtcp: шлюз Modbus TCP, линию за ним задает шлюз, скорость и паритет — только "
                            "для тайм-аутов)");
    return text;
}

bool LineChangeOutOfReach(const LinkSettings& link, PortKind kind, uint16_t speedCode, uint16_t parity)
{
    // The speed code is compared as the PC would follow it, so a code outside the list compares as
    // 19200.
    const uint16_t followed = speedCodeOr19200(speedCode);
    // A port whose line the tool sets is never out of reach. On any other port, a difference in
    // rate or parity is enough.
    return !toolSetsLine(kind) && (followed != link.baudIndex || parity != link.parity);
}

QString LineChangeOutOfReachQuestion(uint16_t speedCode, uint16_t parity)
{
    const QString parityText = parity == kParityOdd ? QCoreApplication::translate("kve::LinkBar", "нечетный паритет")
                               : parity == kParityEven ? QCoreApplication::translate("kve::LinkBar", "четный паритет")
                                                       : QCoreApplication::translate("kve::LinkBar", "без паритета");
    // The rate named goes through the same speedCodeOr19200 mapping as LineChangeOutOfReach, so
    // the question names the rate that the check compared.
    return QCoreApplication::translate("kve::LinkBar",
                                       "Порт подключен к серверу последовательного порта по TCP без управления линией: "
                                       "скорость и паритет линии задает сам сервер, программа изменить их не может.\n\n"
                                       "Прибор перейдет на %1 бод, %2 и будет отвечать только после того, как сервер "
                                       "перенастроят вручную на те же значения.\n\nЗаписать все равно?")
        .arg(QLatin1String(BaudRateText(speedCodeOr19200(speedCode))), parityText);
}

PortListView FillPortList(const std::vector<uint16_t>& portList, uint16_t configuredPort)
{
    PortListView view;
    view.numbers = portList;
    // The configured port is inserted only when missing, at its place found by upper_bound, which
    // needs portList ascending. Example: {1, 3} with configured port 2 becomes {1, 2, 3}.
    if (std::find(portList.begin(), portList.end(), configuredPort) == portList.end())
        view.numbers.insert(std::upper_bound(view.numbers.begin(), view.numbers.end(), configuredPort), configuredPort);
    for (size_t i = 0; i < view.numbers.size(); ++i) {
        const uint16_t n = view.numbers[i];
        // Only the inserted configured port can be absent, so absent names it or stays -1.
        const bool absent = std::find(portList.begin(), portList.end(), n) == portList.end();
        view.items << (absent ? PortName(n) + QCoreApplication::translate("kve::LinkBar", " — нет устройства")
                              : PortName(n));
        if (absent)
            view.absent = int(i);
        if (n == configuredPort)
            view.selected = int(i);
    }
    // The configured port is always among the numbers after the insert, so selected is a valid
    // index here; with duplicates in the list, the last match wins.
    view.text = view.items[view.selected];
    return view;
}

} // namespace kve
