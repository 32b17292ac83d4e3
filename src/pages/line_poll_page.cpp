// SPDX-License-Identifier: MIT
#include "pages/line_poll_page.h"

#include "pages/input_gate.h"
#include "pages/line_trend_chart.h"
#include "pages/page_services.h"
#include "pages/value_panel.h"
#include "ui_line_poll_page.h"
#include "view/address_list.h"
#include "view/profile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

namespace kve {

namespace {

// Column order of LineTable: showRows fills each row from an array in this same order, so a column
// added here must be added at the same place there. The kValue to kState span also decides which
// cells take the stale colouring.
enum Column
{
    kAddress,
    kLink,
    kSerial,
    kUserText,
    kValue,
    kPercent,
    kTemperature,
    kState,
    kExchange,
    kLastGood,
    kErrors,
    kRetries,
};

} // namespace

// m_linePoll is built from the device's transport and waiter, the link and its change source, all
// taken from the services.
LinePollPage::LinePollPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::LinePollPage>()), m_services(services), m_poll(poll),
      m_linePoll(services.device.transport, services.device.waiter, services.link, services.linkChanges())
{
    m_ui->setupUi(this);
    Ui::LinePollPage& ui = *m_ui;
    // The timer is single-shot, and LineTimerTimer re-arms it at the end of each cycle. So a new
    // cycle is only scheduled after the previous one has returned.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("LineTimer"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &LinePollPage::LineTimerTimer);
    // Readings are stamped with the window's local time, which a bench may
    // run ahead of the clock on the wall.
    m_linePoll.setClock([this] { return m_services.now().toMSecsSinceEpoch(); });

    // The trend fills LineTrendArea with no margins. The splitter's second pane takes twice the
    // stretch of the first when the page grows.
    m_trend = new LineTrendChart(m_services.dialogs, ui.LineTrendArea);
    auto* trendLayout = new QVBoxLayout(ui.LineTrendArea);
    trendLayout->setContentsMargins(0, 0, 0, 0);
    trendLayout->addWidget(m_trend);
    ui.LineSplitter->setStretchFactor(0, 1);
    ui.LineSplitter->setStretchFactor(1, 2);
    ui.LineTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui.LineTable->verticalHeader()->hide();

    connect(ui.LineAddButton, &QPushButton::clicked, this, &LinePollPage::LineAddButtonClick);
    // Enter in the address field adds the addresses just as the button does.
    connect(ui.LineAddressEdit, &QLineEdit::returnPressed, this, &LinePollPage::LineAddButtonClick);
    connect(ui.LineFromSearchButton, &QPushButton::clicked, this, &LinePollPage::LineFromSearchButtonClick);
    connect(ui.LineRemoveButton, &QPushButton::clicked, this, &LinePollPage::LineRemoveButtonClick);
    connect(ui.LineClearButton, &QPushButton::clicked, this, &LinePollPage::LineClearButtonClick);
    connect(ui.LineStartButton, &QPushButton::clicked, this, &LinePollPage::LineStartButtonClick);
    connect(ui.LineStopButton, &QPushButton::clicked, this, &LinePollPage::LineStopButtonClick);
    // Stops what runs; heard even while a device is being waited for.
    allowDuringExchange(ui.LineStopButton);
    connect(ui.LineResetButton, &QPushButton::clicked, this, &LinePollPage::LineResetButtonClick);
    // The address cell's tick shows or hides the device's line on the trend.
    connect(ui.LineTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Only the address cell carries a check box, so edits in other columns are ignored.
        // showDevices and showRows block the table's signals, so only the user's own ticks reach
        // this point.
        if (item->column() == kAddress)
            m_trend->setShown(size_t(item->row()), item->checkState() == Qt::Checked);
    });
    // Fills the table for the initial device list and sets the buttons for the idle state.
    showDevices();
    enableControls();
}

LinePollPage::~LinePollPage() = default;

