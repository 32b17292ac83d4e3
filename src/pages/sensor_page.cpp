// SPDX-License-Identifier: MIT
#include "pages/sensor_page.h"

#include "device/operations.h"
#include "device/register_text.h"
#include "device/unlocked_writes.h"
#include "pages/busy_panel.h"
#include "pages/choice_list.h"
#include "pages/numeric_entry.h"
#include "pages/page_services.h"
#include "pages/value_panel.h"
#include "ui_sensor_page.h"
#include "view/choice_lists.h"
#include "view/poll_control.h"
#include "view/profile.h"
#include "view/sensor_view.h"
#include "view/units.h"
#include "view/write_guard.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QValidator>

namespace kve {
namespace {

// Gives the field's text as a std::string for the Parse…Fields functions.
std::string typed(const QLineEdit* field)
{
    return field->text().toStdString();
}

// The user text field keeps what the device can keep: 16 characters of the
// code page, whether typed or pasted; the rest is cut off where the user sees it.
class UserTextValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    // Never rejects input. Text longer than FitUserText keeps is cut to its fitted form. The
    // cursor is clamped to the new end: a cursor at 20 in a text cut to 16 characters moves to 16.
    State validate(QString& input, int& position) const override
    {
        const QString fitted = FitUserText(input);
        if (fitted != input) {
            input = fitted;
            position = std::min(position, int(fitted.size()));
        }
        return Acceptable;
    }
};

// A caption painted onto the picture just above a control, its left edge
// aligned with left and its baseline above the control's top.
void paintCaptionAbove(QPainter& painter, int left, const QWidget* control, const QString& text)
{
    // A 400-wide, 30-high box ending just above the control. For a control whose top is 100, the
    // box runs from y 66 to 95, and the text sits on its bottom edge.
    const int top = control->geometry().top();
    painter.drawText(QRect(left, top - 34, 400, 30), Qt::AlignLeft | Qt::AlignBottom, text);
}

} // namespace

SensorPage::SensorPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::SensorPage>()), m_services(services), m_poll(poll)
{
    // setupUi must come first, because every step below uses the widgets it creates.
    m_ui->setupUi(this);
    Ui::SensorPage& ui = *m_ui;
    // With an empty view, the three design combos start empty until fillDesignLists gives them
    // their choices.
    FillLists({});
    bindKeyFilter({ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6, ui.Edit9, ui.Edit10, ui.Edit11,
                   ui.Edit12, ui.Edit13, ui.Edit14, ui.Edit15, ui.Edit16, ui.Edit96, ui.Edit97, ui.Edit98, ui.Edit99},
                  KeyFilter::Decimal);
    markOnChange({ui.Edit1,     ui.Edit2,     ui.Edit3,      ui.Edit4,     ui.Edit5,     ui.Edit6,     ui.Edit7,
                  ui.Edit8,     ui.Edit9,     ui.Edit10,     ui.Edit11,    ui.Edit15,    ui.Edit16,    ui.Edit96,
                  ui.Edit97,    ui.Edit98,    ui.Edit99,     ui.ComboBox7, ui.ComboBox8, ui.ComboBox9, ui.CheckBox6,
                  ui.CheckBox7, ui.CheckBox9, ui.CheckBox13, ui.CheckBox14});
    // The maximum length caps the number of characters. The validator further fits the text to
    // what FitUserText keeps, pasted text included.
    ui.Edit8->setMaxLength(kUserTextLength);
    ui.Edit8->setValidator(new UserTextValidator(ui.Edit8));
    // The page's own busy panel, used by the settings read and write and by the trim write.
    m_panel51 = new BusyPanel(QStringLiteral("Panel51"), this);
    m_panel51->setColour(colours::kBusyBlue);
    makeAdjustment();

    // The fields the device computes are shown greyed: they are never typed into.
    for (QWidget* field : {static_cast<QWidget*>(m_ui->Edit7), static_cast<QWidget*>(m_ui->Edit12),
                           static_cast<QWidget*>(m_ui->Edit13), static_cast<QWidget*>(m_ui->Edit14)}) {
        // Base is given the window colour, so these fields look like background and not like entry
        // fields.
        QPalette p = field->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        field->setPalette(p);
    }

    m_ui->Panel42->setColour(colours::kWhite);
    QPalette busy = m_ui->Panel44->palette();
    busy.setColor(QPalette::Window, colours::kBusyBlue);
    // Black on the light blue whatever the style: a dark one would make its
    // own text colour as light as the panel.
    busy.setColor(QPalette::WindowText, colours::inkOn(colours::kBusyBlue));
    m_ui->Panel44->setPalette(busy);
    // The overlay's picture is painted in the colours of the fields (base and
    // text), so its labels take the text colour that reads on it.
    QPalette overlay = m_ui->Panel41->palette();
    overlay.setColor(QPalette::WindowText, overlay.color(QPalette::Text));
    m_ui->Panel41->setPalette(overlay);
    // The unit labels paint no background of their own: the gradient shows
    // through them, where one flat colour would stand out as a pale box.
    for (QLabel* label : {m_ui->Label209, m_ui->Label221, m_ui->Label222, m_ui->LabelSpanTargetUnit})
        label->setAutoFillBackground(false);
    m_ui->editAdjustDiap->setReadOnly(true);

    // Image1 is lowered beneath its siblings, so the picture painted into it lies under the
    // overlay's fields and labels.
    m_ui->Image1->lower();
    // Painted after the palettes above are set, since the picture takes its colours from the
    // page's palette.
    paintAdjustPicture();
    placeAdjustPanel();
    connectHandlers();
}

