// SPDX-License-Identifier: MIT
// The device's configuration saved to a file and written back from it: menu
// "Файл" → "Сохранить конфигурацию прибора…" and "Восстановить конфигурацию
// прибора…". The file is the one kvectl dump writes and kvectl restore reads.
#include "app/form1.h"
#include "app/qt_waiter.h"

#include "device/operations.h"
#include "files/settings_file.h"
#include "files/whole_file.h"
#include "ui_form1.h"
#include "view/device_dump.h"
#include "view/dialogs.h"
#include "view/link_bar.h"
#include "view/write_guard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace kve {

namespace {

// The filter is marked for translation here but translated only where it is used, through
// tr(kFilter), so the save and the restore dialogs offer the same file types in the window's
// language.
constexpr const char* kFilter = QT_TRANSLATE_NOOP("kve::TForm1", "Конфигурация прибора (*.ini);;Все файлы (*)");

// At most this many changed values are listed in a question; the rest are counted.
constexpr size_t kListedChanges = 24;

// "[SECTION] key: from → to", from the device's value to the saved one, or
// the other way round.
QString listed(const std::vector<DumpDifference>& differences, bool savedFirst)
{
    QString text;
    for (size_t i = 0; i < differences.size() && i < kListedChanges; ++i) {
        const DumpDifference& d = differences[i];
        const QString saved = QString::fromStdString(d.saved);
        const QString device = QString::fromStdString(d.device);
        text += QStringLiteral("[%1] %2: %3 → %4\n")
                    .arg(QString::fromStdString(d.section), QString::fromStdString(d.key), savedFirst ? saved : device,
                         savedFirst ? device : saved);
    }
    if (differences.size() > kListedChanges)
        text += QCoreApplication::translate("kve::TForm1", "… и ещё %1\n").arg(differences.size() - kListedChanges);
    return text;
}

// Returns the untranslated source text; the caller translates it under the same "kve::TForm1"
// context. SkipReason::Unknown breaks out of the switch and gets the text after it.
const char* skipReasonText(SkipReason reason)
{
    switch (reason) {
    case SkipReason::NotWritable:
        return QT_TRANSLATE_NOOP("kve::TForm1", "не записывается");
    case SkipReason::LinkNotAsked:
        return QT_TRANSLATE_NOOP("kve::TForm1", "параметры обмена не восстанавливаются");
    case SkipReason::Calibration:
        return QT_TRANSLATE_NOOP("kve::TForm1", "калибровка датчика");
    case SkipReason::NeverRestored:
        return QT_TRANSLATE_NOOP("kve::TForm1", "раздел не записывается");
    case SkipReason::Unknown:
        break;
    }
    return QT_TRANSLATE_NOOP("kve::TForm1", "нет такого раздела или ключа");
}

// The values of the file that stay as the device has them, so that an edit
// the restore ignores does not pass for one it made.
QString skippedText(const std::vector<SkippedValue>& skipped)
{
    // An empty list gives an empty string, so callers can append the result without checking it
    // first.
    if (skipped.empty())
        return {};
    QString text = QCoreApplication::translate("kve::TForm1", "\n\nОстанутся как в приборе (в файле → в приборе):\n");
    for (size_t i = 0; i < skipped.size() && i < kListedChanges; ++i) {
        const DumpDifference& d = skipped[i].difference;
        // The saved value comes before the device's value, matching the heading's "в файле → в
        // приборе". The reason from skipReasonText is appended in parentheses.
        text += QStringLiteral("[%1] %2: %3 → %4 (%5)\n")
                    .arg(QString::fromStdString(d.section), QString::fromStdString(d.key),
                         QString::fromStdString(d.saved), QString::fromStdString(d.device),
                         QCoreApplication::translate("kve::TForm1", skipReasonText(skipped[i].reason)));
    }
    if (skipped.size() > kListedChanges)
        text += QCoreApplication::translate("kve::TForm1", "… и ещё %1\n").arg(skipped.size() - kListedChanges);
    return text;
}

} // namespace

void TForm1::connectBackup()
{
    connect(m_ui->ActionSaveConfiguration, &QAction::triggered, this, &TForm1::SaveConfigurationClick);
    connect(m_ui->ActionRestoreConfiguration, &QAction::triggered, this, &TForm1::RestoreConfigurationClick);
}

