// SPDX-License-Identifier: MIT
#include "pages/exchange_page.h"

#include "device/operations.h"
#include "device/unlocked_writes.h"
#include "pages/busy_panel.h"
#include "pages/choice_list.h"
#include "pages/page_services.h"
#include "pages/value_panel.h"
#include "ui_exchange_page.h"
#include "view/choice_lists.h"
#include "view/link_bar.h"
#include "view/profile.h"
#include "view/text_tables.h"

#include <QSignalBlocker>

namespace kve {

namespace {

constexpr const char* kOverwriteQuestion = QT_TRANSLATE_NOOP("kve::ExchangePage",
                                                             "Данные конфигурации будут переписаны?.");
constexpr const char* kWritingLink = QT_TRANSLATE_NOOP("kve::ExchangePage", "Идет запись параметров обмена");

// Wraps WriteExchangeParams in the (device, exception) shape that UnlockedWrites::run calls. The
// reply delay is captured by value, so the operation writes the delay as it stood when it was
// built. Button25Click and Button33Click both use it.
UnlockedWrites::Operation writeExchangeParams(uint16_t replyDelay)
{
    return [replyDelay](DeviceContext& device, uint16_t& exception) {
        return WriteExchangeParams(device, replyDelay, exception);
    };
}

} // namespace

ExchangePage::ExchangePage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ExchangePage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    Ui::ExchangePage& ui = *m_ui;
    // The six fixed lists take ListEntry::Choice entries. The two byte-gap lists use the default
    // kind: their values are set with setEditText and read back with currentText, never by index.
    fillChoiceList(*ui.ComboBox14, BaudRateChoices(), ListEntry::Choice);
    fillChoiceList(*ui.ComboBox15, AddressChoices(), ListEntry::Choice);
    fillChoiceList(*ui.ComboBox16, ByteOrderChoices(), ListEntry::Choice);
    fillChoiceList(*ui.ComboBox17, DayChoices(), ListEntry::Choice);
    fillChoiceList(*ui.ComboBox18, MonthChoices(), ListEntry::Choice);
    fillChoiceList(*ui.ComboBox19, YearChoices(), ListEntry::Choice);
    fillChoiceList(*ui.ComboBox20, ByteGapChoices());
    fillChoiceList(*ui.ComboBox21, ByteGapChoices());
    // The panel is a child of the page, so Qt deletes it with the page; m_panel46 only points at
    // it.
    m_panel46 = new BusyPanel(QStringLiteral("Panel46"), this);
    m_panel46->setText(tr("Идет обмен с прибором"));
    m_panel46->setColour(colours::kBusyBlue);

    connect(ui.Button24, &QPushButton::clicked, this, &ExchangePage::Button24Click);
    connect(ui.Button25, &QPushButton::clicked, this, &ExchangePage::Button25Click);
    connect(ui.Button26, &QPushButton::clicked, this, &ExchangePage::Button26Click);
    connect(ui.Button27, &QPushButton::clicked, this, &ExchangePage::Button27Click);
    connect(ui.Button28, &QPushButton::clicked, this, &ExchangePage::Button28Click);
    connect(ui.Button29, &QPushButton::clicked, this, &ExchangePage::Button29Click);
    connect(ui.Button30, &QPushButton::clicked, this, &ExchangePage::Button30Click);
    connect(ui.Button31, &QPushButton::clicked, this, &ExchangePage::Button31Click);
    connect(ui.Button32, &QPushButton::clicked, this, &ExchangePage::Button32Click);
    connect(ui.Button33, &QPushButton::clicked, this, &ExchangePage::Button33Click);
    // Only the user's clicks: the page setting the boxes itself is no change.
    connect(ui.CheckBox19, &QCheckBox::clicked, this, &ExchangePage::CheckBox19Click);
    connect(ui.CheckBox20, &QCheckBox::clicked, this, &ExchangePage::CheckBox20Click);
    connect(ui.CheckBox34, &QCheckBox::clicked, this, &ExchangePage::CheckBox34Click);
    // activated fires only on the user's pick, not on setCurrentIndex. When ShowExchangePage and
    // ShowLinkInUse move the rate box, they update the summary themselves.
    connect(ui.ComboBox14, &QComboBox::activated, this, &ExchangePage::showParitySummary);
}

