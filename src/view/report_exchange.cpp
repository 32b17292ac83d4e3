// SPDX-License-Identifier: MIT
#include "view/report_exchange.h"

#include "link/modbus_protocol.h"
#include "link/network_entry.h"
#include "link/open_port.h"

#include <QCoreApplication>

namespace kve {

namespace {

// "COM3 (/dev/ttyUSB0)", or whichever of the two is known.
QString portText(const PortIdentity& port)
{
    // Falls back to whichever field is set; with both empty the empty device path comes back, and
    // the serial-port message below tests for that before adding a space.
    if (port.name.isEmpty())
        return port.devicePath;
    if (port.devicePath.isEmpty())
        return port.name;
    return port.name + QStringLiteral(" (") + port.devicePath + u')';
}

} // namespace

// Tests the status bits in a fixed order and returns at the first one set, so at most one message
// comes out. The order is the broadcast refusal, the network link's own failures, the TCP framing
// faults, the serial port, silence, the device's exception, and last the frame faults. A status
// with none of these bits gives nullopt.
std::optional<ExchangeMessage> exchangeMessage(ExchangeStatus status, uint16_t exception, const PortIdentity& port,
                                               Wording wording)
{
    // QT_TRANSLATE_NOOP only marks a text for extraction and yields it unchanged. So say() does
    // the lookup itself under the same context for Shown, and keeps the source text for Filed.
    const auto say = [wording](const char* text) {
        return wording == Wording::Shown ? QCoreApplication::translate("kve::ReportExchange", text)
                                         : QString::fromUtf8(text);
    };
    const QString exchangeError = say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Ошибка в обмене."));
    const QString deviceError = say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Устройство сообщает об ошибке"));
    // Most flags are tested in this low byte; the broadcast, transaction and MBAP flags are tested
    // against the whole status instead.
    const unsigned bits = status & 0xFF;
    // Tested first, so it wins over any other bit set with it.
    if (status & kBroadcastRefused)
        return ExchangeMessage{
            exchangeError,
            say(QT_TRANSLATE_NOOP("kve::ReportExchange",
                                  "Сетевой адрес 0 — широковещательный: прибор на него не отвечает, "
                                  "запрос не отправлен. Выберите в поле «Сетевой адрес» адрес прибора."))};
    // A port that is gone also received nothing; a silent device also raises
    // the length, address, function and CRC bits, and an exception answer is
    // short: these come first.
    // A serial device server is named with its address, and with what the
    // link knows of it: whether it could be reached at all. One line, as
    // every message here (kvectl prints them in dumps and CSV lines).
    const std::string entry = port.devicePath.toStdString();
    // Decided from the device path text alone: a Modbus TCP entry gets gateway wording, and any
    // other network entry gets the serial device server wording.
    const bool gateway = portKindOf(entry) == PortKind::ModbusTcp;
    // Only the gone and silent cases get network wording here; other bits of a network entry fall
    // through to the checks below.
    if (isNetworkEntry(entry)) {
        const QString which = portText(port);
        const QString server =
            gateway
                ? say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Нет соединения со шлюзом Modbus TCP "))
                : say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Нет соединения с сервером последовательного порта "));
        // With a reason, the port is named by one field only (the name, or else the path) before
        // the reason. Without one, the full text is used: name A and path B give the server text
        // followed by "A (B)."
        if (bits & kPortGone)
            return ExchangeMessage{exchangeError, port.reason.isEmpty()
                                                      ? server + which + u'.'
                                                      : server + (port.name.isEmpty() ? port.devicePath : port.name)
                                                            + QStringLiteral(": ") + port.reason + u'.'};
        if (bits & kNothingReceived)
            return ExchangeMessage{
                exchangeError,
                (gateway
                     ? say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Ответа не было. Шлюз Modbus TCP "))
                     : say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Ответа не было. Сервер последовательного порта ")))
                    + which
                    + say(QT_TRANSLATE_NOOP("kve::ReportExchange", " на связи, но ответа прибора не передал."))};
    }
    // Whatever the frame held, it was not the answer: these name why.
    if (status & kWrongTransaction)
        return ExchangeMessage{
            exchangeError,
            say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Шлюз Modbus TCP прислал ответ с чужим номером транзакции: "
                                                         "ответ не принят."))};
    // Both TCP framing faults are tested on the full status and before every serial check, so a
    // discarded gateway answer is named by its framing fault rather than by a low-byte bit.
    if (status & kBadMbapHeader)
        return ExchangeMessage{
            exchangeError,
            say(QT_TRANSLATE_NOOP("kve::ReportExchange",
                                  "Шлюз Modbus TCP прислал ответ с неверным заголовком MBAP (длина или "
                                  "протокол не сходятся с ответом, или ответ оборвался): ответ не принят."))};
    // Reached only for ports that are not network entries, since a network entry with this bit
    // returned above. notATerminal wins over a refusal text, which wins over the generic text.
    // Filed keeps kNotASerialPortText as it is; Shown passes it through PortFailureTranslated.
    if (bits & kPortGone) {
        const QString which = portText(port);
        return ExchangeMessage{
            exchangeError,
            say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Последовательный порт "))
                + (which.isEmpty() ? QString() : which + u' ')
                + (port.notATerminal
                       ? say(QT_TRANSLATE_NOOP("kve::ReportExchange", "недоступен: устройство в ports.dat — "))
                             + (wording == Wording::Shown ? PortFailureTranslated(kNotASerialPortText)
                                                          : kNotASerialPortText)
                             + u'.'
                   : !port.refusal.isEmpty()
                       ? say(QT_TRANSLATE_NOOP("kve::ReportExchange", "недоступен: ")) + port.refusal + u'.'
                       : say(
                           QT_TRANSLATE_NOOP("kve::ReportExchange", "недоступен: адаптер отключен или порт закрыт.")))};
    }
    // Plain silence with no port named; network entries with this bit were answered above.
    if (bits & kNothingReceived)
        return ExchangeMessage{exchangeError, say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Ответа не было."))};
    // The title tells the gateway from the device. The two gateway codes get the gateway title;
    // codes 1 to 4 (the standard Modbus exception codes) and every other code get the device
    // title. A code that no case matches, say 9, gives the generic text followed by "9" in
    // decimal.
    if (bits & kDeviceException) {
        const QString gatewayError = say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Шлюз сообщает об ошибке"));
        switch (exception) {
        case modbus::kGatewayPathUnavailable:
            return ExchangeMessage{
                gatewayError,
                say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Путь к прибору через шлюз недоступен: шлюз не "
                                                             "настроен на этот адрес или его линия занята."))};
        case modbus::kGatewayTargetFailed:
            return ExchangeMessage{gatewayError,
                                   say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Прибор за шлюзом не ответил."))};
        case 1:
            return ExchangeMessage{deviceError,
                                   say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Неподдерживаемая функция."))};
        case 2:
            return ExchangeMessage{deviceError, say(QT_TRANSLATE_NOOP("kve::ReportExchange",
                                                                      "Адрес данных выходит за допустимые границы."))};
        case 3:
            return ExchangeMessage{
                deviceError,
                say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Величина данных превышает допустимое значение."))};
        case 4:
            return ExchangeMessage{
                deviceError, say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Ошибка в работе адресуемого устройства."))};
        default:
            return ExchangeMessage{deviceError, say(QT_TRANSLATE_NOOP("kve::ReportExchange", "Ошибка устройства "))
                                                    + QString::number(exception)};
        }
    }
    // The remaining frame faults are named in this order: parity, length, address, CRC, function.
    // When several are set, only the first is named.
    if (bits & kLineError)
        return ExchangeMessage{exchangeError,
                               say(QT_TRANSLATE_NOOP("kve::ReportExchange", "При приеме ответа ошибка паритета."))};
    if (bits & kWrongLength)
        return ExchangeMessage{
            exchangeError,
            say(QT_TRANSLATE_NOOP("kve::ReportExchange",
                                  "При приеме принято не ожидаемое число символов. Возможно, ответа просто не было."))};
    if (bits & kWrongAddress)
        return ExchangeMessage{
            exchangeError,
            say(QT_TRANSLATE_NOOP("kve::ReportExchange",
                                  "При приеме в ответе указан не адрес того устройства к которому обращались."))};
    if (bits & kCrcMismatch)
        return ExchangeMessage{
            exchangeError,
            say(QT_TRANSLATE_NOOP("kve::ReportExchange", "При приеме в ответе не сошлась контрольная сумма."))};
    if (bits & kWrongFunction)
        return ExchangeMessage{exchangeError,
                               say(QT_TRANSLATE_NOOP("kve::ReportExchange", "В ответе указан не тот номер команды."))};
    // No reportable bit, e.g. a status of 0, or one with only bits not tested above.
    return std::nullopt;
}

// Always uses Shown wording, since the sink displays the text; a status with no reportable bit
// shows nothing.
void ReportExchange(MessageSink& sink, ExchangeStatus status, uint16_t exception, const PortIdentity& port)
{
    if (const auto message = exchangeMessage(status, exception, port))
        sink.showWarning(message->title, message->text);
}

} // namespace kve
