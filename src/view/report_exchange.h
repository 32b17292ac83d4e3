// SPDX-License-Identifier: MIT
#pragma once

#include "link/port_identity.h"
#include "link/transport.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace kve {

struct ExchangeMessage
{
    QString title;
    QString text;
};

// The one message for a failed transaction, by fixed priority; nothing when
// no reportable bit is set. The retried bit is ignored. The port is named
// when it is the port that failed.
// Shown: in the language of the window or kvectl. Filed: the Russian every
// file keeps whatever the language (dumps, saved line traffic).
enum class Wording
{
    Shown,
    Filed
};
std::optional<ExchangeMessage> exchangeMessage(ExchangeStatus status, uint16_t exception, const PortIdentity& port = {},
                                               Wording wording = Wording::Shown);

// Modal warning boxes with a single OK button; the window implements it.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void showWarning(const QString& title, const QString& text) = 0;
};

// Shows the message of exchangeMessage(), if any.
void ReportExchange(MessageSink& sink, ExchangeStatus status, uint16_t exception, const PortIdentity& port = {});

} // namespace kve
