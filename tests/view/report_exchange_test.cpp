// SPDX-License-Identifier: MIT
#include "view/report_exchange.h"

#include <gtest/gtest.h>

using namespace kve;

// Each row gives a status word and an exception code and the message exchangeMessage must choose;
// where several bits are set, the row names tell which one wins: 0x0001|0x0002 gives the parity
// text rather than the length text, and 0x0020 (CRC) loses to 0x0002 (length) and to 0x0004
// (address) but beats 0x0008 (function).
TEST(ReportExchange, PriorityOfMessages)
{
    struct Row
    {
        const char* what;
        // Bit 0x8000 marks a retry: it adds nothing to a fault's message and on its own gives no
        // message at all.
        ExchangeStatus status;
        // The code counts only when bit 0x0010 is set; the last row, code 3 with no bit, gives no
        // message.
        uint16_t code;
        const char16_t* title; // nullptr: no message
        const char16_t* text;
    };
    // Title for faults found in the exchange itself, as opposed to errors the device reports.
    const char16_t* exchange = u"Ошибка в обмене.";
    const char16_t* device = u"Устройство сообщает об ошибке";
    // Under bits 0x001A, codes 0x0A and 0x0B come back with a gateway title instead of the device
    // one, and a code with no text of its own, such as 16, is printed in decimal after the generic
    // device text.
    const Row rows[] = {
        {"silence wins over everything", 0x0040 | 0x0002 | 0x0008 | 0x0020 | 0x0004, 0, exchange, u"Ответа не было."},
        {"exception 2 wins over its short frame", 0x0010 | 0x0002 | 0x0008 | 0x0020, 2, device,
         u"Адрес данных выходит за допустимые границы."},
        {"exception 1", 0x0010, 1, device, u"Неподдерживаемая функция."},
        {"exception 3", 0x0010, 3, device, u"Величина данных превышает допустимое значение."},
        {"exception 4", 0x0010, 4, device, u"Ошибка в работе адресуемого устройства."},
        {"unknown exception shown in decimal", 0x0010, 16, device, u"Ошибка устройства 16"},
        {"parity over length", 0x0001 | 0x0002, 0, exchange, u"При приеме ответа ошибка паритета."},
        {"length over CRC", 0x0022, 0, exchange,
         u"При приеме принято не ожидаемое число символов. Возможно, ответа просто не было."},
        {"address over CRC", 0x0024, 0, exchange,
         u"При приеме в ответе указан не адрес того устройства к которому обращались."},
        {"CRC over function, retried bit ignored", 0x8028, 0, exchange,
         u"При приеме в ответе не сошлась контрольная сумма."},
        {"function alone", 0x0008, 0, exchange, u"В ответе указан не тот номер команды."},
        {"broadcast refused", 0x0100, 0, exchange,
         u"Сетевой адрес 0 — широковещательный: прибор на него не отвечает, запрос не отправлен. Выберите в поле "
         u"«Сетевой адрес» адрес прибора."},
        {"gateway: path unavailable", 0x001A, 0x0A, u"Шлюз сообщает об ошибке",
         u"Путь к прибору через шлюз недоступен: шлюз не настроен на этот адрес или его линия занята."},
        {"gateway: target did not answer", 0x001A, 0x0B, u"Шлюз сообщает об ошибке", u"Прибор за шлюзом не ответил."},
        {"another transaction over its length bit", 0x0202, 0, exchange,
         u"Шлюз Modbus TCP прислал ответ с чужим номером транзакции: ответ не принят."},
        {"bad MBAP header over its length bit", 0x8402, 0, exchange,
         u"Шлюз Modbus TCP прислал ответ с неверным заголовком MBAP (длина или протокол не сходятся с ответом, или "
         u"ответ оборвался): ответ не принят."},
        {"retried alone", 0x8000, 0, nullptr, nullptr},
        {"success", 0x0000, 0, nullptr, nullptr},
        {"code without the exception bit", 0x0000, 3, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        // All rows share one loop, so each failure is labelled with its row's name.
        SCOPED_TRACE(row.what);
        const auto message = exchangeMessage(row.status, row.code);
        // A null title means the status must give no message, so the text is not compared.
        if (!row.title) {
            EXPECT_FALSE(message.has_value());
            continue;
        }
        // ASSERT ends the whole test on a missing message, before the dereferences below could
        // touch an empty optional.
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->title, QString::fromUtf16(row.title));
        EXPECT_EQ(message->text, QString::fromUtf16(row.text));
    }
}