void SensorPage::connectHandlers()
{
    Ui::SensorPage& ui = *m_ui;
    // Each button with its handler, connected in one loop below.
    const std::pair<QPushButton*, void (SensorPage::*)()> buttons[] = {
        {ui.Button9, &SensorPage::Button9Click},   {ui.Button10, &SensorPage::Button10Click},
        {ui.Button11, &SensorPage::Button11Click}, {ui.Button12, &SensorPage::Button12Click},
        {ui.BitBtn1, &SensorPage::BitBtn1Click},   {ui.Button13, &SensorPage::Button13Click},
        {ui.Button14, &SensorPage::Button14Click}, {ui.Button15, &SensorPage::Button15Click},
        {ui.Button49, &SensorPage::Button49Click}, {ui.Button50, &SensorPage::Button50Click},
        {ui.Button51, &SensorPage::Button51Click}, {ui.Button52, &SensorPage::Button52Click},
        {ui.Button53, &SensorPage::Button53Click}, {ui.Button54, &SensorPage::Button54Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, handler);
    // The user's choice only: the program selecting the unit is no change.
    connect(ui.ComboBox7, &QComboBox::activated, this, &SensorPage::ComboBox7Change);
}

SensorPage::~SensorPage() = default;

// The unit, damping and digit lists are fixed. The design lists come from the view, and an empty
// view leaves them empty.
void SensorPage::FillLists(const DesignListsView& design)
{
    Ui::SensorPage& ui = *m_ui;
    fillChoiceList(*ui.ComboBox7, UnitChoices());
    fillChoiceList(*ui.ComboBox8, DampingChoices());
    fillChoiceList(*ui.ComboBox4, design.designTypes);
    fillChoiceList(*ui.ComboBox5, design.pressures);
    fillChoiceList(*ui.ComboBox6, design.units);
    fillChoiceList(*ui.ComboBox9, DisplayDigitChoices());
    // The range fields show nothing until the settings are shown.
    for (QLineEdit* field : {ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5})
        field->clear();
}

// Painted to Panel41's current size. A gradient runs from the base colour to a 10% wash of the
// highlight colour, with a border at 40%. The title is taken from Label201, and captions are
// placed by the positions of Panel42 and Label205. Because every colour comes from the palette,
// changeEvent paints it again on a palette change.
void SensorPage::paintAdjustPicture()
{
    const QSize size = m_ui->Panel41->size();
    QPixmap picture(size);
    QPainter painter(&picture);
    // A light wash of the selection colour over the fields' background, in
    // the desktop's own colours, light or dark.
    const QPalette scheme = palette();
    const QColor base = scheme.color(QPalette::Base);
    const QColor wash = colours::mix(base, scheme.color(QPalette::Highlight), 0.1);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0.0, base);
    gradient.setColorAt(1.0, wash);
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(colours::mix(base, scheme.color(QPalette::Highlight), 0.4), 1));
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));

    // The pen is half text and half highlight, made readable against the wash, the gradient's
    // darker end.
    painter.setPen(
        colours::readableOn(colours::mix(scheme.color(QPalette::Text), scheme.color(QPalette::Highlight), 0.5), wash));
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 1.5);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 18, size.width(), 40), Qt::AlignCenter, m_ui->Label201->text());

    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 1.25);
    caption.setBold(true);
    painter.setFont(caption);
    paintCaptionAbove(painter, m_ui->Panel42->x(), m_ui->Panel42, m_ui->Label202->text());
    // The two sections' captions stand on one line.
    paintCaptionAbove(painter, m_ui->Edit96->x(), m_ui->Label205, m_ui->Label203->text());
    paintCaptionAbove(painter, m_ui->Label205->x(), m_ui->Label205, tr("Диапазон"));
    painter.end();

    m_ui->Image1->setPixmap(picture);
}

void SensorPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change of desktop colours is reapplied to the overlay's text and to the picture. Without
    // this, both would keep the old scheme.
    if (event->type() == QEvent::PaletteChange) {
        QPalette overlay = m_ui->Panel41->palette();
        overlay.setColor(QPalette::WindowText, palette().color(QPalette::Text));
        m_ui->Panel41->setPalette(overlay);
        paintAdjustPicture();
    }
}

QSize SensorPage::minimumSizeHint() const
{
    // Never smaller than the overlay, so a page laid out at its minimum still fits Panel41.
    return QWidget::minimumSizeHint().expandedTo(m_ui->Panel41->size());
}

void SensorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAdjustPanel();
}

// The overlay keeps its size and stays centred over the page.
void SensorPage::placeAdjustPanel()
{
    QWidget* overlay = m_ui->Panel41;
    // For example, on a page 800 wide an overlay 600 wide is placed at x 100. On a page 500 wide,
    // qMax holds it at 0 and it runs past the right edge.
    const int x = qMax(0, (width() - overlay->width()) / 2);
    const int y = qMax(0, (height() - overlay->height()) / 2);
    overlay->move(x, y);
    overlay->raise();
}

void SensorPage::StartUp()
{
    m_adjustOpen = false;
    m_panelShown = false;
    // The overlay always starts closed, whatever the layout left visible.
    m_ui->Panel41->hide();
    ShowSensorSettings();
    ShowDesignType();
    // The profile's user text too, as a menu load shows it: an empty field
    // would otherwise be written over the device's text as blanks.
    ShowUserText();
}

void SensorPage::ShutDown()
{
    // Closing the window closes the overlay as leaving the page does.
    if (m_panelShown)
        AbandonAdjustment();
    GatherSensorSettingsForProfile();
    GatherDesignType();
}

void SensorPage::showUnitText(const QString& text)
{
    m_ui->Label62->setText(text);
    m_ui->Label67->setText(text);
    m_ui->Label209->setText(text);
    m_ui->Label221->setText(text);
    m_ui->Label222->setText(text);
    m_ui->LabelSpanTargetUnit->setText(text); // the span's target is typed in the same unit
}

void SensorPage::ShowSensorSettings()
{
    const SensorSettingsView view = ViewSensorSettings(m_services.device.params);
    Ui::SensorPage& ui = *m_ui;
    ui.Edit1->setText(view.sensorMin);
    ui.Edit2->setText(view.sensorMax);
    ui.Edit12->setText(view.trim.shift);
    ui.Edit13->setText(view.trim.diap);
    ui.Edit15->setText(view.trim.diapUsr);
    ui.Edit14->setText(view.trim.shiftScale);
    ui.Edit16->setText(view.trim.shiftUsr);
    ui.Edit3->setText(view.rangeMin);
    ui.Edit4->setText(view.rangeMax);
    ui.Edit10->setText(view.nulCutoff);
    ui.Edit11->setText(view.maxCutoff);
    ui.Edit9->setText(view.linCutoff);
    ui.Edit5->setText(view.minOverload);
    ui.Edit6->setText(view.maxOverload);
    // The unit labels take the combo's text, so they match the selection. An index of -1 gives
    // them an empty text.
    ui.ComboBox7->setCurrentIndex(view.unitIndex);
    showUnitText(ui.ComboBox7->currentText());
    const SensorFlags& flags = view.flags;
    ui.CheckBox9->setChecked(flags.reedZero);
    ui.CheckBox6->setChecked(flags.lowerOverload);
    ui.CheckBox7->setChecked(flags.upperOverload);
    ui.CheckBox13->setChecked(flags.zeroCutoff);
    ui.CheckBox14->setChecked(flags.edgeCutoff);
    ui.CheckBox8->setChecked(flags.factoryButton);
    ui.CheckBox11->setChecked(flags.root);
    ui.CheckBox12->setChecked(flags.linearZone);
    ui.ComboBox8->setCurrentIndex(view.dampingIndex);
    ui.ComboBox4->setCurrentIndex(m_design.model);
    ui.ComboBox5->setCurrentIndex(m_design.upperLimit);
    ui.ComboBox6->setCurrentIndex(m_design.unit);
    ui.ComboBox9->setCurrentIndex(view.digitsIndex);
    // Every field shown here now holds device or profile values, so their change marks are
    // cleared.
    markSettingsClean();
}