void LinePollPage::setDevices(const std::vector<LineDevice>& devices)
{
    // While a cycle runs, the new list is only held. A later call during the same cycle overwrites
    // it, so the last list wins. This keeps the poll's list from changing under the cycle under
    // way.
    if (m_inCycle) {
        m_pending = devices;
        return;
    }
    m_linePoll.setDevices(devices);
    showDevices();
}

void LinePollPage::applyPending()
{
    if (!m_pending)
        return;
    // The pending list is moved out and reset before setDevices runs. m_inCycle is false by then,
    // so the list is applied rather than stored again.
    const std::vector<LineDevice> devices = std::move(*m_pending);
    m_pending.reset();
    setDevices(devices);
}

// The table's rows and the trend's lines for the devices as they now stand.
void LinePollPage::showDevices()
{
    QTableWidget* table = m_ui->LineTable;
    // Blocking signals keeps the setCheckState calls below from firing itemChanged, which would
    // call setShown for every row.
    const QSignalBlocker quiet(table);
    // The list is read back from m_linePoll after it took it. This way table rows, trend lines and
    // poll rows share one order, and index i means the same device in each.
    const std::vector<LineDevice> devices = m_linePoll.devices();
    m_trend->setDevices(devices);
    table->setRowCount(int(devices.size()));
    // Every cell gets an item, so showRows can use table->item without a null check. Items on rows
    // that stay are reused.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            if (!table->item(r, c))
                table->setItem(r, c, new QTableWidgetItem);
    for (size_t i = 0; i < devices.size(); ++i) {
        QTableWidgetItem* address = table->item(int(i), kAddress);
        address->setFlags(address->flags() | Qt::ItemIsUserCheckable);
        // The tick mirrors the trend's shown flag. The trend keeps that flag for devices already
        // listed and starts new ones shown.
        address->setCheckState(m_trend->trends()[i].shown ? Qt::Checked : Qt::Unchecked);
    }
    showRows();
    // For three devices, the label reads "Приборов: 3".
    m_ui->LineStatusLabel->setText(devices.empty() ? tr("Список приборов пуст")
                                                   : tr("Приборов: %1").arg(devices.size()));
}

void LinePollPage::showRows()
{
    QTableWidget* table = m_ui->LineTable;
    const QSignalBlocker quiet(table);
    // Rows are indexed like the table rows that showDevices laid out for the same device list.
    const std::vector<LineRow>& rows = m_linePoll.rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const LineRowView v = ViewLineRow(rows[i]);
        const QString texts[] = {v.address,     v.link,  v.serial,   v.userText,     v.value,  v.percent,
                                 v.temperature, v.state, v.exchange, v.lastGoodTime, v.errors, v.retries};
        for (int c = 0; c < int(std::size(texts)); ++c) {
            QTableWidgetItem* item = table->item(int(i), c);
            // Text is set only when it changed, so unchanged cells are not touched on every cycle.
            if (item->text() != texts[c])
                item->setText(texts[c]);
            QColor background;
            QColor ink;
            // Yellow marks a measurement error on the value and state cells, and an exchange error
            // on the exchange cell. The ink colour is chosen to be readable on that background.
            if ((c == kValue || c == kState) && v.measurementError)
                background = colours::kYellow;
            if (c == kExchange && v.exchangeError)
                background = colours::kYellow;
            if (background.isValid())
                ink = colours::inkOn(background);
            // Staleness overrides the yellow on value, percent, temperature and state. For
            // example, a stale reading that also has a measurement error shows the stale colours.
            if (v.stale && c >= kValue && c <= kState) {
                background = colours::stale();
                ink = colours::staleInk();
            }
            // An invalid colour becomes a default brush, which clears any colouring a cell kept
            // from an earlier cycle.
            item->setBackground(background.isValid() ? QBrush(background) : QBrush());
            item->setForeground(ink.isValid() ? QBrush(ink) : QBrush());
        }
    }
}

void LinePollPage::enableControls()
{
    Ui::LinePollPage& ui = *m_ui;
    // While polling, every control that edits the list or starts a poll is disabled, and only Stop
    // is enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.LineAddButton, ui.LineFromSearchButton, ui.LineRemoveButton,
                                                      ui.LineClearButton, ui.LineAddressEdit, ui.LineStartButton})
        w->setEnabled(!m_active);
    ui.LineStopButton->setEnabled(m_active);
}

