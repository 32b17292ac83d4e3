// SPDX-License-Identifier: MIT
#include "pages/polynomial_page.h"

#include "device/operations.h"
#include "device/unlocked_writes.h"
#include "pages/busy_panel.h"
#include "pages/input_gate.h"
#include "pages/page_services.h"
#include "ui_polynomial_page.h"
#include "view/coefficient_files.h"
#include "view/head_reload.h"
#include "view/poll_control.h"
#include "view/polynomial_view.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace kve {

PolynomialPage::PolynomialPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PolynomialPage>()), m_services(services), m_poll(poll)
{
    // setupUi must run first: the connections below and the busy panel use the widgets it creates.
    m_ui->setupUi(this);
    // This busy panel is a child of the page. Reads, writes and the head wait show their progress
    // text on it.
    m_panel45 = new BusyPanel(QStringLiteral("Panel45"), this);

    Ui::PolynomialPage& ui = *m_ui;
    connect(ui.Button18, &QPushButton::clicked, this, &PolynomialPage::Button18Click);
    connect(ui.Button19, &QPushButton::clicked, this, &PolynomialPage::Button19Click);
    connect(ui.Button20, &QPushButton::clicked, this, &PolynomialPage::Button20Click);
    connect(ui.Button21, &QPushButton::clicked, this, &PolynomialPage::Button21Click);
    connect(ui.Button22, &QPushButton::clicked, this, &PolynomialPage::Button22Click);
    connect(ui.Button23, &QPushButton::clicked, this, &PolynomialPage::Button23Click);
    connect(ui.BitBtn2, &QPushButton::clicked, this, &PolynomialPage::BitBtn2Click);
    connect(ui.BitBtn3, &QPushButton::clicked, this, &PolynomialPage::BitBtn3Click);
    // The stop button is the only control the head wait listens to (see awaitHeadReload), so it
    // must stay usable while the exchange runs.
    allowDuringExchange(ui.ButtonStopHeadWait);
}

PolynomialPage::~PolynomialPage() = default;

// The order must match the entries of PolynomialView::fields and CoefficientTexts index for index.
// ShowPolynomials and textsOf both pair fields[i] with entry i.
std::array<QLineEdit*, kCoefficientCount> PolynomialPage::coefficientFields() const
{
    const Ui::PolynomialPage& ui = *m_ui;
    // A0..F9, then "X" (WS), M1, M2, S0..S3: the order of the device's layout.
    return {ui.Edit19, ui.Edit20, ui.Edit21, ui.Edit22, ui.Edit23, ui.Edit24, ui.Edit25, ui.Edit26, ui.Edit27,
            ui.Edit28, ui.Edit29, ui.Edit30, ui.Edit31, ui.Edit32, ui.Edit33, ui.Edit34, ui.Edit35, ui.Edit36,
            ui.Edit37, ui.Edit38, ui.Edit39, ui.Edit40, ui.Edit41, ui.Edit42, ui.Edit43, ui.Edit44, ui.Edit45,
            ui.Edit46, ui.Edit47, ui.Edit48, ui.Edit49, ui.Edit50, ui.Edit51, ui.Edit52, ui.Edit53, ui.Edit54,
            ui.Edit55, ui.Edit56, ui.Edit57, ui.Edit58, ui.Edit59, ui.Edit60, ui.Edit61, ui.Edit62, ui.Edit63,
            ui.Edit64, ui.Edit65, ui.Edit66, ui.Edit67, ui.Edit68, ui.Edit69, ui.Edit70, ui.Edit71, ui.Edit72,
            ui.Edit73, ui.Edit74, ui.Edit75, ui.Edit76, ui.Edit77, ui.Edit78, ui.Edit79, ui.Edit80, ui.Edit81,
            ui.Edit82, ui.Edit83, ui.Edit84, ui.Edit85};
}

// This runs at the PollsCleared phase. It re-enables the head-read button, hides a busy panel that
// may have been left showing, and zeroes the held load errors.
void PolynomialPage::StartUp()
{
    m_ui->Button18->setEnabled(true);
    m_panel45->hideNow();
    m_services.device.params.loadErrors.fill(0);
}

void PolynomialPage::ShowPolynomials()
{
    const DeviceParams& params = m_services.device.params;
    // Both the coefficient texts and the check box come from the held parameters, not from the
    // device.
    const PolynomialView view = ViewPolynomials(params.polynomials, params.XHCHK);
    const auto fields = coefficientFields();
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->setText(QString::fromStdString(view.fields[i]));
    m_ui->CheckBox18->setChecked(view.headCheck);
}

namespace {

CoefficientTexts textsOf(const std::array<QLineEdit*, kCoefficientCount>& fields)
{
    CoefficientTexts texts;
    for (size_t i = 0; i < fields.size(); ++i)
        texts[i] = fields[i]->text().toStdString();
    return texts;
}

} // namespace

