// SPDX-License-Identifier: MIT
#include "view/write_guard.h"

#include "device/operations.h"

#include <QCoreApplication>

namespace kve {

// Gives the question for each NeverRead case and the checks a page makes before writing.
// ConfirmNeverRead asks only while unread. ConfirmUnreadOnce clears the caller's mark before
// asking, so later writes go on without asking. ConfirmDeviceIdentity goes on without a question
// only when the identity matches.
QString NeverReadQuestion(NeverRead what)
{
    switch (what) {
    case NeverRead::Settings:
        return QCoreApplication::translate("kve::WriteGuard",
                                           "Данные настроек еще ни разу не считывались, продолжить?");
    case NeverRead::Polynomials:
        return QCoreApplication::translate("kve::WriteGuard",
                                           "Данные полинома еще ни разу не считывались, продолжить?");
    case NeverRead::Configuration:
        return QCoreApplication::translate(
            "kve::WriteGuard", "Данные конфигурации ни разу не считывались из модуля. Вы просто запишите новые?.");
    }
    // Reached only for a value outside the three enumerators; the question is then empty.
    return {};
}

bool ConfirmNeverRead(bool unread, Dialogs& dialogs, NeverRead what)
{
    return !unread || dialogs.confirm(NeverReadQuestion(what));
}

bool ConfirmUnreadOnce(bool& mark, Dialogs& dialogs, NeverRead what)
{
    // The old mark is kept before clearing, so the mark ends cleared whatever the answer.
    const bool unread = mark;
    mark = false;
    return ConfirmNeverRead(unread, dialogs, what);
}

bool ConfirmDeviceIdentity(DeviceContext& device, Dialogs& dialogs, const PortIdentity& port)
{
    ExchangeStatus status = 0;
    uint16_t exception = 0;
    switch (CheckIdentity(device, status, exception)) {
    case IdentityCheck::Match:
        return true;
    // Nothing is asked here: the failed exchange is reported and the write stops.
    case IdentityCheck::NoAnswer:
        ReportExchange(dialogs, status, exception, port);
        return false;
    case IdentityCheck::NoMatch:
        break;
    }
    // The identity answered but did not match, so the user decides whether to write.
    return dialogs.confirm(IdentityQuestion());
}

} // namespace kve