void LinePollPage::LineAddButtonClick()
{
    const AddressList list = ParseAddressList(m_ui->LineAddressEdit->text());
    // On a parse error, the text stays in the field and focus returns there so it can be
    // corrected. The field is cleared only after a successful add.
    if (!list.ok()) {
        m_services.dialogs.error(list.error);
        m_ui->LineAddressEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    setDevices(WithTypedAddresses(m_linePoll.devices(), list.addresses));
    m_ui->LineAddressEdit->clear();
}

void LinePollPage::LineFromSearchButtonClick()
{
    // m_lastFound holds whatever setLastFound last received. If it yields no devices, the user is
    // told and the list is unchanged.
    const std::vector<LineDevice> found = LineDevicesFromFound(m_lastFound);
    if (found.empty()) {
        m_services.dialogs.error(tr("Последний поиск не нашел ни одного прибора. Запустите поиск на странице «Поиск» "
                                    "или введите адреса."));
        return;
    }
    // The search's devices replace typed ones at the same address: they come
    // with the line they answered on.
    std::vector<LineDevice> devices = found;
    // Found devices come first, then current ones whose address none of them has. For example,
    // found 5 and 7 with a current list of 3 and 5 gives 5, 7, 3, and the typed 5 is dropped.
    for (const LineDevice& d : m_linePoll.devices())
        if (std::none_of(devices.begin(), devices.end(), [&d](const LineDevice& f) { return f.address == d.address; }))
            devices.push_back(d);
    setDevices(devices);
}

void LinePollPage::LineRemoveButtonClick()
{
    // The rows of all selected cells are gathered; a set merges several cells of one row. With no
    // selection, the same list is set again.
    std::set<int> selected;
    for (const QTableWidgetItem* item : m_ui->LineTable->selectedItems())
        selected.insert(item->row());
    std::vector<LineDevice> devices;
    const std::vector<LineDevice> now = m_linePoll.devices();
    for (size_t i = 0; i < now.size(); ++i)
        if (!selected.count(int(i)))
            devices.push_back(now[i]);
    setDevices(devices);
}

void LinePollPage::LineClearButtonClick()
{
    // An empty list asks nothing. Otherwise the list is cleared only after the user confirms.
    if (m_linePoll.devices().empty())
        return;
    if (!m_services.dialogs.ask(tr("Подтвердите действие"), tr("Убрать все приборы из списка опроса?"),
                                DialogIcon::Warning))
        return;
    setDevices({});
}

void LinePollPage::LineStartButtonClick()
{
    if (m_linePoll.devices().empty()) {
        m_services.dialogs.error(tr("Список приборов пуст: введите адреса или возьмите найденные поиском."));
        return;
    }
    // The other cyclic reads would interleave with this one.
    m_poll.StopCyclicPoll();
    m_active = true;
    m_log.restart();
    enableControls();
    m_ui->LineStopButton->setFocus(Qt::OtherFocusReason);
    // A zero interval starts the first cycle as soon as control returns to the event loop. If Stop
    // and then Start are clicked while a cycle is still pumping events, nothing is armed here.
    // Instead, the end of that cycle re-arms the timer because m_active is true again.
    if (!m_timer->isActive() && !m_inCycle)
        m_timer->start(0);
}

void LinePollPage::LineStopButtonClick()
{
    StopCyclicPoll();
    m_ui->LineStartButton->setFocus(Qt::OtherFocusReason);
}

void LinePollPage::StopCyclicPoll()
{
    // A cycle under way is not interrupted here. RunCycle's stop test sees m_active go false and
    // ends after the device being read.
    m_active = false;
    m_timer->stop();
    enableControls();
}

void LinePollPage::LineResetButtonClick()
{
    // After the counters reset, the rows are shown again so the table reflects the zeroed counts.
    m_linePoll.resetCounters();
    showRows();
}

void LinePollPage::LineTimerTimer()
{
    // Once stopped, the check below returns at once, so no cycle runs for a page that is not
    // shown.
    if (!m_services.isCurrentPage(kPageLinePoll))
        StopCyclicPoll();
    // This guards against a second cycle being entered from events pumped while this one reads.
    if (!m_active || m_inCycle)
        return;
    m_inCycle = true;
    // started uses the window clock and stamps the log. spent is monotonic and measures how long
    // the cycle took, for the next delay.
    const qint64 started = m_services.now().toMSecsSinceEpoch();
    QElapsedTimer spent;
    spent.start();
    // The reads pump window events: a click on "Остановить" ends the cycle
    // after the device under way.
    // Leaving the page ends it there too.
    const std::vector<LineReading> readings = m_linePoll.RunCycle(
        [this] { return !m_active || !m_services.isCurrentPage(kPageLinePoll); });
    m_inCycle = false;
    // A cycle cut short is not a cycle: nothing of it goes to the log.
    const bool whole = std::all_of(readings.begin(), readings.end(), [](const LineReading& r) { return r.time != 0; });
    showRows();
    // The trend takes partial cycles too. Only the log skips them.
    m_trend->addCycle(readings);
    m_trend->redraw();
    if (whole && m_ui->LineLogCheck->isChecked()) {
        const AppendOutcome written = m_log.write(m_linePoll.devices(), started, readings);
        // A failed write is only reported when a notice callback is set. A target that is not a
        // regular file gets its own message.
        if (written != AppendOutcome::Written && m_services.notice)
            m_services.notice(written == AppendOutcome::NotRegularFile
                                  ? NotRegularFileMessage(m_log.fileName())
                                  : tr("Не удалось записать журнал опроса линии в «%1».").arg(m_log.fileName()));
    }
    // A device list that arrived during the cycle is applied now, before the next cycle is armed.
    applyPending();
    if (m_active) {
        // The period counts from the cycle's start. With a 1000 ms period and a 300 ms cycle, the
        // next cycle starts in 700 ms. A 1500 ms cycle clamps to 0, so the next one starts at
        // once.
        m_timer->start(int(std::max<qint64>(0, m_ui->LinePeriodSpin->value() - spent.elapsed())));
    }
}

// ---- The window's calls -----------------------------------------------------

QPushButton* LinePollPage::focusButton() const
{
    return m_ui->LineStartButton;
}

void LinePollPage::showProfile(const ProfileValues& profile)
{
    // Looks up the key's value in the profile. When the key is absent, the key's own default text
    // is used.
    const auto held = [&profile](const PageProfileKey& key) {
        const auto it = profile.pageKeys.find(PageKeyName(key));
        return it != profile.pageKeys.end() ? it->second : QString::fromUtf8(key.missing);
    };
    setDevices(LineDevicesFromText(held(kLinePollProfileKeys[0])));
    // A non-numeric text converts to 0, and the spin box clamps the value to its own range.
    m_ui->LinePeriodSpin->setValue(held(kLinePollProfileKeys[1]).toInt());
    // Any non-zero integer checks the box.
    m_ui->LineLogCheck->setChecked(held(kLinePollProfileKeys[2]).toInt() != 0);
}

void LinePollPage::gatherProfile(ProfileValues& profile) const
{
    // Writes the same three keys and text forms that showProfile reads: the device list text, the
    // period as a number, and the log flag as 1 or 0.
    profile.pageKeys[PageKeyName(kLinePollProfileKeys[0])] = LineDevicesText(m_linePoll.devices());
    profile.pageKeys[PageKeyName(kLinePollProfileKeys[1])] = QString::number(m_ui->LinePeriodSpin->value());
    profile.pageKeys[PageKeyName(kLinePollProfileKeys[2])] = m_ui->LineLogCheck->isChecked() ? QStringLiteral("1")
                                                                                             : QStringLiteral("0");
}

void LinePollPage::stopPolls()
{
    StopCyclicPoll();
}

} // namespace kve