// A port that is gone is no silent device: the message names the port.
TEST(ReportExchange, PortGoneNamesThePort)
{
    // Rows with bit 0x0080 expect a text about the lost port, which beats the silence bit 0x0040;
    // rows without 0x0080 get the silence text, extended when the device path names a server or
    // gateway.
    struct Row
    {
        const char* what;
        ExchangeStatus status;
        // Brace-initialised as number, device path and, in one row, a reason; QString() and {}
        // leave parts unknown.
        PortIdentity port;
        const char16_t* text;
    };
    // Traced from the rows: number and path give "COM3 (/dev/ttyUSB0)", a missing number leaves
    // only the path, and with neither the port goes unnamed; a path starting tcp: or rfc2217:
    // switches the wording to a serial-port server, mbtcp: to a Modbus TCP gateway, and a given
    // reason replaces the bracketed path.
    const Row rows[] = {
        {"number and device",
         0x80EE,
         {QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0")},
         u"Последовательный порт COM3 (/dev/ttyUSB0) недоступен: адаптер отключен или порт закрыт."},
        {"device alone",
         0x00C0,
         {QString(), QStringLiteral("/tmp/kve0")},
         u"Последовательный порт /tmp/kve0 недоступен: адаптер отключен или порт закрыт."},
        {"nothing known", 0x00EE, {}, u"Последовательный порт недоступен: адаптер отключен или порт закрыт."},
        {"the port does not matter to a silent device",
         0x006E,
         {QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0")},
         u"Ответа не было."},
        {"server not reached, with why",
         0x80EE,
         {QStringLiteral("COM5"), QStringLiteral("tcp:10.0.0.5:4001"),
          QStringLiteral("узел 10.0.0.5, порт 4001 (tcp): соединение отвергнуто")},
         u"Нет соединения с сервером последовательного порта COM5: узел 10.0.0.5, порт 4001 (tcp): соединение "
         u"отвергнуто."},
        {"server dropped mid-read",
         0x00C0,
         {QStringLiteral("COM6"), QStringLiteral("rfc2217:gw:4002")},
         u"Нет соединения с сервером последовательного порта COM6 (rfc2217:gw:4002)."},
        {"server connected, device silent",
         0x006E,
         {QStringLiteral("COM5"), QStringLiteral("tcp:10.0.0.5:4001")},
         u"Ответа не было. Сервер последовательного порта COM5 (tcp:10.0.0.5:4001) на связи, но ответа прибора не "
         u"передал."},
        {"gateway connected, device silent",
         0x004E,
         {QStringLiteral("COM7"), QStringLiteral("mbtcp:10.0.0.6:502")},
         u"Ответа не было. Шлюз Modbus TCP COM7 (mbtcp:10.0.0.6:502) на связи, но ответа прибора не передал."},
        {"gateway closed the connection mid-answer",
         0x0482,
         {QStringLiteral("COM7"), QStringLiteral("mbtcp:10.0.0.6:502")},
         u"Нет соединения со шлюзом Modbus TCP COM7 (mbtcp:10.0.0.6:502)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The exception code is fixed at 0, so only the status and the port decide the text.
        const auto message = exchangeMessage(row.status, 0, row.port);
        ASSERT_TRUE(message.has_value());
        // Port loss keeps the exchange-error title, like the other exchange faults.
        EXPECT_EQ(message->title, QStringLiteral("Ошибка в обмене."));
        EXPECT_EQ(message->text, QString::fromUtf16(row.text));
    }
}

TEST(ReportExchange, ShowsAtMostOneBox)
{
    // Stores each warning as "title|text", so one string comparison checks both parts and the
    // vector size counts the boxes shown.
    struct Sink : MessageSink
    {
        std::vector<QString> shown;
        void showWarning(const QString& title, const QString& text) override { shown.push_back(title + u'|' + text); }
    } sink;
    // Only the retry bit: no message, so nothing may reach the sink.
    ReportExchange(sink, 0x8000, 0);
    EXPECT_TRUE(sink.shown.empty());
    // 0x806E sets several fault bits; silence wins and exactly one box is shown, not one per bit.
    ReportExchange(sink, 0x806E, 0);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0], QStringLiteral("Ошибка в обмене.|Ответа не было."));
}
