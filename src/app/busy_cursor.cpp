// SPDX-License-Identifier: MIT
#include "app/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace kve {

BusyCursorTransport::BusyCursorTransport(RegisterTransport& transport, std::function<bool()> background)
    : m_transport(transport), m_background(std::move(background))
{
    // Long enough to span the pause between two transactions of one command.
    m_release.setSingleShot(true);
    m_release.setInterval(300);
    QObject::connect(&m_release, &QTimer::timeout, [this] { release(); });
}

BusyCursorTransport::~BusyCursorTransport()
{
    release();
}

void BusyCursorTransport::release()
{
    m_release.stop();
    if (m_shown) {
        m_shown = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

template <class Exchange>
ExchangeStatus BusyCursorTransport::busy(Exchange exchange)
{
    if (!m_shown && !(m_background && m_background())) {
        m_shown = true;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    m_release.stop();
    const ExchangeStatus status = exchange();
    if (m_shown)
        m_release.start();
    return status;
}

ExchangeStatus BusyCursorTransport::ReadRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception)
{
    return busy([&] { return m_transport.ReadRegisters(start, count, values, exception); });
}

ExchangeStatus BusyCursorTransport::WriteRegisters(uint16_t start, uint8_t count, const uint16_t* values,
                                                   uint16_t& exception, QStringView label)
{
    return busy([&] { return m_transport.WriteRegisters(start, count, values, exception, label); });
}

ExchangeStatus BusyCursorTransport::ProbeRegisters(uint16_t start, uint8_t count, uint16_t* values, uint16_t& exception)
{
    return busy([&] { return m_transport.ProbeRegisters(start, count, values, exception); });
}

} // namespace kve
