// The device's configuration saved to a file and written back from it: menu
// "Файл" → "Сохранить конфигурацию прибора…" and "Восстановить конфигурацию
// прибора…". The file is the one kvectl dump writes and kvectl restore reads.
#include "app/form1.h"
#include "app/qt_waiter.h"

#include "device/operations.h"
#include "files/settings_file.h"
#include "pages/measurement_page.h"
#include "ui_form1.h"
#include "view/device_dump.h"
#include "view/dialogs.h"
#include "view/write_guard.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kve {

namespace {

const QString kFilter = QStringLiteral("Конфигурация прибора (*.ini);;Все файлы (*)");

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
        text += QStringLiteral("… и ещё %1\n").arg(differences.size() - kListedChanges);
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
    if (!m_pagesBuilt)
        return;
    m_pages.measurement->StopCyclicPoll();
    QString path = m_dialogs->saveFileName(QStringLiteral("Сохранить конфигурацию прибора"), kFilter);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo::exists(path))
        path += QStringLiteral(".ini");

    const DeviceDump dump = ReadDeviceDump(*m_transport, *m_waiter, false, m_keeper->identity());
    if (dump.silent) {
        reportExchange(dump.silentStatus, 0); // a port that went away says so
        return;
    }
    const std::vector<std::string> failed = dump.failed();
    if (!failed.empty()) {
        QStringList names;
        for (const std::string& name : failed)
            names << QString::fromStdString(name);
        if (!m_dialogs->confirm(QStringLiteral("Не прочитаны разделы: %1. Сохранить прочитанное?")
                                    .arg(names.join(QStringLiteral(", ")))))
            return;
    }
    const QByteArray bytes = DumpFileBytes(dump);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || file.error() != QFileDevice::NoError || !file.commit()) {
        file.cancelWriting();
        m_dialogs->error(FileResult::failure(path).message);
        return;
    }
    m_dialogs->result(QStringLiteral("Конфигурация прибора сохранена в файл %1.").arg(QFileInfo(path).fileName()));
}

void TForm1::RestoreConfigurationClick()
{
    if (!m_pagesBuilt)
        return;
    m_pages.measurement->StopCyclicPoll();
    const QString path = m_dialogs->openFileName(QStringLiteral("Восстановить конфигурацию прибора"), kFilter);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs->error(QStringLiteral("Невозможно прочитать файл %1").arg(path));
        return;
    }
    const Gathered<SavedDump> saved = ParseDump(file.readAll());
    if (!saved.ok()) {
        m_dialogs->error(saved.error);
        return;
    }
    const RestoreScope scope =
        m_dialogs->ask(QStringLiteral("Параметры обмена"),
                       QStringLiteral("Восстановить и параметры обмена прибора (сетевой адрес, скорость, паритет, "
                                      "задержку ответа, порядок байт)? После записи программа перейдёт на них."),
                       DialogIcon::Warning)
            ? RestoreScope::SettingsAndLink
            : RestoreScope::Settings;

    const DeviceDump before = ReadDeviceDump(*m_transport, *m_waiter, false, m_keeper->identity());
    if (before.silent) {
        reportExchange(before.silentStatus, 0);
        return;
    }
    for (const std::string& name : RestoredSections(scope))
        if (const DumpSection* read = before.section(name); read && !read->read) {
            m_dialogs->error(QStringLiteral("Из прибора не прочитан раздел [%1]: %2. Ничего не записано.")
                                 .arg(QString::fromStdString(name), QString::fromStdString(read->lines.front().second)));
            return;
        }
    Gathered<RestorePlan> planned = PlanRestore(before, saved.value, scope);
    if (!planned.ok()) {
        m_dialogs->error(QStringLiteral("Файл %1: %2. Ничего не записано.").arg(QFileInfo(path).fileName(), planned.error));
        return;
    }
    RestorePlan& plan = planned.value;
    if (plan.sections.empty()) {
        m_dialogs->result(QStringLiteral("Прибор уже содержит сохранённую конфигурацию; записывать нечего."));
        return;
    }
    if (!m_dialogs->confirm(QStringLiteral("Будут изменены значения (было → станет):\n\n") + listed(plan.changes, false)
                            + QStringLiteral("\nЗаписать в прибор?")))
        return;

    DeviceContext device{*m_transport, *m_waiter, plan.target.params, m_device->guard};
    if (!ConfirmDeviceIdentity(device, *m_dialogs, m_keeper->identity()))
        return;
    // After the link is written the window follows the device, as the
    // exchange page does; a device in INIT mode keeps its INIT link.
    const RestoreRun run = WriteRestorePlan(device, plan, [&] {
        if (plan.target.params.initModeFlag != 1) {
            const ExchangeGroup& link = plan.target.params.exchange;
            m_link.netAddress = link.Net_num_new;
            m_link.baudIndex = link.ser_spd_new;
            m_link.parity = link.ser_parity_new;
            ShowLinkRow();
            reopenPort(this);
        }
        return m_port.isOpen();
    });
    if (run.lostDevice)
        return; // the port failure is already shown
    if (!writeSucceeded(run.status, run.exception)) {
        reportExchange(run.status, run.exception);
        return;
    }
    const DeviceDump after = ReadDeviceDump(*m_transport, *m_waiter, true, m_keeper->identity());
    const std::vector<DumpDifference> remaining = RemainingDifferences(plan, after);
    if (!remaining.empty()) {
        m_dialogs->tell(QStringLiteral("Результат операции"),
                        QStringLiteral("Конфигурация записана, но прибор, прочитанный вновь, содержит другие "
                                       "значения (записано → прочитано):\n\n")
                            + listed(remaining, true),
                        DialogIcon::Warning);
        return;
    }
    m_dialogs->result(QStringLiteral("Конфигурация прибора восстановлена из файла %1 и проверена чтением.")
                          .arg(QFileInfo(path).fileName()));
}

} // namespace kve
