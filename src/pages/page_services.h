// SPDX-License-Identifier: MIT
#pragma once

#include "device/device_context.h"
#include "link/link_settings.h"
#include "link/transport.h"
#include "view/dialogs.h"
#include "view/link_control.h"
#include "view/page_index.h"
#include "view/report_exchange.h"
#include "view/write_guard.h"

#include <QCoreApplication>
#include <QDateTime>

#include <functional>

namespace kve {

// What every page works with: the device, the link, the boxes, the "never
// read" marks, whether a page is the one on screen, and the period of the
// cyclic reads. A test builds one around a fake device and scripted dialogs,
// without a window.
struct PageServices
{
    DeviceContext& device;
    LinkSettings& link;
    Dialogs& dialogs;
    ReadMarks& readMarks;
    // Whether the page is the one the window shows; cyclic reads stop when not.
    std::function<bool(PageIndex)> isCurrentPage;
    // The period of the cyclic reads of the measured value and diagnostics pages.
    int pollPeriodMs = 1000;
    // The port as a message that names it (a port that went away) shows it.
    std::function<PortIdentity()> port = {};
    // The window's side of a link a page changes (the port reopened, the
    // link bar shown); pages built without a window get one that does nothing.
    LinkControl* linkControl = nullptr;
    // A message that must not interrupt the work under way (a log that
    // cannot be written where its name points); the window shows it in its
    // status line. Empty: nobody is told.
    std::function<void(const QString& message)> notice = {};
    // A short confirmation of a command that answers nothing else (the
    // window shows it in its status line for a few seconds). Empty: nobody
    // is told.
    std::function<void(const QString& message)> confirmation = {};
    // Milliseconds on a steady clock, for the waits a page measures itself
    // (the head reload); empty: the system's. Tests pass one of their own.
    std::function<int64_t()> steadyMs = {};
    // The local time readings are stamped with (the trend, the logs); empty:
    // the system's. A bench runs a day of readings in minutes with its own.
    std::function<QDateTime()> localTime = {};
    QDateTime now() const { return localTime ? localTime() : QDateTime::currentDateTime(); }

    void confirm(const QString& message)
    {
        if (confirmation)
            confirmation(message);
    }

    LinkControl& linkChanges()
    {
        static struct : LinkControl
        {
            bool ReopenPort(bool) override { return true; }
        } none;
        return linkControl ? *linkControl : none;
    }

    // The box of a failed transaction, if its status calls for one.
    void reportExchange(ExchangeStatus status, uint16_t exception)
    {
        ReportExchange(dialogs, status, exception, port ? port() : PortIdentity{});
    }

    // The identity check before a protected write (ConfirmDeviceIdentity).
    bool confirmDeviceIdentity() { return ConfirmDeviceIdentity(device, dialogs, port ? port() : PortIdentity{}); }

    // A read that a write needs first has failed: the failed transaction's
    // message and, in the same box, what could not be read and that the
    // write was not made. `unread` names it, in the accusative.
    void reportReadBeforeWrite(ExchangeStatus status, uint16_t exception, const QString& unread)
    {
        const QString consequence = QCoreApplication::translate(
                                        "kve::PageServices",
                                        "Перед записью не удалось прочитать из прибора %1. Ничего не записано.")
                                        .arg(unread);
        const std::optional<ExchangeMessage> message = exchangeMessage(status, exception,
                                                                       port ? port() : PortIdentity{});
        if (message)
            dialogs.tell(message->title, message->text + QStringLiteral("\n\n") + consequence, DialogIcon::Warning);
        else
            dialogs.error(consequence);
    }
};

} // namespace kve