ExchangePage::~ExchangePage() = default;

void ExchangePage::TakeLinkSettings()
{
    // Only the address and the reply delay are copied here. The rate and parity to write stay as
    // they are unless they hold no valid speed code.
    ExchangeGroup& toWrite = m_services.device.params.exchangeToWrite;
    toWrite.Net_num_new = m_services.link.netAddress;
    toWrite.DELY = m_services.link.replyDelay;
    // Recording the link now means a later ShowLinkInUse, called while the link is still this one,
    // leaves the values to write alone.
    m_linkTaken = {m_services.link.baudIndex, m_services.link.parity, m_services.link.netAddress};
    // Nothing has given a rate yet: 19200 without parity, as a new settings
    // profile has it, rather than a rate no device has.
    if (!isSpeedCode(toWrite.ser_spd_new)) {
        toWrite.ser_spd_new = kBaudIndex19200;
        toWrite.ser_parity_new = kParityNone;
    }
}

void ExchangePage::ShowExchangePage()
{
    Ui::ExchangePage& ui = *m_ui;
    // The view depends on the current state of the long-serial box and on the port number, which
    // the parity summary names.
    const ExchangeView view = ViewExchangePage(m_services.device.params, ui.CheckBox34->isChecked(),
                                               m_services.link.portNumber);
    ui.Edit87->setText(view.model);
    showSerialFields(view.serialHigh, view.serialLow, view.serialWhole, view.longSerial);
    // setChecked does not emit clicked, so CheckBox34Click and its conversion of the serial texts
    // do not run here.
    ui.CheckBox34->setChecked(view.longSerial);
    ui.ComboBox17->setCurrentIndex(view.day);
    ui.ComboBox18->setCurrentIndex(view.month);
    ui.ComboBox19->setCurrentIndex(view.year);
    ui.Panel53->setText(view.date);
    // Without a rate or address in the view, the box keeps the selection it had. ShowLinkInUse
    // clears it instead.
    if (view.baud)
        ui.ComboBox14->setCurrentIndex(*view.baud);
    ui.CheckBox19->setChecked(view.parityOn);
    ui.CheckBox20->setChecked(view.parityEven);
    ui.Label208->setText(view.paritySummary);
    if (view.address)
        ui.ComboBox15->setCurrentIndex(*view.address);
    ui.ComboBox16->setCurrentIndex(view.byteOrder);
    ui.Edit86->setText(view.replyDelay);
    ui.Edit88->setText(view.software);
    ui.Edit89->setText(view.hardware);
}

ExchangeFields ExchangePage::fields() const
{
    const Ui::ExchangePage& ui = *m_ui;
    // A raw snapshot of the widgets, parsed elsewhere. A combo box with nothing selected gives
    // currentIndex -1.
    ExchangeFields f;
    f.model = ui.Edit87->text();
    f.longSerial = ui.CheckBox34->isChecked();
    f.serialHigh = ui.Edit90->text();
    f.serialLow = ui.Edit91->text();
    f.serialWhole = ui.Edit100->text();
    f.day = ui.ComboBox17->currentIndex();
    f.month = ui.ComboBox18->currentIndex();
    f.year = ui.ComboBox19->currentIndex();
    f.baud = ui.ComboBox14->currentIndex();
    f.parityOn = ui.CheckBox19->isChecked();
    f.parityEven = ui.CheckBox20->isChecked();
    f.address = ui.ComboBox15->currentIndex();
    f.replyDelay = ui.Edit86->text();
    f.byteOrder = ui.ComboBox16->currentIndex();
    f.hardware = ui.Edit89->text();
    f.software = ui.Edit88->text();
    return f;
}

bool ExchangePage::GatherExchangePage()
{
    const Gathered<ExchangePageInput> gathered = kve::ParseExchangePageFields(fields());
    // The first field that fails stops the gathering, and nothing is taken into the device values.
    if (!gathered.ok()) {
        m_services.dialogs.inputError(gathered.error);
        // For a bad model field the user is also told that nothing will be written.
        if (gathered.error == ModelNotANumberText())
            m_services.dialogs.tell(tr("Сообщение"), NothingWillBeWrittenText(), DialogIcon::Information);
        return false;
    }
    // Warnings do not stop the gathering. TakeExchangePage then fills the device values and the
    // link's reply delay.
    m_services.dialogs.inputWarnings(gathered.value.link.warnings);
    TakeExchangePage(gathered.value, m_services.device.params, m_services.link.replyDelay);
    return true;
}