bool PolynomialPage::GatherPolynomials()
{
    DeviceParams& params = m_services.device.params;
    const Gathered<PolynomialSet> gathered = ParsePolynomialFields(textsOf(coefficientFields()), params.polynomials);
    // When a field does not parse, the box names the problem and nothing is assigned, so params
    // keep their previous polynomials and XHCHK.
    if (!gathered.ok()) {
        m_services.dialogs.inputError(gathered.error);
        return false;
    }
    params.polynomials = gathered.value;
    // Only the check box's state is merged into the held XHCHK word; its other bits stay as held.
    params.XHCHK = HeadCheckWordToWrite(params.XHCHK, m_ui->CheckBox18->isChecked());
    return true;
}

void PolynomialPage::GatherPolynomialsQuietly()
{
    DeviceParams& params = m_services.device.params;
    // There is no box here: this serves the profile at shut-down and the save from the menu. The
    // held polynomials are passed in with the texts.
    params.polynomials = ParsePolynomialFieldsQuietly(textsOf(coefficientFields()), params.polynomials);
    params.XHCHK = HeadCheckWordToWrite(params.XHCHK, m_ui->CheckBox18->isChecked());
}

bool PolynomialPage::PolynomialsUnread() const
{
    // A head reload that answered sets this mark, and each read button clears it.
    return m_services.readMarks.polynomialsUnread;
}

bool PolynomialPage::succeeded(const UnlockedWrites& writes)
{
    if (writes.ok())
        return true;
    // A failed write run is reported once, with the status and exception the writes object holds.
    m_services.reportExchange(writes.status(), writes.exception());
    return false;
}

// The head-check write sends the whole XHCHK word and the polynomial write
// registers 1475..1504 as well, though the page owns only bit 0 of the one and
// none of the other: they are read from the device just before, so that what
// goes back is what the device holds now (not a profile's word or zeros). The
// box's bit 0 is put in afterwards.
bool PolynomialPage::readKeptWords(const QString& busyText, ExchangeStatus (*read)(DeviceContext&, uint16_t&),
                                   const QString& unread)
{
    DeviceContext& device = m_services.device;
    uint16_t exception = 0;
    ExchangeStatus status = 0;
    {
        // The panel is shown only for this scope, so it is hidden again before any box below
        // appears.
        const BusyScope shown(*m_panel45, busyText);
        status = read(device, exception);
    }
    // On a failed read, the caller stops and nothing is written.
    if (!readSucceeded(status, exception)) {
        m_services.reportReadBeforeWrite(status, exception, unread);
        return false;
    }
    // The read replaced XHCHK with the device's word, undoing any merge the caller made earlier,
    // so the box's state is merged in again on top of it.
    device.params.XHCHK = HeadCheckWordToWrite(device.params.XHCHK, m_ui->CheckBox18->isChecked());
    return true;
}