void TForm1::SaveConfigurationClick()
{
    // Before the pages are built the menu item does nothing.
    if (!m_pagesBuilt)
        return;
    m_poll->StopCyclicPoll();
    QString path = m_dialogs->saveFileName(tr("Сохранить конфигурацию прибора"), tr(kFilter));
    if (path.isEmpty())
        return;
    // ".ini" is added only when the name has no suffix and no file of that name exists. "conf"
    // becomes "conf.ini", but an existing "conf" is written over as named.
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo::exists(path))
        path += QStringLiteral(".ini");

    const DeviceDump dump = ReadDeviceDump(*m_transport, *m_waiter, false, m_keeper->identity());
    // A device that never answered is reported with exception 0, and no file is written.
    if (dump.silent) {
        reportExchange(dump.silentStatus, 0); // a port that went away says so
        return;
    }
    const std::vector<std::string> failed = dump.failed();
    // Some sections were not read. The user may keep what was read; a refusal leaves the chosen
    // file untouched.
    if (!failed.empty()) {
        QStringList names;
        for (const std::string& name : failed)
            names << QString::fromStdString(name);
        if (!m_dialogs->confirm(
                tr("Не прочитаны разделы: %1. Сохранить прочитанное?").arg(names.join(QStringLiteral(", ")))))
            return;
    }
    const QByteArray bytes = DumpFileBytes(dump);
    // A failed save shows its own message and skips the success note.
    if (const FileResult saved = SaveWholeFile(path, bytes); !saved) {
        m_dialogs->error(saved.message);
        return;
    }
    m_dialogs->result(tr("Конфигурация прибора сохранена в файл %1.").arg(QFileInfo(path).fileName()));
}