bool ExchangePage::GatherLinkParams()
{
    // Parses only the link fields of the same snapshot, for the link-parameters write.
    const Gathered<LinkParamsInput> gathered = kve::ParseLinkParamsFields(fields());
    if (!gathered.ok()) {
        m_services.dialogs.inputError(gathered.error);
        return false;
    }
    m_services.dialogs.inputWarnings(gathered.value.warnings);
    TakeLinkParams(gathered.value, m_services.device.params, m_services.link.replyDelay);
    return true;
}

void ExchangePage::ShowByteGaps()
{
    // The device gap goes to ComboBox20 and the program gap to ComboBox21. GatherByteGaps reads
    // them back from the same boxes.
    m_ui->ComboBox20->setEditText(QString::number(m_services.link.timeGapDev));
    m_ui->ComboBox21->setEditText(QString::number(m_services.link.timeGapPrg));
}

bool ExchangePage::GatherByteGaps()
{
    // The program gap is checked first. Neither gap is stored until both parse, so a failure
    // leaves the link settings unchanged.
    const Parsed<uint16_t> program = ByteGapFromText(m_ui->ComboBox21->currentText());
    if (program.failed) {
        m_services.dialogs.inputError(ProgramGapNotANumberText());
        return false;
    }
    const Parsed<uint16_t> device = ByteGapFromText(m_ui->ComboBox20->currentText());
    if (device.failed) {
        m_services.dialogs.inputError(DeviceGapNotANumberText());
        return false;
    }
    m_services.link.timeGapPrg = program.value;
    m_services.link.timeGapDev = device.value;
    // Shows the numbers as parsed, so typed text is replaced by its canonical form.
    ShowByteGaps();
    return true;
}

void ExchangePage::SelectNewAddress(uint16_t address)
{
    // The box's signals are held for the change. Only the box moves; the address to write follows
    // when the fields are next gathered.
    const QSignalBlocker blocker(m_ui->ComboBox15);
    // An address at or beyond the list's length leaves the selection where it was.
    if (address < m_ui->ComboBox15->count())
        m_ui->ComboBox15->setCurrentIndex(address);
}

void ExchangePage::ShowLinkInUse()
{
    const LinkSettings& link = m_services.link;
    // The port number is not part of LinkInUse. A change of port alone therefore passes this test
    // and keeps the user's values.
    const LinkInUse now{link.baudIndex, link.parity, link.netAddress};
    if (now != m_linkTaken) {
        m_linkTaken = now;
        ExchangeGroup& toWrite = m_services.device.params.exchangeToWrite;
        toWrite.ser_spd_new = link.baudIndex;
        toWrite.ser_parity_new = link.parity;
        toWrite.Net_num_new = link.netAddress;
        Ui::ExchangePage& ui = *m_ui;
        const ExchangeView view = ViewExchangePage(m_services.device.params, ui.CheckBox34->isChecked(),
                                                   link.portNumber);
        // A rate or address the lists cannot show clears the box to kNoSelection, so a stale
        // choice is not left selected.
        ui.ComboBox14->setCurrentIndex(view.baud.value_or(kNoSelection));
        ui.CheckBox19->setChecked(view.parityOn);
        ui.CheckBox20->setChecked(view.parityEven);
        ui.ComboBox15->setCurrentIndex(view.address.value_or(kNoSelection));
    }
    // The summary names the port too.
    showParitySummary();
}

void ExchangePage::showParitySummary()
{
    const ExchangeGroup& toWrite = m_services.device.params.exchangeToWrite;
    // The rate chosen in the box, not yet taken, is the one the line names:
    // a summary with the old rate beside the new parity reads as a mistake.
    const int chosen = m_ui->ComboBox14->currentIndex();
    // Box index i stands for speed code kFirstSpeedCode + i; for example, index 2 gives
    // kFirstSpeedCode + 2. With no selection (-1), the summary falls back to the rate to write.
    const uint16_t speedCode = chosen >= 0 ? uint16_t(kFirstSpeedCode + chosen) : toWrite.ser_spd_new;
    // The parity always comes from the values to write, which CheckBox19Click keeps current.
    m_ui->Label208->setText(ParitySummary(m_services.link.portNumber, speedCode, toWrite.ser_parity_new));
}