// Every field the settings read, write or a profile fill turns white.
void SensorPage::markSettingsClean()
{
    Ui::SensorPage& ui = *m_ui;
    for (QWidget* field : std::initializer_list<QWidget*>{
             ui.ComboBox4, ui.ComboBox5, ui.ComboBox6,  ui.ComboBox7,  ui.ComboBox8,  ui.ComboBox9, ui.Edit1,
             ui.Edit2,     ui.Edit3,     ui.Edit4,      ui.Edit5,      ui.Edit6,      ui.Edit7,     ui.Edit8,
             ui.Edit9,     ui.Edit10,    ui.Edit11,     ui.Edit15,     ui.Edit16,     ui.CheckBox6, ui.CheckBox7,
             ui.CheckBox8, ui.CheckBox9, ui.CheckBox11, ui.CheckBox12, ui.CheckBox13, ui.CheckBox14})
        MarkClean(field);
}

void SensorPage::ShowUserText()
{
    m_ui->Edit8->setText(DecodeRegisterText(m_services.device.params.userText));
    MarkClean(m_ui->Edit8);
}

void SensorPage::ShowDesignType()
{
    m_ui->Edit7->setText(DecodeRegisterText(m_services.device.params.designText));
    MarkClean(m_ui->Edit7);
}

void SensorPage::ShowSensorInfo()
{
    const SensorInfoView view = ViewSensorInfo(m_services.device.params);
    // An absent unit leaves Label45 as it was.
    if (view.sensorUnit)
        m_ui->Label45->setText(*view.sensorUnit);
    m_ui->Label48->setText(view.accuracyClass);
    m_ui->Label49->setText(view.sensorNumber);
}

namespace {

// Collects the raw widget values shared by the device write and the profile gather. All parsing is
// left to the callers.
SensorSettingsFields settingsFields(const Ui::SensorPage& ui)
{
    SensorSettingsFields fields;
    fields.unitIndex = ui.ComboBox7->currentIndex();
    fields.dampingIndex = ui.ComboBox8->currentIndex();
    fields.digitsIndex = ui.ComboBox9->currentIndex();
    fields.flags.reedZero = ui.CheckBox9->isChecked();
    fields.flags.lowerOverload = ui.CheckBox6->isChecked();
    fields.flags.upperOverload = ui.CheckBox7->isChecked();
    fields.flags.zeroCutoff = ui.CheckBox13->isChecked();
    fields.flags.edgeCutoff = ui.CheckBox14->isChecked();
    fields.flags.factoryButton = ui.CheckBox8->isChecked();
    fields.flags.root = ui.CheckBox11->isChecked();
    fields.flags.linearZone = ui.CheckBox12->isChecked();
    fields.nulCutoff = typed(ui.Edit10);
    fields.maxCutoff = typed(ui.Edit11);
    fields.minOverload = typed(ui.Edit5);
    fields.maxOverload = typed(ui.Edit6);
    fields.linCutoff = typed(ui.Edit9);
    return fields;
}

} // namespace

// A refused input shows its error and leaves params unchanged. Warnings are shown, but they do not
// stop the values being stored.
bool SensorPage::GatherSensorSettings()
{
    const Gathered<SensorSettingsInput> gathered = ParseSensorSettingsFields(settingsFields(*m_ui),
                                                                             m_services.device.params);
    if (!gathered.ok()) {
        m_services.dialogs.inputError(gathered.error);
        return false;
    }
    m_services.dialogs.inputWarnings(gathered.value.warnings);
    gathered.value.storeInto(m_services.device.params);
    return true;
}