void TForm1::RestoreConfigurationClick()
{
    // As with saving, nothing happens before the pages are built.
    if (!m_pagesBuilt)
        return;
    m_poll->StopCyclicPoll();
    const QString path = m_dialogs->openFileName(tr("Восстановить конфигурацию прибора"), tr(kFilter));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs->error(tr("Невозможно прочитать файл %1").arg(path));
        return;
    }
    // A file that cannot be opened or parsed stops the restore before any exchange with the
    // device.
    const Gathered<SavedDump> saved = ParseDump(file.readAll());
    if (!saved.ok()) {
        m_dialogs->error(saved.error);
        return;
    }
    RestoreScope scope;
    // Whether the link settings are restored is asked before the device is read, because the
    // answer shapes the RestoreScope used for the checks and the plan below.
    scope.link = m_dialogs->ask(tr("Параметры обмена"),
                                tr("Восстановить и параметры обмена прибора (сетевой адрес, скорость, "
                                   "паритет, задержку ответа, порядок байт)? После записи программа "
                                   "перейдёт на них."),
                                DialogIcon::Warning);

    // This read is the baseline. The serial check, the plan and the "было" column of the question
    // all compare the file against it.
    const DeviceDump before = ReadDeviceDump(*m_transport, *m_waiter, false, m_keeper->identity());
    if (before.silent) {
        reportExchange(before.silentStatus, 0);
        return;
    }
    // One sensor's calibration is never written into another: a file of
    // another sensor gives only its settings, and only when the user says so.
    if (const SerialCheck serial = CheckSerial(before, saved.value); !serial.same()) {
        if (!m_dialogs->confirm(SerialMismatchText(serial)
                                + tr("\n\nЗаписать в подключённый датчик только настройки, без калибровки "
                                     "датчика (смещения, коэффициенты диапазона, настройки АЦП, "
                                     "полином)?")))
            return;
        // Answering yes narrows the scope to settings without calibration. The final message then
        // reports a transfer instead of a restore.
        scope.clone = true;
    }
    // Every section this scope restores must have been read from the device. A section that is
    // present but unread aborts with its first line's text as the reason. A section missing from
    // the dump altogether does not stop the restore here.
    for (const std::string& name : RestoredSections(scope))
        if (const DumpSection* read = before.section(name); read && !read->read) {
            m_dialogs->error(
                tr("Из прибора не прочитан раздел [%1]: %2. Ничего не записано.")
                    .arg(QString::fromStdString(name), QString::fromStdString(read->lines.front().second)));
            return;
        }
    Gathered<RestorePlan> planned = PlanRestore(before, saved.value, scope);
    if (!planned.ok()) {
        m_dialogs->error(tr("Файл %1: %2. Ничего не записано.").arg(QFileInfo(path).fileName(), planned.error));
        return;
    }
    RestorePlan& plan = planned.value;
    // Nothing needs writing. The message differs by whether some values of the file were skipped,
    // and the skipped ones are then listed.
    if (plan.sections.empty()) {
        m_dialogs->result(plan.skipped.empty()
                              ? tr("Прибор уже содержит сохранённую конфигурацию; записывать нечего.")
                              : tr("Записывать нечего: всё, что восстанавливается, прибор уже содержит.")
                                    + skippedText(plan.skipped));
        return;
    }
    // Behind a raw TCP server the window cannot follow the device to another
    // rate or parity, and a read-back there would only wait in vain.
    const ExchangeGroup& newLink = plan.target.params.exchange;
    // The out-of-reach question is asked only when the plan writes the EXCHANGE section and the
    // new rate and parity cannot be followed on this kind of port.
    const bool outOfReach = plan.writes("EXCHANGE")
                            && LineChangeOutOfReach(m_link, portKind(), newLink.ser_spd_new, newLink.ser_parity_new);
    if (outOfReach && !m_dialogs->confirm(LineChangeOutOfReachQuestion(newLink.ser_spd_new, newLink.ser_parity_new)))
        return;
    // This is the last confirmation with the full list, device → file values, plus the values that
    // will stay as they are.
    if (!m_dialogs->confirm(tr("Будут изменены значения (было → станет):\n\n") + listed(plan.changes, false)
                            + skippedText(plan.skipped) + tr("\nЗаписать в прибор?")))
        return;

    DeviceContext device{*m_transport, *m_waiter, plan.target.params, m_device->guard};
    // The device's identity is confirmed last, just before anything is written, with the plan's
    // target parameters in the context.
    if (!ConfirmDeviceIdentity(device, *m_dialogs, m_keeper->identity()))
        return;
    // After the link is written the window follows the device, as the
    // exchange page does; a device in INIT mode keeps its INIT link.
    const RestoreRun run = WriteRestorePlan(device, plan, [&] {
        // The callback runs after the link is written. It moves the window's link to the new
        // values unless initModeFlag is 1. Its result, whether the port is open, tells
        // WriteRestorePlan if the device can still be reached.
        if (plan.target.params.initModeFlag != 1) {
            const ExchangeGroup& link = plan.target.params.exchange;
            m_link.netAddress = link.Net_num_new;
            m_link.baudIndex = link.ser_spd_new;
            m_link.parity = link.ser_parity_new;
            m_link.replyDelay = link.DELY;
            ShowLinkRow();
            reopenPort(this);
        }
        return m_port.isOpen();
    });
    // A lost port has already been reported through the reopen, so no second message is shown.
    if (run.lostDevice)
        return; // the port failure is already shown
    if (!writeSucceeded(run.status, run.exception)) {
        reportExchange(run.status, run.exception);
        return;
    }
    // When the device is out of reach the read-back is skipped, because it could only time out.
    // The message says the result is unchecked.
    if (outOfReach) {
        m_dialogs->result(tr("Конфигурация прибора записана из файла %1, но не проверена чтением: прибор "
                             "ответит, только когда сервер перенастроят на его новые скорость и паритет. "
                             "Защита от записи отправлена на прежних скорости и паритете и могла до "
                             "прибора не дойти.")
                              .arg(QFileInfo(path).fileName()));
        return;
    }
    const DeviceDump after = ReadDeviceDump(*m_transport, *m_waiter, true, m_keeper->identity());
    // Any value the device reads back differently from what the plan wrote is listed as written →
    // read, and the restore ends with a warning instead of the success note.
    const std::vector<DumpDifference> remaining = RemainingDifferences(plan, after);
    if (!remaining.empty()) {
        m_dialogs->tell(tr("Результат операции"),
                        tr("Конфигурация записана, но прибор, прочитанный вновь, содержит другие "
                           "значения (записано → прочитано):\n\n")
                            + listed(remaining, true),
                        DialogIcon::Warning);
        return;
    }
    // The wording follows scope.clone: settings moved without calibration, or a full restore, both
    // checked by reading back.
    m_dialogs->result((scope.clone ? tr("Настройки датчика перенесены из файла %1 без его калибровки и "
                                        "проверены чтением.")
                                   : tr("Конфигурация прибора восстановлена из файла %1 и проверена чтением."))
                          .arg(QFileInfo(path).fileName()));
}

} // namespace kve