void ExchangePage::showSerialFields(const QString& high, const QString& low, const QString& whole, bool longView)
{
    Ui::ExchangePage& ui = *m_ui;
    // All three texts are set whichever view is on, so switching views later has both forms to
    // start from.
    ui.Edit90->setText(high);
    ui.Edit91->setText(low);
    ui.Edit100->setText(whole);
    ui.Edit100->setVisible(longView);
    ui.Edit90->setVisible(!longView);
    ui.Edit91->setVisible(!longView);
}

bool ExchangePage::confirmIdentity()
{
    // The panel is hidden first so the identity question is not drawn under it.
    m_panel46->hideNow();
    return m_services.confirmDeviceIdentity();
}

bool ExchangePage::newAddressAllowed()
{
    // This checks the address already in the values to write, so it must run after a gather has
    // filled it. An empty error text means the address is allowed.
    const QString error = NewAddressError(m_services.device.params.exchangeToWrite.Net_num_new);
    if (!error.isEmpty())
        m_services.dialogs.inputError(error);
    return error.isEmpty();
}

// Behind a raw TCP server the PC cannot follow the device to another rate or
// parity; the user is asked before the device is moved out of reach.
bool ExchangePage::lineChangeAllowed()
{
    const ExchangeGroup& toWrite = m_services.device.params.exchangeToWrite;
    // When the change keeps the device in reach, the answer is yes without a question.
    if (!LineChangeOutOfReach(m_services.link, m_services.linkChanges().portKind(), toWrite.ser_spd_new,
                              toWrite.ser_parity_new))
        return true;
    return m_services.dialogs.confirm(LineChangeOutOfReachQuestion(toWrite.ser_spd_new, toWrite.ser_parity_new));
}

void ExchangePage::reportFailure(ExchangeStatus status, uint16_t exception)
{
    // The panel goes first, so the failure message is not hidden behind it.
    m_panel46->hideNow();
    m_services.reportExchange(status, exception);
}

// The PC takes the link the device has just been given, so that the next
// exchange reaches it there.
void ExchangePage::followDevice()
{
    // The values come from the block that was sent (exchange), not from the one being edited
    // (exchangeToWrite).
    const ExchangeGroup& sent = m_services.device.params.exchange;
    LinkSettings& link = m_services.link;
    // An invalid sent rate falls back to 19200, so the port is never reopened at a rate that does
    // not exist.
    link.baudIndex = speedCodeOr19200(sent.ser_spd_new);
    link.parity = sent.ser_parity_new;
    link.netAddress = sent.Net_num_new;
    ShowExchangePage();
    LinkControl& control = m_services.linkChanges();
    control.ShowLinkRow();
    // The row is refreshed before the port reopens at the new link.
    control.ReopenPort(true);
}