// Used for the profile. No error dialog is shown from here, and the design combo indices are kept
// in m_design, which gatherProfile saves.
void SensorPage::GatherSensorSettingsForProfile()
{
    const Ui::SensorPage& ui = *m_ui;
    SensorProfileFields fields;
    fields.settings = settingsFields(ui);
    fields.sensorMin = typed(ui.Edit1);
    fields.sensorMax = typed(ui.Edit2);
    fields.rangeMin = typed(ui.Edit3);
    fields.rangeMax = typed(ui.Edit4);
    fields.shift = typed(ui.Edit12);
    fields.shiftScale = typed(ui.Edit14);
    fields.shiftUsr = typed(ui.Edit16);
    fields.diap = typed(ui.Edit13);
    fields.diapUsr = typed(ui.Edit15);
    kve::ParseSensorProfileFields(fields, m_services.device.params);
    m_design = {ui.ComboBox4->currentIndex(), ui.ComboBox5->currentIndex(), ui.ComboBox6->currentIndex()};
}

void SensorPage::GatherUserText()
{
    m_services.device.params.userText = PackUserText(m_ui->Edit8->text());
}

void SensorPage::GatherDesignType()
{
    EncodeRegisterText(m_ui->Edit7->text(), m_services.device.params.designText);
}

bool SensorPage::readSettings()
{
    // The settings read stops the cyclic poll and clears the unread mark, as Button14Click does.
    m_poll.StopCyclicPoll();
    m_services.readMarks.settingsUnread = false;
    uint16_t exception = 0;
    const ExchangeStatus status = ReadSensorSettings(m_services.device, *m_panel51, exception);
    if (!exchangeClean(status, exception)) {
        m_services.reportExchange(status, exception);
        return false;
    }
    // A successful read also records the range, so a trim write on the same link needs no second
    // read.
    noteRangeRead();
    return true;
}

// Box reports the read with a result dialog. Any other value passes the text to the services'
// confirm, the status-line report Button54Click asks for.
void SensorPage::showAfterSettingsRead(SettingsReadReport report)
{
    ShowSensorSettings();
    ShowUserText();
    ShowDesignType();
    ShowSensorInfo();
    const QString done = tr("Чтение параметров датчика успешно осуществлено.");
    if (report == SettingsReadReport::Box)
        m_services.dialogs.result(done);
    else
        m_services.confirm(done);
}

void SensorPage::Button9Click()
{
    if (readSettings())
        showAfterSettingsRead();
}

void SensorPage::Button10Click()
{
    markSettingsClean();
    Dialogs& dialogs = m_services.dialogs;
    // A value that cannot be written is reported before anything is asked.
    if (!GatherSensorSettings())
        return;
    GatherUserText();
    if (!ConfirmUnreadOnce(m_services.readMarks.settingsUnread, dialogs))
        return;
    if (!dialogs.confirm(tr("Данные канала будут переписаны.")))
        return;
    if (!m_services.confirmDeviceIdentity())
        return;
    UnlockedWrites writes(m_services.device);
    writes.run([this](DeviceContext& device, uint16_t& exception) {
        return WriteSensorSettings(device, *m_panel51, exception);
    });
    // Panel51 shows the text during the lock, which is sent before ok() is checked, whatever the
    // write's outcome.
    m_panel51->showText(tr("Идет запись защиты от записи параметров"));
    writes.lock();
    m_panel51->hideNow();
    if (!writes.ok()) {
        m_services.reportExchange(writes.status(), writes.exception());
        return;
    }
    dialogs.result(tr("Запись параметров датчика успешно осуществлена."));
}

