// SPDX-License-Identifier: MIT
#pragma once

// The questions a page asks before it writes to the transmitter.

#include "device/device_context.h"
#include "view/dialogs.h"

#include <QCoreApplication>
#include <QString>

namespace kve {

// The pages' "never read" marks: set at start-up, cleared by a read, and asked
// about once before a write. The window owns them; several pages share some
// (an ADC settings read also counts as reading the sensor settings).
struct ReadMarks
{
    bool settingsUnread = true; // sensor settings, trim, ADC settings
    bool polynomialsUnread = true;
    bool exchangePageUnread = true;
    // The other way round: set once a page has read the device's
    // configuration; while clear, the exchange page's write-all asks first.
    bool configReadMark = false;
    bool metranUnread = true;

    void reset() { *this = ReadMarks{}; }
};

// What a write may be about to send without its page ever having read it
// from the device this run; each has its own question.
enum class NeverRead
{
    Settings, // the sensor settings, trim, ADC, exchange and Metran pages
    Polynomials,
    Configuration, // the exchange page's write-all (ReadMarks::configReadMark clear)
};
QString NeverReadQuestion(NeverRead what);

// When unread, asks the question (Yes/No, "Подтвердите действие"); true to
// go on. The mark is the caller's to clear.
bool ConfirmNeverRead(bool unread, Dialogs& dialogs, NeverRead what = NeverRead::Settings);
// As ConfirmNeverRead, clearing the mark as it asks: the question is thus
// asked at most once a run, whatever the answer.
bool ConfirmUnreadOnce(bool& mark, Dialogs& dialogs, NeverRead what = NeverRead::Settings);

// The identity check before a protected write: reads the identity words and,
// unless they are the expected ones in a clean answer, asks whether to write
// anyway. True to go on. A read that got no answer at all is reported as the
// exchange failure it is (port named as ReportExchange does), and nothing is
// asked: a silent device would only fail the write after the question.
bool ConfirmDeviceIdentity(DeviceContext& device, Dialogs& dialogs, const PortIdentity& port = {});

inline QString IdentityQuestion()
{
    return QCoreApplication::translate(
        "kve::WriteGuard",
        "При проверке возможности смены параметров не удалось получить подтверждение что мы обращаемся к прибору "
        "КВЕ 10/20 MB/Варнек100.  Продолжить все равно?");
}

} // namespace kve