// "Считать из головки": the device reloads its polynomial from the sensor head
// and stays silent for almost a minute; the user is told so, and the window
// does not wait for it.
void PolynomialPage::Button18Click()
{
    // The cyclic reading stops before the user is asked anything, and it stays stopped even if
    // they cancel.
    m_poll.StopCyclicPoll();
    Dialogs& dialogs = m_services.dialogs;
    if (!dialogs.confirm(tr("Данные полиномов будут считаны из памяти головки и переписаны.")))
        return;
    dialogs.tell(tr("Подтвердите действие"),
                 tr("Чтение займет время чуть менее минуты. В это время прибор не будет доступен для обмена"),
                 DialogIcon::Warning);
    uint16_t exception = 0;
    // Only the request is sent here. Success means the device accepted the command, not that the
    // reload has finished.
    const ExchangeStatus status = RequestHeadRead(m_services.device, exception);
    if (!writeSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    awaitHeadReload();
}

// The device is silent while it reads the head; the page asks it once a
// second until it answers, with the seconds passed on the page, and says
// when it is back. "Не ждать" ends the wait (the device may still be busy).
void PolynomialPage::awaitHeadReload()
{
    Ui::PolynomialPage& ui = *m_ui;
    bool stop = false;
    // stop is a local captured by reference. The connection must be removed before this function
    // returns, or a later click would write to a dead variable.
    const QMetaObject::Connection stopping = connect(ui.ButtonStopHeadWait, &QPushButton::clicked, this,
                                                     [&stop] { stop = true; });
    // The scale starts at 60 seconds. Once the seconds pass that, the progress callback widens it
    // to the watch's give-up limit; at 61 s, for example, the maximum becomes giveUpSeconds.
    ui.ProgressHeadReload->setMaximum(60);
    ui.ProgressHeadReload->setValue(0);
    ui.ProgressHeadReload->setVisible(true);
    ui.ButtonStopHeadWait->setVisible(true);

    QElapsedTimer clock;
    clock.start();
    HeadReloadWatch watch;
    // Tests supply steadyMs; otherwise the local timer is used. The timer is captured by
    // reference, so the watch must not outlive this function.
    watch.nowMs = m_services.steadyMs ? m_services.steadyMs
                                      : std::function<int64_t()>([&clock] { return int64_t(clock.elapsed()); });
    watch.progress = [&](int seconds) {
        if (seconds > ui.ProgressHeadReload->maximum())
            ui.ProgressHeadReload->setMaximum(watch.giveUpSeconds);
        ui.ProgressHeadReload->setValue(seconds);
        m_panel45->showText(tr("Прибор считывает полиномы из памяти головки и не отвечает: прошло %1 с").arg(seconds));
        // Returning false once the stop button was clicked is what ends the wait early.
        return !stop;
    };
    const HeadReloadOutcome outcome = AwaitHeadReload(m_services.device, watch);
    disconnect(stopping);
    m_panel45->hideNow();
    // The progress bar and stop button are hidden whatever the outcome, before any message is
    // shown.
    ui.ProgressHeadReload->setVisible(false);
    ui.ButtonStopHeadWait->setVisible(false);

    switch (outcome.end) {
    case HeadReloadEnd::Answered:
        // The fields still show the polynomials from before the reload, so they are marked unread.
        // A later write can then ask before overwriting the device's new ones.
        m_services.readMarks.polynomialsUnread = true;
        m_services.dialogs.result(tr("Прибор снова отвечает (через %1 с после команды): полиномы считаны "
                                     "из памяти головки. Чтобы увидеть их здесь, прочитайте полиномы.")
                                      .arg(outcome.seconds));
        break;
    case HeadReloadEnd::GaveUp:
        m_services.dialogs.error(tr("Прибор не ответил за %1 с после команды чтения из головки. "
                                    "Проверьте связь с прибором, затем прочитайте полиномы.")
                                     .arg(outcome.seconds));
        break;
    case HeadReloadEnd::Stopped:
        // A stop the user chose gets only a status-line confirmation, not a box.
        m_services.confirm(tr("Ожидание ответа прибора после чтения из головки прервано: прибор может "
                              "не отвечать ещё до минуты."));
        break;
    }
}

void PolynomialPage::Button19Click()
{
    // The mark is cleared before the read, so it stays cleared even if the read fails.
    m_services.readMarks.polynomialsUnread = false;
    uint16_t exception = 0;
    const ExchangeStatus status = ReadLoadErrors(m_services.device, exception);
    if (!readSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    // The text is built from the load errors the read just stored in params.
    m_ui->Panel12->setText(QString::fromStdString(LoadErrorText(m_services.device.params.loadErrors)));
    m_services.dialogs.result(tr("Прочитаны ошибки загрузки параметров из сенсора."));
}

void PolynomialPage::Button20Click()
{
    m_services.readMarks.polynomialsUnread = false;
    uint16_t exception = 0;
    const ExchangeStatus status = ReadHeadCheck(m_services.device, exception);
    if (!readSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    // Only bit 0 of the word read is shown in the box.
    m_ui->CheckBox18->setChecked((m_services.device.params.XHCHK & 1u) != 0);
    m_services.dialogs.result(tr("Прочитано разрешение анализа номера головки."));
}

void PolynomialPage::Button21Click()
{
    DeviceContext& device = m_services.device;
    Dialogs& dialogs = m_services.dialogs;
    if (!dialogs.confirm(tr("Разрешение анализа номера головки будет переписано.")))
        return;
    // The box is merged into the held word before the identity check, so the word carries it even
    // if the user stops there.
    device.params.XHCHK = HeadCheckWordToWrite(device.params.XHCHK, m_ui->CheckBox18->isChecked());
    if (!m_services.confirmDeviceIdentity())
        return;
    if (!readKeptWords(tr("Идет чтение разрешения анализа номера головки"), ReadHeadCheck,
                       tr("слово XHCHK, остальные биты которого запись сохраняет")))
        return;
    UnlockedWrites writes(device);
    writes.run([this](DeviceContext& d, uint16_t& exception) { return WriteHeadCheck(d, *m_panel45, exception); });
    // lock() is called before the outcome is checked, whatever the write returned.
    writes.lock();
    if (!succeeded(writes))
        return;
    dialogs.result(tr("Записано разрешение анализа номера головки."));
}

void PolynomialPage::Button22Click()
{
    uint16_t exception = 0;
    ExchangeStatus status = 0;
    {
        const BusyScope shown(*m_panel45, tr("Идет чтение полиномов"));
        // The unread mark is cleared inside the busy scope, before the read.
        m_services.readMarks.polynomialsUnread = false;
        status = ReadPolynomials(m_services.device, exception);
        // The fields are refreshed only after a good read; a failed one leaves them showing what
        // they had.
        if (readSucceeded(status, exception))
            ShowPolynomials();
    }
    // The failure is reported after the panel has hidden, once the scope has closed.
    if (!readSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    m_services.dialogs.result(tr("Прочитаны полиномы."));
}

void PolynomialPage::Button23Click()
{
    DeviceContext& device = m_services.device;
    Dialogs& dialogs = m_services.dialogs;
    // A coefficient that cannot be sent is reported before anything is asked.
    if (!GatherPolynomials() || !CoefficientsSendable(device.params.polynomials, dialogs)) {
        dialogs.result(tr("Запись остановлена."));
        return;
    }
    // After a head reload the polynomials are marked unread, so this step may ask before the
    // device's new ones are overwritten.
    if (!ConfirmUnreadOnce(m_services.readMarks.polynomialsUnread, dialogs, NeverRead::Polynomials))
        return;
    if (!dialogs.confirm(tr("Данные полиномов будут переписаны.")))
        return;
    if (!m_services.confirmDeviceIdentity())
        return;
    if (!readKeptWords(tr("Идет чтение данных прибора, которые запись полинома сохраняет"), ReadKeptPolynomialWords,
                       tr("слово XHCHK и регистры 1475–1504, которые запись полинома сохраняет")))
        return;
    UnlockedWrites writes(device);
    // The head-check word goes first, then the polynomials, both within the one unlocked span that
    // lock() closes.
    writes.run([this](DeviceContext& d, uint16_t& exception) { return WriteHeadCheck(d, *m_panel45, exception); });
    writes.run([this](DeviceContext& d, uint16_t& exception) { return WritePolynomials(d, *m_panel45, exception); });
    writes.lock();
    if (!succeeded(writes))
        return;
    dialogs.result(tr("Записаны новые калибровочные значения."));
}

// "из файла": nothing is sent to the device. A name that does not exist is
// created with the values of a new file and loaded.
void PolynomialPage::BitBtn2Click()
{
    const QString name = m_services.dialogs.openFileName(tr("Полином из файла"), PolynomialFileFilter());
    if (name.isEmpty())
        return;
    // The file's values go straight into the held polynomials; the device is not touched.
    const FileLoad load = LoadPolynomialFile(name, m_services.device.params.polynomials);
    // Fields the user typed stay on screen when nothing was loaded.
    if (load.taken)
        ShowPolynomials();
    // Taking and writing are reported separately: a file whose creation failed is reported even
    // when values were taken.
    if (!load.written)
        m_services.dialogs.error(load.written.message);
}

void PolynomialPage::BitBtn3Click()
{
    Dialogs& dialogs = m_services.dialogs;
    // A field that does not parse stops the save before the file dialog opens. A good gather
    // updates params, which is what the save writes.
    if (!GatherPolynomials()) {
        dialogs.result(tr("Запись остановлена."));
        return;
    }
    const QString chosen = dialogs.saveFileName(tr("Полином в файл"), PolynomialFileFilter());
    if (chosen.isEmpty())
        return;
    const QString name = PolynomialSaveName(chosen);
    // The dialog asked about overwriting the name the user typed, not the one
    // ".pol" made of it.
    if (name != chosen && QFileInfo::exists(name)
        && !dialogs.confirm(tr("Файл ") + name + tr(" уже существует и будет переписан.")))
        return;
    // The file receives the held polynomials just gathered, not what the device holds.
    if (const FileResult saved = SavePolynomialFile(name, m_services.device.params.polynomials); !saved)
        dialogs.error(saved.message);
}

// ---- The window's calls -----------------------------------------------------

QPushButton* PolynomialPage::focusButton() const
{
    return m_ui->Button22;
}

void PolynomialPage::startUp(StartPhase phase)
{
    // The fields are filled when the profile is shown. StartUp waits for the port to open, and
    // other phases are ignored.
    if (phase == StartPhase::ProfileShown)
        ShowPolynomials();
    else if (phase == StartPhase::PollsCleared)
        StartUp();
}

void PolynomialPage::shutDown(ShutPhase phase)
{
    // Only the profile phase gathers, and it does so without boxes. The link settings take nothing
    // from this page.
    if (phase == ShutPhase::ForProfile)
        GatherPolynomialsQuietly();
}

void PolynomialPage::showProfileValues()
{
    ShowPolynomials();
}

// The menu save gathers the same way, quietly, after checkProfileFields, which this page leaves at
// its default.
void PolynomialPage::gatherProfileFields()
{
    GatherPolynomialsQuietly();
}

} // namespace kve