// Button11 stores the working settings as the factory settings, Button12
// brings the factory settings back; neither reads the page back.
void SensorPage::factorySettings(bool restore)
{
    Dialogs& dialogs = m_services.dialogs;
    if (!ConfirmUnreadOnce(m_services.readMarks.settingsUnread, dialogs))
        return;
    if (!dialogs.confirm(restore ? tr("Рабочие параметры прибора будут заменены заводскими установками.")
                                 : tr("Данные, хранящиеся в приборе, будут запомнены как заводские установки.")))
        return;
    // The same command carries both directions. Only the action value chosen from restore differs.
    const FactorySetAction action = restore ? FactorySetAction::RestoreFactorySettings
                                            : FactorySetAction::StoreAsFactorySettings;
    UnlockedWrites writes(m_services.device);
    writes.run(
        [action](DeviceContext& device, uint16_t& exception) { return FactorySetCommand(device, action, exception); });
    writes.lock();
    if (!writes.ok()) {
        m_services.reportExchange(writes.status(), writes.exception());
        return;
    }
    dialogs.result(restore ? tr("Рабочие параметры прибора восстановлены из заводских установок.")
                           : tr("Параметры прибора скопированы в область заводских установок."));
}

void SensorPage::Button11Click()
{
    factorySettings(false);
}

void SensorPage::Button12Click()
{
    factorySettings(true);
}

void SensorPage::ComboBox7Change()
{
    Ui::SensorPage& ui = *m_ui;
    // The unit takes effect in params at once, before any write. A selection of -1 leaves the
    // stored unit unchanged.
    MarkModified(ui.ComboBox7);
    ui.Label62->setText(ui.ComboBox7->currentText());
    ui.Label67->setText(ui.ComboBox7->currentText());
    DeviceParams& params = m_services.device.params;
    if (ui.ComboBox7->currentIndex() >= 0)
        params.unit = static_cast<uint16_t>(ui.ComboBox7->currentIndex());
    // The device keeps the offsets in kPa; only what they are shown in changes.
    ui.Edit12->setText(OffsetText(params, params.SHIFT));
    ui.Edit14->setText(OffsetText(params, params.SHIFT_SCALE));
    ui.Edit16->setText(OffsetText(params, params.SHIFT_USR));
}

void SensorPage::BitBtn1Click()
{
    Ui::SensorPage& ui = *m_ui;
    ui.Edit7->setText(
        ComposeDesignType(ui.ComboBox4->currentText(), ui.ComboBox5->currentText(), ui.ComboBox6->currentText()));
}

// ---- The window's calls -----------------------------------------------------

QPushButton* SensorPage::focusButton() const
{
    return m_ui->Button9;
}

void SensorPage::startUp(StartPhase phase)
{
    // Of the start phases, only ValuesShown acts.
    if (phase == StartPhase::ValuesShown)
        StartUp();
}

void SensorPage::shutDown(ShutPhase phase)
{
    // Of the shut phases, only ForProfile acts. The page's fields are then gathered into the
    // profile.
    if (phase == ShutPhase::ForProfile)
        ShutDown();
}

void SensorPage::fillDesignLists(const DesignListsView& design)
{
    FillLists(design);
}

void SensorPage::showProfile(const ProfileValues& profile)
{
    // The values are only stored here. showProfileValues puts them into the fields.
    setAdjustSettings({profile.zeroTarget, profile.spanTarget, profile.zeroCount, profile.spanCount});
    setDesignChoice({profile.designTypeIndex, profile.designPressureIndex, profile.designUnitIndex});
}

void SensorPage::gatherProfile(ProfileValues& profile) const
{
    profile.zeroTarget = m_adjust.zeroTarget;
    profile.spanTarget = m_adjust.spanTarget;
    profile.zeroCount = m_adjust.zeroCount;
    profile.spanCount = m_adjust.spanCount;
    // The indices are cast without a check, so an empty combo's -1 is saved as 65535.
    profile.designTypeIndex = uint16_t(m_design.model);
    profile.designPressureIndex = uint16_t(m_design.upperLimit);
    profile.designUnitIndex = uint16_t(m_design.unit);
}

void SensorPage::showProfileValues()
{
    ShowSensorSettings();
    ShowDesignType();
    ShowUserText();
    ShowAdjustFields();
}

bool SensorPage::checkProfileFields()
{
    // Parses and stores into params. A refused value is shown as an input error and makes the
    // check fail.
    return GatherSensorSettings();
}

void SensorPage::gatherProfileFields()
{
    GatherDesignType();
    GatherUserText();
    GatherSensorSettingsForProfile();
}

bool SensorPage::pageChanged(int activePage)
{
    // Leaving the page, or any change that does not show it, ends an
    // adjustment under way.
    if (activePage == kPageSensor)
        return false;
    AbandonAdjustment();
    return true;
}

} // namespace kve
