// SPDX-License-Identifier: MIT
// The sensor page's zero and span trimming: the manual trim group and the
// adjustment overlay Panel41.

#include "device/operations.h"
#include "device/unlocked_writes.h"
#include "pages/busy_panel.h"
#include "pages/input_gate.h"
#include "pages/numeric_entry.h"
#include "pages/page_services.h"
#include "pages/sensor_page.h"
#include "pages/value_panel.h"
#include "ui_sensor_page.h"
#include "view/calibration_record.h"
#include "view/poll_control.h"
#include "view/sensor_adjustment.h"
#include "view/units.h"
#include "view/write_guard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

namespace kve {

namespace {

// Gives the field's text as a std::string, the form the Parse…Fields functions of this file take;
// nothing is trimmed or checked here.
std::string typed(const QLineEdit* field)
{
    return field->text().toStdString();
}

} // namespace

// Marks an overlay handler as running. The overlay may be left while one
// runs (its waits let the page change); the write protection is then put
// back only when the handler has returned, so the lock never lands between
// a handler's own unlock and its writes.
class SensorPage::PanelOperation
{
public:
    // A count rather than a flag. A handler that starts while another is still waiting raises it
    // to 2, and the deferred lock then waits until both have returned.
    explicit PanelOperation(SensorPage& page) : m_page(page) { ++m_page.m_panelRunning; }
    ~PanelOperation()
    {
        // Only the last handler to return acts, and only when AbandonAdjustment deferred the lock.
        // For example, with two handlers running, the first to end takes the count from 2 to 1 and
        // returns. The second takes it to 0, finds m_lockPending set, clears it and sends the
        // lock.
        if (--m_page.m_panelRunning > 0 || !m_page.m_lockPending)
            return;
        m_page.m_lockPending = false;
        m_page.restoreWriteProtection();
        // AbandonAdjustment disabled Button13 while the lock waited. It is enabled again only now,
        // so the overlay cannot be reopened while the device is still unlocked from the earlier
        // run.
        m_page.m_ui->Button13->setEnabled(true);
    }
    // A copy would not raise the count but would lower it again when destroyed, so copying and
    // assignment are refused.
    PanelOperation(const PanelOperation&) = delete;
    PanelOperation& operator=(const PanelOperation&) = delete;

private:
    SensorPage& m_page;
};

// The adjustment's status text goes to the overlay's status line, Panel43.
void SensorPage::OverlayHost::showStatus(const QString& text)
{
    m_page.showStatus(text);
}

// The fields now hold the device's values, not the user's, so all four are marked clean after
// refilling.
void SensorPage::OverlayHost::showFields()
{
    m_page.ShowAdjustFields();
    Ui::SensorPage& ui = *m_page.m_ui;
    for (QLineEdit* field : {ui.Edit96, ui.Edit97, ui.Edit98, ui.Edit99})
        MarkClean(field);
}

void SensorPage::OverlayHost::showValue(float value, uint16_t errorWord, uint16_t statp)
{
    m_page.ShowAdjustValue(value, errorWord, statp);
}

// Lets pending events run and repaints the page, so each reading the adjustment takes is painted
// before the next one starts.
void SensorPage::OverlayHost::readingTaken()
{
    m_page.m_services.device.waiter.ProcessEvents();
    m_page.repaint();
}

// Answers with m_adjustOpen. AbandonAdjustment and Button54Click set it to false when the overlay
// is left.
bool SensorPage::OverlayHost::wanted() const
{
    return m_page.m_adjustOpen;
}

void SensorPage::OverlayHost::readSettings()
{
    m_page.readSettings();
}

// The host is created first because the adjustment is handed a reference to it. Both are owned by
// the page. Exchange failures inside the adjustment are reported through the page services, as the
// page's own are.
void SensorPage::makeAdjustment()
{
    m_overlayHost = std::make_unique<OverlayHost>(*this);
    m_adjustment = std::make_unique<SensorAdjustment>(
        m_services.device, m_services.dialogs,
        [this](ExchangeStatus status, uint16_t exception) { m_services.reportExchange(status, exception); },
        *m_overlayHost);
}

// --- Manual trim ---

void SensorPage::ShowTrim()
{
    const DeviceParams& params = m_services.device.params;
    // The user shift and range are shown in the unit held in params.unit.
    const TrimView view = ViewTrim(params);
    Ui::SensorPage& ui = *m_ui;
    ui.Edit12->setText(view.shift);
    ui.Edit13->setText(view.diap);
    ui.Edit15->setText(view.diapUsr);
    ui.Edit14->setText(view.shiftScale);
    ui.Edit16->setText(view.shiftUsr);
    showUnitText(UnitLabel(params.unit));
    // A unit code beyond the list leaves the combo with no selection (-1) rather than showing a
    // wrong unit. The label above still shows UnitLabel's text.
    ui.ComboBox7->setCurrentIndex(params.unit < kUnitCodes ? int(params.unit) : -1);
    // Only the fields the user edits are marked clean. Edit12 to Edit14 are computed by the device
    // and carry no marks here.
    for (QWidget* field :
         {static_cast<QWidget*>(ui.Edit15), static_cast<QWidget*>(ui.Edit16), static_cast<QWidget*>(ui.ComboBox7)})
        MarkClean(field);
}

// Parses the unit index, user shift and user range against the current params. If the input is
// refused, only the error is shown and params stays untouched. The three values are stored
// together only when all of them parse.
bool SensorPage::GatherTrim()
{
    DeviceParams& params = m_services.device.params;
    const Gathered<TrimInput> gathered = ParseTrimFields(
        {m_ui->ComboBox7->currentIndex(), typed(m_ui->Edit16), typed(m_ui->Edit15)}, params);
    if (!gathered.ok()) {
        m_services.dialogs.inputError(gathered.error);
        return false;
    }
    params.unit = gathered.value.unit;
    params.SHIFT_USR = gathered.value.SHIFT_USR;
    params.DIAP_USR = gathered.value.DIAP_USR;
    return true;
}

void SensorPage::Button14Click()
{
    // Stopped before the three reads start.
    m_poll.StopCyclicPoll();
    // Cleared here, so the ConfirmUnreadOnce check in the write handlers later finds the flag
    // already false.
    m_services.readMarks.settingsUnread = false;
    DeviceContext& device = m_services.device;
    uint16_t exception = 0;
    ExchangeStatus status = ReadUnit(device, exception);
    // Each read runs only if the one before ended clean. The first failure is the one reported,
    // and the fields keep what they showed before.
    if (exchangeClean(status, exception))
        status = ReadShiftGroup(device, exception);
    if (exchangeClean(status, exception))
        status = ReadRangeGroup(device, exception);
    if (!exchangeClean(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    ShowTrim();
    m_services.dialogs.result(tr("Прочитаны смещения и подстройки диапазона."));
}

void SensorPage::Button15Click()
{
    // The fields are turned white before any check. A refusal further on therefore leaves them
    // looking like written values.
    MarkClean(m_ui->Edit15);
    MarkClean(m_ui->Edit16);
    Dialogs& dialogs = m_services.dialogs;
    // The values are checked before anything is asked. The user zero's limit
    // is a share of the sensor range: a range from a profile, or from another
    // transmitter, would pass a zero this one refuses.
    if (!rangeReadFromThisDevice() && !readRangeForTrim())
        return;
    // GatherTrim stores into params only on success, so a refused input changes nothing on the
    // device side.
    if (!GatherTrim())
        return;
    // TrimWriteRefusal judges from params, which GatherTrim has just filled.
    if (!refuseUnwritable(TrimGroup::ShiftAndRange))
        return;
    if (!ConfirmUnreadOnce(m_services.readMarks.settingsUnread, dialogs))
        return;
    if (!dialogs.confirm(tr("Данные смещения и подстройки будут переписаны.")))
        return;
    if (!m_services.confirmDeviceIdentity())
        return;
    // lock() is called before ok() is checked, so write protection is sent back whether the write
    // succeeded or failed.
    UnlockedWrites writes(m_services.device);
    // The overlay, whose Panel44 the write would otherwise use, is closed
    // here: the page's own busy panel shows the write.
    writes.run([this](DeviceContext& device, uint16_t& exception) {
        return WriteShiftAndRange(device, *m_panel51, exception);
    });
    writes.lock();
    if (!writes.ok()) {
        m_services.reportExchange(writes.status(), writes.exception());
        return;
    }
    dialogs.result(tr("Запись параметров датчика успешно осуществлена."));
}

// Reads the sensor range just before a trim write. A failed read is reported together with what
// the range was needed for, and the write is abandoned. A successful read is noted, so the next
// Button15Click on the same link skips this read.
bool SensorPage::readRangeForTrim()
{
    uint16_t exception = 0;
    const ExchangeStatus status = ReadSensorRange(m_services.device, exception);
    if (!readSucceeded(status, exception)) {
        m_services.reportReadBeforeWrite(status, exception,
                                         tr("диапазон датчика, которым ограничено пользовательское смещение"));
        return false;
    }
    noteRangeRead();
    return true;
}

void SensorPage::noteRangeRead()
{
    const DeviceParams& params = m_services.device.params;
    // A snapshot of where the range came from (port and address) and what it was (min and max).
    // rangeReadFromThisDevice compares against it.
    m_rangeRead = RangeRead{m_services.link.portNumber, m_services.link.netAddress, params.diap_min, params.diap_max};
}

// A profile loaded since puts its own range in the mirror: the values must
// still be the ones read, over the same port from the same address.
bool SensorPage::rangeReadFromThisDevice() const
{
    const DeviceParams& params = m_services.device.params;
    // All four must match, and an empty m_rangeRead fails at once. For example, a range read at
    // address 5 stops counting once the link moves to address 6, and Button15Click then reads it
    // again.
    return m_rangeRead && m_rangeRead->port == m_services.link.portNumber
           && m_rangeRead->address == m_services.link.netAddress && m_rangeRead->min == params.diap_min
           && m_rangeRead->max == params.diap_max;
}

bool SensorPage::refuseUnwritable(TrimGroup group)
{
    // An empty refusal text means the group may be written.
    const QString refusal = TrimWriteRefusal(m_services.device.params, group);
    if (refusal.isEmpty())
        return true;
    m_services.dialogs.error(refusal);
    return false;
}

// --- Adjustment overlay ---

void SensorPage::setPageControlsEnabled(bool enabled)
{
    // The controls behind the overlay. They stay disabled while it is open and are enabled again
    // by AbandonAdjustment or Button54Click.
    Ui::SensorPage& ui = *m_ui;
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui.Edit1,      ui.Edit2,      ui.Edit3,     ui.Edit4,     ui.Edit5,     ui.Edit6,     ui.Edit7,
             ui.Edit8,      ui.Edit9,      ui.Edit10,    ui.Edit11,    ui.Edit12,    ui.Edit13,    ui.Edit14,
             ui.Edit15,     ui.Edit16,     ui.BitBtn1,   ui.Button9,   ui.Button10,  ui.Button11,  ui.Button12,
             ui.Button13,   ui.Button14,   ui.Button15,  ui.ComboBox4, ui.ComboBox5, ui.ComboBox6, ui.ComboBox7,
             ui.ComboBox8,  ui.ComboBox9,  ui.CheckBox6, ui.CheckBox7, ui.CheckBox8, ui.CheckBox9, ui.CheckBox11,
             ui.CheckBox12, ui.CheckBox13, ui.CheckBox14})
        control->setEnabled(enabled);
}

void SensorPage::setPanelButtonsEnabled(bool enabled)
{
    Ui::SensorPage& ui = *m_ui;
    // The overlay's six buttons, disabled during each exchange so that no second handler starts
    // one of its own.
    for (QPushButton* button : {ui.Button49, ui.Button50, ui.Button51, ui.Button52, ui.Button53, ui.Button54})
        button->setEnabled(enabled);
}

void SensorPage::showPanelBusy(const QString& text)
{
    m_ui->Panel44->setText(text);
    m_ui->Panel44->show();
    m_ui->Panel44->raise();
    // Events are processed and the page repainted, so the busy text is on screen before the
    // blocking exchange that follows.
    processEventsDuringExchange();
    repaint();
}

void SensorPage::hidePanelBusy()
{
    m_ui->Panel44->hide();
}

void SensorPage::showStatus(const QString& text)
{
    m_ui->Panel43->setText(text);
}

void SensorPage::ShowAdjustFields()
{
    // The targets come from m_adjust, which GatherAdjustFields and the profile fill. The other
    // values come from params.
    const AdjustFieldsView view = ViewAdjustFields(m_services.device.params, m_adjust);
    Ui::SensorPage& ui = *m_ui;
    ui.Edit96->setText(view.shiftUsr);
    ui.Edit97->setText(view.zeroTarget);
    ui.Edit98->setText(view.diapUsr);
    ui.Edit99->setText(view.spanTarget);
    ui.editAdjustDiap->setText(view.diap);
    // The range field is read-only and shows the device's DIAP. It is marked clean here, and only
    // CalculateSpan marks it as computed.
    MarkClean(ui.editAdjustDiap);
    ui.Label209->setText(view.unitLabel);
    ui.Label221->setText(view.unitLabel);
    ui.Label222->setText(view.unitLabel);
    ui.LabelSpanTargetUnit->setText(view.unitLabel);
}

void SensorPage::ShowAdjustValue(float value, uint16_t errorWord, uint16_t statp)
{
    const AdjustValueView view = ViewAdjustValue(value, errorWord, statp);
    Ui::SensorPage& ui = *m_ui;
    ui.Label209->setText(view.unit);
    ui.Label221->setText(view.unit);
    ui.Label222->setText(view.unit);
    ui.LabelSpanTargetUnit->setText(view.unit);
    ui.Panel42->setText(view.value);
    // Yellow when the view reports an error for the reading, white otherwise.
    ui.Panel42->setColour(view.error ? colours::kYellow : colours::kWhite);
}

namespace {

void markClean(std::initializer_list<QLineEdit*> fields)
{
    for (QLineEdit* field : fields)
        MarkClean(field);
}

} // namespace

// The parse takes Edit96 (user shift), Edit98 (user range), Edit97 (zero target) and Edit99 (span
// target) in that order. Either button therefore refuses on a bad value in any of the four.
// Nothing is stored unless all four pass.
bool SensorPage::GatherAdjustFields()
{
    Ui::SensorPage& ui = *m_ui;
    DeviceParams& params = m_services.device.params;
    const Gathered<AdjustInput> gathered = ParseAdjustFields(
        {typed(ui.Edit96), typed(ui.Edit98), typed(ui.Edit97), typed(ui.Edit99)}, params);
    if (!gathered.ok()) {
        m_services.dialogs.inputError(gathered.error);
        return false;
    }
    params.SHIFT_USR = gathered.value.SHIFT_USR;
    params.DIAP_USR = gathered.value.DIAP_USR;
    m_adjust.zeroTarget = gathered.value.zeroTarget;
    m_adjust.spanTarget = gathered.value.spanTarget;
    return true;
}

void SensorPage::Button13Click()
{
    Ui::SensorPage& ui = *m_ui;
    markClean({ui.Edit96, ui.Edit97, ui.Edit98, ui.Edit99});
    if (!m_services.dialogs.confirm(tr("Данные нуля и диапазона канала возможно будут переписаны.")))
        return;
    // Held to the end of the handler, so a lock deferred by leaving the page during the waits
    // below is sent only after unlockAndRead has finished.
    const PanelOperation running(*this);
    showStatus(QString());
    showPanelBusy(tr("Чтение измеренного значения, смещения и подстройки диапазона"));
    DisablePanelButtons();
    DisablePageControls();
    placeAdjustPanel();
    ui.Panel41->show();
    // Set before the exchanges start, so an AbandonAdjustment during their waits knows the overlay
    // was shown and that the device may need locking.
    m_panelShown = true;

    DeviceContext& device = m_services.device;
    // On a failed identity check or read, the overlay stays up with its buttons enabled.
    // m_adjustOpen remains false, so Button50 to Button53 return at once. Only the re-read and
    // Button54, which closes the overlay and enables the page, act.
    if (!m_services.confirmDeviceIdentity()) {
        EnablePanelButtons();
        hidePanelBusy();
        return;
    }
    if (!m_adjustment->unlockAndRead()) {
        EnablePanelButtons();
        hidePanelBusy();
        return;
    }
    const MeasurementRecord& record = device.params.measurement;
    ShowAdjustFields();
    ShowAdjustValue(record.PIZMF.value, record.IZMERR, record.STATP);
    EnablePanelButtons();
    markClean({ui.Edit96, ui.Edit97, ui.Edit98, ui.Edit99});
    // Left while it opened: it stays closed.
    m_adjustOpen = m_panelShown;
    hidePanelBusy();
}

void SensorPage::Button49Click()
{
    // Unlike the other overlay buttons, this one does not check m_adjustOpen. It reads even in an
    // overlay whose opening failed.
    const PanelOperation running(*this);
    Ui::SensorPage& ui = *m_ui;
    markClean({ui.Edit96, ui.Edit97, ui.Edit98, ui.Edit99});
    DisablePanelButtons();
    DeviceContext& device = m_services.device;
    uint16_t exception = 0;
    // Shift, range, then the live measurement. Each runs only if the one before succeeded, and the
    // buttons come back either way.
    ExchangeStatus status = ReadShiftGroup(device, exception);
    if (readSucceeded(status, exception))
        status = ReadRangeGroup(device, exception);
    if (readSucceeded(status, exception))
        status = ReadMeasurement(device, MeasurementBlock::Live, exception);
    if (!readSucceeded(status, exception)) {
        showStatus(tr("Не прочитаны: измеренное значение, смещение и подстройка диапазона"));
        m_services.reportExchange(status, exception);
        EnablePanelButtons();
        return;
    }
    const MeasurementRecord& record = device.params.measurement;
    ShowAdjustFields();
    ShowAdjustValue(record.PIZMF.value, record.IZMERR, record.STATP);
    markClean({ui.Edit96, ui.Edit97, ui.Edit98, ui.Edit99});
    EnablePanelButtons();
    showStatus(tr("Прочитаны: измеренное значение, смещение и подстройка диапазона"));
}

void SensorPage::Button50Click()
{
    // Ignored unless the overlay opened completely.
    if (!m_adjustOpen)
        return;
    const PanelOperation running(*this);
    markClean({m_ui->Edit96, m_ui->Edit97});
    // All four fields are parsed, so a bad span value also stops the zero calculation.
    if (!GatherAdjustFields())
        return;
    DisablePanelButtons();
    CalculateZero();
    EnablePanelButtons();
}

void SensorPage::Button52Click()
{
    if (!m_adjustOpen)
        return;
    const PanelOperation running(*this);
    markClean({m_ui->Edit98, m_ui->Edit99});
    if (!GatherAdjustFields())
        return;
    DisablePanelButtons();
    CalculateSpan();
    EnablePanelButtons();
}

void SensorPage::CalculateZero()
{
    // Only a Ready result marks the field as computed, meaning it holds a value not yet written to
    // the device.
    if (m_adjustment->calculate(Adjustment::Zero, m_adjust) == SensorAdjustment::Calculated::Ready)
        MarkComputed(m_ui->Edit96);
}

void SensorPage::CalculateSpan()
{
    if (m_adjustment->calculate(Adjustment::Span, m_adjust) != SensorAdjustment::Calculated::Ready)
        return;
    // Both go to the device: the new DIAP, and the user factor it took in.
    MarkComputed(m_ui->Edit98);
    MarkComputed(m_ui->editAdjustDiap);
}

void SensorPage::Button51Click()
{
    if (!m_adjustOpen)
        return;
    const PanelOperation running(*this);
    markClean({m_ui->Edit96, m_ui->Edit97});
    writeAdjustment(true);
}

void SensorPage::Button53Click()
{
    if (!m_adjustOpen)
        return;
    const PanelOperation running(*this);
    markClean({m_ui->Edit98, m_ui->Edit99, m_ui->editAdjustDiap});
    writeAdjustment(false);
}

// Shared by the zero (true) and span (false) writes. The overlay buttons stay disabled throughout.
// Only the Failed end is reported, and any other end that is not Written returns without a
// message.
void SensorPage::writeAdjustment(bool zero)
{
    DisablePanelButtons();
    if (!GatherAdjustFields()) {
        EnablePanelButtons();
        return;
    }
    const SensorAdjustment::Written written = m_adjustment->write(zero ? Adjustment::Zero : Adjustment::Span);
    if (written.end != SensorAdjustment::WriteEnd::Written) {
        EnablePanelButtons();
        if (written.end == SensorAdjustment::WriteEnd::Failed)
            m_services.reportExchange(written.status, written.exception);
        return;
    }
    // The record and the re-read follow only a completed write.
    recordAdjustment(zero);
    refreshAdjustValue();
    EnablePanelButtons();
}

// After a write the panel shows what the device now measures, so the effect
// of the zero or span is seen at once. A reading that fails takes nothing
// back from the write: the panel keeps its last value and says so.
void SensorPage::refreshAdjustValue()
{
    // If the overlay was left meanwhile, nothing is read.
    if (!m_adjustOpen)
        return;
    if (!m_adjustment->readValue())
        showStatus(m_ui->Panel43->text() + tr("; измеренное значение не обновлено"));
}

// The device has taken the result: the success box, and the line of the
// calibration record. A record that cannot be written is said after the
// success, and takes nothing back.
void SensorPage::recordAdjustment(bool zero)
{
    const DeviceParams& params = m_services.device.params;
    CalibrationRecord record;
    record.at = QDateTime::currentDateTime();
    record.portNumber = m_services.link.portNumber;
    record.address = m_services.link.netAddress;
    if (params.serialNumberRead)
        record.serialNumber = uint32_t(params.exchange.fack_num_new_hi) << 16 | params.exchange.fack_num_new_lo;
    record.adjustment = zero ? Adjustment::Zero : Adjustment::Span;
    // The average taken before the write, the target and the resulting params are stored side by
    // side.
    record.target = zero ? m_adjust.zeroTarget : m_adjust.spanTarget;
    record.averageBefore = m_adjustment->average(zero ? Adjustment::Zero : Adjustment::Span);
    record.shiftUsr = params.SHIFT_USR;
    record.diap = params.DIAP;
    record.diapUsr = params.DIAP_USR;
    record.unit = UnitLabel(params.unit);
    const QString file = QString::fromLatin1(kCalibrationRecordFile);
    // The file name is resolved against the process's current directory, not the executable's.
    const bool recorded = AppendCalibrationRecord(QDir::current().filePath(file), record);

    m_services.dialogs.result(zero ? tr("Запись смещения датчика успешно осуществлена.")
                                   : tr("Запись подстройки диапазона датчика успешно осуществлена."));
    if (!recorded)
        m_services.dialogs.tell(tr("Ошибка"),
                                tr("Запись о подстройке не удалось добавить в файл %1. "
                                   "Подстройка в прибор записана.")
                                    .arg(file),
                                DialogIcon::Warning);
}

void SensorPage::restoreWriteProtection()
{
    m_adjustment->lock();
}

// Called when the page is left or the window closes. If the overlay was never shown, nothing was
// unlocked and only the controls are restored.
void SensorPage::AbandonAdjustment()
{
    const bool wasShown = m_panelShown;
    m_adjustOpen = false;
    m_panelShown = false;
    m_ui->Panel41->hide();
    EnablePageControls();
    if (!wasShown)
        return;
    // While a handler is still inside its exchange, locking now would land between its unlock and
    // its writes. The lock is left to PanelOperation's destructor, and the overlay cannot be
    // reopened until then.
    if (m_panelRunning > 0) {
        // Not reopened before the running handler has locked the device.
        m_lockPending = true;
        m_ui->Button13->setEnabled(false);
        return;
    }
    restoreWriteProtection();
}

void SensorPage::Button54Click()
{
    // The state is cleared before the exchanges, so any handler that waits inside them sees the
    // overlay closed.
    m_adjustOpen = false;
    m_panelShown = false;
    m_ui->Panel41->hide();
    EnablePageControls();
    // The lock is sent only when unlockSent reports that an unlock went out, with Panel51 showing
    // the write meanwhile.
    if (m_adjustment->unlockSent()) {
        m_panel51->showText(tr("Идет запись защиты от записи параметров"));
        restoreWriteProtection();
        m_panel51->hideNow();
    }
    // The read that closes the overlay is the end of the adjustment, not a
    // command of its own: the status line tells of it, without a box to close.
    if (readSettings())
        showAfterSettingsRead(SettingsReadReport::StatusLine);
}

} // namespace kve
