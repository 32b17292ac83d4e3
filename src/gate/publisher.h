// SPDX-License-Identifier: MIT
#pragma once

// Where the line threads' messages go. Every call may come from any thread.

#include <QByteArray>

#include <string>

namespace kve::gate {

class Publisher
{
public:
    virtual ~Publisher() = default;
    // A reading or a reply: QoS 1, not retained; kept in order while the
    // broker is away.
    virtual void publishEvent(const std::string& topic, const QByteArray& payload,
                              const QByteArray& correlation = {}) = 0;
    // A state (status, identity, configuration): QoS 1, retained. Only the
    // latest of a topic counts; it is published again on every connection,
    // so a broker that lost its retained messages gets them back.
    virtual void publishState(const std::string& topic, const QByteArray& payload) = 0;
};

} // namespace kve::gate
