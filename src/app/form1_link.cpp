// SPDX-License-Identifier: MIT
// The link bar: shows the link settings, takes the user's changes into them
// and reopens the port after each change.
#include "app/form1.h"

#include "app/hints.h"
#include "device/operations.h"
#include "pages/choice_list.h"
#include "ui_form1.h"
#include "view/choice_lists.h"
#include "view/dialogs.h"
#include "view/link_bar.h"

#include <QMenu>
#include <QScopedValueRollback>
#include <QStatusBar>

namespace kve {

void TForm1::connectLinkBar()
{
    Ui::Form1& ui = *m_ui;
    connect(ui.ComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox1Change);
    connect(ui.ComboBox2, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox2Change);
    connect(ui.ComboBox3, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox3Change);
    connect(ui.CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(ui.CheckBox2, &QCheckBox::toggled, this, &TForm1::CheckBox2Click);
    connect(ui.CheckBox3, &QCheckBox::toggled, this, &TForm1::CheckBox3Click);
    connect(ui.Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui.Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    // A right click on the port box refreshes the list before its menu shows.
    ui.ComboBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    popup->addAction(tr("Обновить список портов"));
    connect(popup, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    connect(ui.ComboBox1, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->exec(m_ui->ComboBox1->mapToGlobal(at)); });
}

// The caption, the link bar's lists, the design lists and every control's
// hint; the pages fill their own fixed lists when they are built.
void TForm1::FillHintsAndLists(const DesignListsView& design)
{
    // Qt selects the first entry added to an empty list and reports it as a
    // change; filling a list is no change of the link.
    const QScopedValueRollback suppressed(m_linkEventsSuppressed, true);
    setWindowTitle(QStringLiteral("VELT КВЕ 20 MB/ VR100   ") + QString::fromLatin1(kVersionText));
    fillLinkBarLists();
    for (Page* page : m_pages.list)
        page->fillDesignLists(design);
    SetHints(*this);
    for (DeferredPage* page : m_pages.list)
        if (!page->isBuilt())
            page->whenBuilt([page](Page&) { SetHints(page->sheet()); });
}

void TForm1::fillLinkBarLists()
{
    // Only the entries: a typed rate or address could not be used, and the bar
    // must never show a value the link does not have.
    fillChoiceList(*m_ui->ComboBox2, BaudRateChoices(), ListEntry::Choice);
    fillChoiceList(*m_ui->ComboBox3, AddressChoices(), ListEntry::Choice);
}

void TForm1::ShowLinkRow()
{
    const QScopedValueRollback suppressed(m_linkEventsSuppressed, true);
    const LinkBarState bar = kve::ShowLinkRow(m_link, m_portEntries, portKind());
    Ui::Form1& ui = *m_ui;
    if (ui.ComboBox1->count() > 0)
        ui.ComboBox1->setCurrentIndex(bar.portIndex);
    ui.ComboBox2->setCurrentIndex(bar.baudIndex);
    ui.CheckBox1->setChecked(bar.parityOn);
    ui.CheckBox2->setChecked(bar.parityEven);
    ui.Label7->setText(bar.summary);
    ui.ComboBox3->setCurrentIndex(bar.addressIndex);
    ui.CheckBox3->setChecked(bar.logging);
    for (Page* page : m_pages.list)
        page->linkShown();
}

void TForm1::SettingsFromLinkBar()
{
    const QScopedValueRollback suppressed(m_linkEventsSuppressed, true);
    Ui::Form1& ui = *m_ui;
    LinkBarState bar;
    bar.portIndex = ui.ComboBox1->currentIndex();
    bar.baudIndex = ui.ComboBox2->currentIndex();
    bar.parityOn = ui.CheckBox1->isChecked();
    bar.parityEven = ui.CheckBox2->isChecked();
    bar.addressIndex = ui.ComboBox3->currentIndex();
    kve::SettingsFromLinkBar(bar, m_portEntries, m_link);
}

void TForm1::ShowLinkSummary()
{
    m_ui->Label7->setText(kve::ShowLinkSummary(m_link, portKind()));
}

void TForm1::FillPortList()
{
    const QScopedValueRollback suppressed(m_linkEventsSuppressed, true);
    const PortListView view = kve::FillPortList(m_portList, m_link.portNumber);
    m_portEntries = view.numbers;
    QComboBox* box = m_ui->ComboBox1;
    box->clear();
    box->addItems(view.items);
    // Which adapter is which: the device behind each number.
    for (int i = 0; i < box->count(); ++i) {
        const std::string path = m_portMap.devicePath(m_portEntries[size_t(i)]);
        QString tip = path.empty() ? tr("не указан в ports.dat") : QString::fromStdString(path);
        if (isNetworkEntry(path))
            tip += tr(" — сервер последовательного порта");
        if (i == view.absent) {
            tip += tr(" — устройство не найдено");
            box->setItemData(i, palette().color(QPalette::PlaceholderText), Qt::ForegroundRole);
        }
        box->setItemData(i, tip, Qt::ToolTipRole);
    }
    box->setCurrentIndex(view.selected);
}

void TForm1::linkBarChanged()
{
    if (m_linkEventsSuppressed)
        return;
    SettingsFromLinkBar();
    for (Page* page : m_pages.list)
        page->linkShown();
    QCoreApplication::processEvents();
    ShowLinkSummary();
    reopenPort(this);
}

void TForm1::ComboBox1Change()
{
    linkBarChanged();
}
void TForm1::ComboBox2Change()
{
    linkBarChanged();
}
void TForm1::ComboBox3Change()
{
    linkBarChanged();
}
void TForm1::CheckBox1Click()
{
    linkBarChanged();
}
void TForm1::CheckBox2Click()
{
    linkBarChanged();
}

void TForm1::CheckBox3Click()
{
    m_link.useLogFile = m_ui->CheckBox3->isChecked() ? 1 : 0;
}

void TForm1::PopupMenu1Popup()
{
    m_port.close();
    m_portList = m_portMap.EnumeratePorts();
    reportFileResult(m_portMap.lastWriteResult());
    FillPortList();
    reopenPort(this);
}

// The fixed link of a device in INIT mode: 19200 baud, no parity, address 1.
void TForm1::Button1Click()
{
    if (!m_pagesBuilt)
        return;
    if (!m_dialogs->confirm(tr("Текущие настройки связи будут изменены на значения для работы в режиме INIT.")))
        return;
    m_poll->StopCyclicPoll();
    m_link.baudIndex = kBaudIndex19200;
    m_link.parity = kParityNone;
    m_link.netAddress = 1;
    ShowLinkRow();
    QCoreApplication::processEvents();
    reopenPort(this);
}

void TForm1::Button2Click()
{
    if (!m_pagesBuilt)
        return;
    m_poll->StopCyclicPoll();
    uint16_t exception = 0;
    const ExchangeStatus status = BlinkCommand(*m_device, exception);
    if (!readSucceeded(status, exception)) {
        reportExchange(status, exception);
        return;
    }
    showConfirmation(tr("Прибор принял команду: светодиод мигает."));
}

PortKind TForm1::portKind() const
{
    return portKindOf(m_portMap.devicePath(m_link.portNumber));
}

// The port as the link settings say: 8 data bits and one stop bit always.
void TForm1::reopenPort(PortFailureReporter* reporter)
{
    OpenPort(m_port, m_portMap, m_link.portNumber, m_link.baudIndex, 8, m_link.parity, 1, m_link.timeOut, reporter);
}

// A page has moved the link (the exchange page after a link write, the bus
// search, a found device taken).
bool TForm1::ReopenPort(bool report)
{
    reopenPort(report ? this : nullptr);
    return m_port.isOpen();
}

void TForm1::showPortFailure(const QString& title, const QString& text)
{
    m_dialogs->tell(title, text, DialogIcon::Error);
}

void TForm1::showPortFailureReason(const QString& title, const QString& text, const QString& reason)
{
    m_dialogs->tell(title, text + u'\n' + reason, DialogIcon::Error);
}

void TForm1::reportExchange(ExchangeStatus status, uint16_t exception)
{
    ReportExchange(*m_dialogs, status, exception, m_keeper->identity());
}

// A confirmation stands in the status line for a few seconds; the notices of
// this run come back after it.
void TForm1::showConfirmation(const QString& text)
{
    QStatusBar* bar = statusBar();
    if (!m_confirmationsWired) {
        m_confirmationsWired = true;
        connect(bar, &QStatusBar::messageChanged, this, [this, bar](const QString& shown) {
            if (shown.isEmpty() && !m_notices.isEmpty())
                bar->showMessage(m_notices.join(QStringLiteral("  ")));
        });
    }
    bar->showMessage(text, 5000);
}

void TForm1::showNotice(const QString& text)
{
    if (m_notices.contains(text))
        return;
    m_notices << text;
    // Made on the first notice only: a window without one has no status line.
    statusBar()->showMessage(m_notices.join(QStringLiteral("  ")));
}

void TForm1::reportFileResult(const FileResult& result)
{
    if (!result)
        m_dialogs->error(result.message);
}

} // namespace kve