void ExchangePage::Button24Click()
{
    uint16_t exception = 0;
    const ExchangeStatus status = ReadFloatType(m_services.device, exception);
    if (!readSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    const uint16_t fltype = m_services.device.params.fltype;
    // Only float types 0 to 3 have an entry in the byte-order list. Any other value clears the
    // selection rather than pointing at a wrong entry.
    m_ui->ComboBox16->setCurrentIndex(fltype <= 3 ? int(fltype) : kNoSelection);
    m_services.dialogs.result(tr("Чтение порядка байт в плавающем числе успешно осуществлено."));
}

void ExchangePage::Button25Click()
{
    // The values are checked before anything is asked.
    if (!GatherLinkParams() || !newAddressAllowed() || !lineChangeAllowed())
        return;
    if (!m_services.dialogs.confirm(tr(kOverwriteQuestion)))
        return;
    DeviceContext& device = m_services.device;
    m_panel46->showText(tr(kWritingLink));
    uint16_t exception = 0;
    // The INIT flag is read before the write because it decides whether the PC follows the device
    // afterwards.
    ExchangeStatus status = ReadInitModeFlag(device, exception);
    if (!readSucceeded(status, exception))
        return reportFailure(status, exception);
    // A device in INIT mode takes the new values but keeps answering at the
    // INIT link until it leaves that mode, so the PC stays there too.
    const bool initMode = device.params.initModeFlag != 0;
    if (!confirmIdentity())
        return;
    // The panel is shown again because confirmIdentity hid it for the question.
    m_panel46->showText(tr(kWritingLink));
    UnlockedWrites writes(device);
    // The reply delay passed here is the one GatherLinkParams has just taken into the link
    // settings.
    writes.run(writeExchangeParams(m_services.link.replyDelay));
    if (!writes.ok()) {
        // The link is not taken as changed: the lock goes out at the old one.
        writes.lock();
        return reportFailure(writes.status(), writes.exception());
    }
    m_panel46->showText(tr("Идет запись защиты от записи параметров"));
    m_panel46->hideNow();
    if (!initMode)
        followDevice();
    // Sent at the device's new link when the PC has followed it.
    writes.lock();
    m_panel46->hideNow();
    m_services.dialogs.result(tr("Запись параметров обмена модуля успешно осуществлена."));
    // The INIT warning follows the success message.
    if (device.params.initModeFlag == 1)
        m_services.dialogs.tell(tr("Предупреждение."),
                                tr("Прибор находится в INIT режиме. Будьте внимательны при выборе "
                                   "параметров обмена."),
                                DialogIcon::Information);
}

void ExchangePage::Button26Click()
{
    // The mark is set as soon as the read is asked for, whatever its outcome.
    m_services.readMarks.configReadMark = true;
    DeviceContext& device = m_services.device;
    uint16_t exception = 0;
    ExchangeStatus status = ReadVersions(device, exception);
    // A failed version read ends the action before anything else is read.
    if (!readSucceeded(status, exception))
        return m_services.reportExchange(status, exception);
    // Older devices may lack the model word: reported, and the rest goes on.
    status = ReadModel(device, exception);
    if (!readSucceeded(status, exception))
        m_services.reportExchange(status, exception);
    // A failed serial-and-date read ends the action, and the page is not refreshed.
    status = ReadSerialAndDate(device, exception);
    if (!readSucceeded(status, exception))
        return m_services.reportExchange(status, exception);
    ShowExchangePage();
    m_services.dialogs.result(tr("Чтение заводского номера и даты изготовления успешно осуществлено."));
}

void ExchangePage::Button27Click()
{
    // The page counts as no longer unread even when the gathering below fails.
    m_services.readMarks.exchangePageUnread = false;
    if (!GatherExchangePage())
        return;
    if (!m_services.dialogs.confirm(tr(kOverwriteQuestion)) || !confirmIdentity())
        return;
    UnlockedWrites writes(m_services.device);
    writes.run(WriteSerialAndDate);
    // The lock is sent whether or not the write succeeded; only then is the outcome checked.
    writes.lock();
    if (!writes.ok())
        return m_services.reportExchange(writes.status(), writes.exception());
    m_services.dialogs.result(tr("Запись заводского номера и даты изготовления успешно осуществлена."));
}

void ExchangePage::Button28Click()
{
    m_services.readMarks.configReadMark = true;
    DeviceContext& device = m_services.device;
    uint16_t exception = 0;
    ExchangeStatus status = ReadSerialAndDate(device, exception);
    // The versions are read only after the serial number and date were read; a failure of either
    // ends the action.
    if (readSucceeded(status, exception))
        status = ReadVersions(device, exception);
    if (!readSucceeded(status, exception))
        return m_services.reportExchange(status, exception);
    status = ReadModel(device, exception);
    if (!readSucceeded(status, exception))
        m_services.reportExchange(status, exception);
    // The page is refreshed even if the model read failed, since only that read's failure is
    // passed over.
    ShowExchangePage();
    m_services.dialogs.result(tr("Чтение кода модели и версий ПО успешно осуществлено."));
}

void ExchangePage::Button29Click()
{
    m_services.readMarks.exchangePageUnread = false;
    if (!GatherExchangePage())
        return;
    if (!m_services.dialogs.confirm(tr(kOverwriteQuestion)) || !confirmIdentity())
        return;
    DeviceContext& device = m_services.device;
    UnlockedWrites writes(device);
    // The versions failing is reported and the model still goes out; the
    // action then ends locked but without claiming success.
    bool versionsWritten = false;
    // The writes run only while writes reports ok.
    if (writes.ok()) {
        uint16_t exception = 0;
        // WriteVersions is called directly, not through run, so its failure does not set writes'
        // status; the model write and the lock go ahead regardless.
        const ExchangeStatus status = WriteVersions(device, exception);
        versionsWritten = writeSucceeded(status, exception);
        if (!versionsWritten)
            m_services.reportExchange(status, exception);
        writes.run(WriteModel);
    }
    writes.lock();
    if (!writes.ok())
        return m_services.reportExchange(writes.status(), writes.exception());
    if (versionsWritten)
        m_services.dialogs.result(tr("Запись кода модели и версий ПО успешно осуществлена."));
}

void ExchangePage::Button30Click()
{
    uint16_t exception = 0;
    // The device's gap is read straight into the link settings, then shown.
    const ExchangeStatus status = ReadTimeGapDev(m_services.device, m_services.link.timeGapDev, exception);
    if (!readSucceeded(status, exception))
        return m_services.reportExchange(status, exception);
    ShowByteGaps();
    m_services.dialogs.result(tr("Чтение дополнительного временного зазора между байтами успешно осуществлено."));
}

void ExchangePage::Button31Click()
{
    if (!m_services.dialogs.confirm(tr("Временной зазор между байтами будет изменен?")))
        return;
    // The question comes before the gap is parsed, so a bad number is reported only after the user
    // has agreed.
    const Parsed<uint16_t> gap = ByteGapFromText(m_ui->ComboBox20->currentText());
    if (gap.failed)
        return m_services.dialogs.inputError(DeviceGapNotANumberText());
    // The gap is stored before the identity question, so declining that question still leaves the
    // new value in the link settings.
    m_services.link.timeGapDev = gap.value;
    ShowByteGaps();
    if (!confirmIdentity())
        return;
    UnlockedWrites writes(m_services.device);
    // The value is copied out so the lambda captures it by value.
    const uint16_t timeGapDev = m_services.link.timeGapDev;
    writes.run([timeGapDev](DeviceContext& device, uint16_t& exception) {
        return WriteTimeGapDev(device, timeGapDev, exception);
    });
    writes.lock();
    if (!writes.ok())
        return m_services.reportExchange(writes.status(), writes.exception());
    m_services.dialogs.result(tr("Запись дополнительного временного зазора между байтами успешно осуществлена."));
}

void ExchangePage::Button32Click()
{
    m_services.readMarks.exchangePageUnread = false;
    m_services.readMarks.configReadMark = true;
    DeviceContext& device = m_services.device;
    uint16_t exception = 0;
    // The status starts at 0 and keeps the result of the last read attempted. Each read runs only
    // if the one before succeeded, so the first failure is the one reported.
    ExchangeStatus status = 0;
    {
        // The braces end the busy scope before any report or result is shown.
        const BusyScope busy(*m_panel46, tr("Идет обмен с прибором"));
        status = ReadExchangeParams(device, m_services.link.replyDelay, exception);
        if (readSucceeded(status, exception))
            status = ReadSerialAndDate(device, exception);
        if (readSucceeded(status, exception))
            status = ReadVersions(device, exception);
        if (readSucceeded(status, exception))
            status = ReadWatchdog(device, exception);
        if (readSucceeded(status, exception))
            status = ReadModel(device, exception);
    }
    if (!readSucceeded(status, exception))
        return m_services.reportExchange(status, exception);
    ShowExchangePage();
    m_services.dialogs.result(tr("Чтение всех параметров закладки успешно осуществлено."));
}

void ExchangePage::Button33Click()
{
    ReadMarks& marks = m_services.readMarks;
    // The values are checked before anything is asked.
    if (!GatherExchangePage() || !newAddressAllowed() || !lineChangeAllowed())
        return;
    if (!ConfirmUnreadOnce(marks.exchangePageUnread, m_services.dialogs))
        return;
    // The flag is taken before the next line sets it, so ConfirmNeverRead sees the state as it
    // was. The mark stays set even if the user declines.
    const bool configUnread = !marks.configReadMark;
    marks.configReadMark = true;
    if (!ConfirmNeverRead(configUnread, m_services.dialogs, NeverRead::Configuration))
        return;
    if (!m_services.dialogs.confirm(tr(kOverwriteQuestion)))
        return;
    m_panel46->showText(tr(kWritingLink));
    if (!confirmIdentity())
        return;
    UnlockedWrites writes(m_services.device);
    // The identity data goes out first, at the current link. The exchange parameters, which move
    // the device, go out last.
    for (auto write : {WriteSerialAndDate, WriteVersions, WriteModel, WriteWatchdog})
        writes.run(write);
    writes.run(writeExchangeParams(m_services.link.replyDelay));
    if (!writes.ok()) {
        writes.lock();
        return reportFailure(writes.status(), writes.exception());
    }
    m_panel46->hideNow();
    // The lock goes out at the device's new link: sent at the old one it
    // would go unanswered and leave the device writable.
    followDevice();
    writes.lock();
    m_services.dialogs.result(tr("Запись всех параметров закладки успешно осуществлена."));
}

void ExchangePage::CheckBox19Click()
{
    Ui::ExchangePage& ui = *m_ui;
    ExchangeGroup& toWrite = m_services.device.params.exchangeToWrite;
    // The parity code is worked out from both boxes. The boxes are then set back from that code,
    // so a pair the code cannot hold is shown as what was stored.
    toWrite.ser_parity_new = ParityOfBoxes(ui.CheckBox19->isChecked(), ui.CheckBox20->isChecked());
    ui.CheckBox19->setChecked(parityOn(toWrite.ser_parity_new));
    ui.CheckBox20->setChecked(toWrite.ser_parity_new == kParityEven);
    showParitySummary();
}

void ExchangePage::CheckBox20Click()
{
    // Either box leads to the same recomputation from both boxes.
    CheckBox19Click();
}

bool ExchangePage::longSerialView() const
{
    return m_ui->CheckBox34->isChecked();
}

void ExchangePage::CheckBox34Click()
{
    Ui::ExchangePage& ui = *m_ui;
    // When clicked fires, the box already shows its new state.
    const bool nowLong = ui.CheckBox34->isChecked();
    const std::optional<SerialTexts> texts = SwitchSerialView(
        nowLong, {ui.Edit90->text(), ui.Edit91->text(), ui.Edit100->text()});
    if (!texts) {
        // The number stays in the view it was typed into, to be corrected there.
        m_services.dialogs.inputError(SerialNotANumberText());
        const QSignalBlocker blocker(ui.CheckBox34);
        // The box's signals are held while it is set back to the view the texts are still in.
        ui.CheckBox34->setChecked(!nowLong);
        return;
    }
    showSerialFields(texts->high, texts->low, texts->whole, nowLong);
}

// ---- The window's calls -----------------------------------------------------

QPushButton* ExchangePage::focusButton() const
{
    // This is the same button the tab's description names.
    return m_ui->Button32;
}

void ExchangePage::startUp(StartPhase phase)
{
    // The link's reply delay and address are the device's values to write
    // until the settings profile says otherwise.
    if (phase == StartPhase::Built) {
        // This runs once the page is built, before any settings profile is shown over these
        // values.
        TakeLinkSettings();
    } else if (phase == StartPhase::ProfileShown) {
        ShowExchangePage();
        ShowByteGaps();
    }
}

void ExchangePage::shutDown(ShutPhase phase)
{
    // Its messages may appear; the shut-down goes on with what it took. The
    // PC's byte gap chosen on the page is kept, not lost at the close.
    if (phase == ShutPhase::BeforeLinkSaved) {
        // The results are ignored. Each gather stops at its first bad field and keeps what it had
        // already taken.
        GatherExchangePage();
        GatherByteGaps();
    }
}

void ExchangePage::gatherProfile(ProfileValues& profile) const
{
    // The long serial view is not taken at a load: the page starts in the
    // short view and shows what its box says.
    profile.longSerial = longSerialView() ? 1 : 0;
}

void ExchangePage::showProfileValues()
{
    ShowExchangePage();
}

bool ExchangePage::checkProfileFields()
{
    // The byte gaps are checked only when the page's fields have passed.
    return GatherExchangePage() && GatherByteGaps();
}

void ExchangePage::linkShown()
{
    // Every time the link is shown, ShowLinkInUse compares it with the link last taken.
    ShowLinkInUse();
}

} // namespace kve
