// SPDX-License-Identifier: MIT
#include "pages/search_page.h"

#include "files/whole_file.h"
#include "pages/choice_list.h"
#include "pages/input_gate.h"
#include "pages/page_services.h"
#include "ui_search_page.h"
#include "view/choice_lists.h"
#include "view/poll_control.h"
#include "view/profile.h"
#include "view/text_tables.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>

namespace kve {

namespace {

// The rate boxes by speed code - 3, the parity boxes by parity code.
std::array<QCheckBox*, 8> rateBoxes(Ui::SearchPage& ui)
{
    return {ui.CheckBox23, ui.CheckBox24, ui.CheckBox25, ui.CheckBox26,
            ui.CheckBox27, ui.CheckBox28, ui.CheckBox29, ui.CheckBox30};
}

std::array<QCheckBox*, 3> parityBoxes(Ui::SearchPage& ui)
{
    return {ui.CheckBox31, ui.CheckBox32, ui.CheckBox33};
}

// A person reads the progress no faster than this; a fast search over
// answering devices tries dozens of combinations a second, and painting each
// one's texts and the list again cost the window several times the
// exchanges' own work.
constexpr int kProgressPaintMs = 100;

} // namespace

SearchPage::SearchPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::SearchPage>()), m_services(services), m_poll(poll),
      m_search(services.device, services.link, services.linkChanges(), *this)
{
    m_ui->setupUi(this);
    Ui::SearchPage& ui = *m_ui;
    m_progressPaint = new QTimer(this);
    m_progressPaint->setSingleShot(true);
    connect(m_progressPaint, &QTimer::timeout, this, [this] { paintProgress(true); });
    fillChoiceList(*ui.ComboBox22, AddressChoices(), ListEntry::Choice);
    fillChoiceList(*ui.ComboBox23, AddressChoices(), ListEntry::Choice);

    connect(ui.Button41, &QPushButton::clicked, this, &SearchPage::Button41Click);
    connect(ui.Button42, &QPushButton::clicked, this, &SearchPage::Button42Click);
    // Stops what runs; heard even while a device is being waited for.
    allowDuringExchange(ui.Button42);
    connect(ui.ListBox1, &QListWidget::itemClicked, this, &SearchPage::ListBox1Click);

    // Engineers keep a record of what is on a line: the button under the
    // list and the list's context menu save it the same way.
    m_saveList = new QAction(ui.ButtonSaveFoundList->text(), ui.ListBox1);
    m_saveList->setObjectName(QStringLiteral("actionSaveFoundList"));
    ui.ListBox1->addAction(m_saveList);
    ui.ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_saveList, &QAction::triggered, this, &SearchPage::SaveFoundList);
    connect(ui.ButtonSaveFoundList, &QPushButton::clicked, this, &SearchPage::SaveFoundList);
    connect(ui.ButtonInventory, &QPushButton::clicked, this, &SearchPage::ButtonInventoryClick);
    enableSaveFoundList();
}

SearchPage::~SearchPage() = default;

bool SearchPage::fastSearch() const
{
    return m_ui->CheckBoxFastSearch->isChecked();
}

void SearchPage::setFastSearch(bool fast)
{
    m_ui->CheckBoxFastSearch->setChecked(fast);
}

void SearchPage::GatherSearchSettings()
{
    Ui::SearchPage& ui = *m_ui;
    SearchSettings s = m_settings;
    const auto rates = rateBoxes(ui);
    for (size_t i = 0; i < rates.size(); ++i)
        s.bauds[i] = rates[i]->isChecked();
    const auto parities = parityBoxes(ui);
    for (size_t i = 0; i < parities.size(); ++i)
        s.parities[i] = parities[i]->isChecked();
    // A list without selection keeps the address held.
    if (ui.ComboBox22->currentIndex() >= 0)
        s.first = uint16_t(ui.ComboBox22->currentIndex());
    if (ui.ComboBox23->currentIndex() >= 0)
        s.last = uint16_t(ui.ComboBox23->currentIndex());
    m_settings = NormaliseSearchSettings(s);
}

void SearchPage::ShowSearchSettings()
{
    Ui::SearchPage& ui = *m_ui;
    const auto rates = rateBoxes(ui);
    for (size_t i = 0; i < rates.size(); ++i)
        rates[i]->setChecked(m_settings.bauds[i]);
    const auto parities = parityBoxes(ui);
    for (size_t i = 0; i < parities.size(); ++i)
        parities[i]->setChecked(m_settings.parities[i]);
    if (m_settings.first < ui.ComboBox22->count())
        ui.ComboBox22->setCurrentIndex(m_settings.first);
    if (m_settings.last < ui.ComboBox23->count())
        ui.ComboBox23->setCurrentIndex(m_settings.last);
    ShowFoundList();
}

void SearchPage::ShowFoundList()
{
    const QStringList lines = FoundListLines(m_found);
    m_ui->ListBox1->clear();
    m_ui->ListBox1->addItems(lines);
    enableSaveFoundList();
}

void SearchPage::enableSaveFoundList()
{
    const bool enabled = !m_searching && m_found.front().baudIndex != 0;
    m_saveList->setEnabled(enabled);
    m_ui->ButtonSaveFoundList->setEnabled(enabled);
}

void SearchPage::ClearFoundList()
{
    m_found = {};
    m_running = false;
    ShowSearchSettings();
}

void SearchPage::UntickRate57600()
{
    m_ui->CheckBox29->setChecked(false);
}

void SearchPage::LockControlsForSearch()
{
    Q_EMIT controlsLocked(true);
}

void SearchPage::UnlockControlsForSearch()
{
    Q_EMIT controlsLocked(false);
}

void SearchPage::Button41Click()
{
    // A second press while a search runs would start a search inside it and
    // take its link from under it.
    if (m_running)
        return;
    GatherSearchSettings();
    m_running = true;
    RunSearch();
}

void SearchPage::Button42Click()
{
    m_running = false;
}

void SearchPage::RunSearch()
{
    if (!m_running)
        return;
    LockControlsForSearch();
    // Its reads would go out at whatever combination the search is trying.
    m_poll.StopCyclicPoll();
    m_searching = true;
    ClearFoundList();
    m_ui->Panel38->clear();
    m_running = true;
    const SearchMode mode = fastSearch() ? SearchMode::Fast : SearchMode::Standard;
    size_t count = 0;
    m_searchClock.start();
    const SearchEnd end = m_search.Run(m_settings, mode, m_found, count);
    m_running = false;
    m_searching = false;
    m_progressPaint->stop();
    paintProgress(true);
    // The outcome stays on the page, behind the end message and after it,
    // in place of the last combination tried.
    m_ui->Panel38->setText(SearchResultText(count));
    m_ui->PanelSearchLeft->clear();
    enableSaveFoundList();
    m_services.dialogs.tell(SearchEndTitle(), SearchEndMessage(end), DialogIcon::Information);
    m_search.RestoreLink();
    UnlockControlsForSearch();
}

// The texts follow every probe; the painting of the progress and the list
// waits when the last was less than kProgressPaintMs ago, and a timer paints
// what the last probes left, so a long probe never shows an older one.
void SearchPage::paceProgressPainting()
{
    if (!m_progressPainted.isValid() || m_progressPainted.elapsed() >= kProgressPaintMs) {
        paintProgress(true);
        return;
    }
    paintProgress(false);
    if (!m_progressPaint->isActive())
        m_progressPaint->start(int(kProgressPaintMs - m_progressPainted.elapsed()));
}

void SearchPage::paintProgress(bool on)
{
    if (on)
        m_progressPainted.start();
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->Panel38, m_ui->PanelSearchLeft, m_ui->ListBox1})
        if (w->updatesEnabled() != on)
            w->setUpdatesEnabled(on);
}

void SearchPage::ShowProbe(const SearchProbe& probe)
{
    paceProgressPainting();
    m_ui->Panel38->setText(SearchProgressText(probe));
    m_ui->PanelSearchLeft->setText(SearchLeftText(probe, double(m_searchClock.nsecsElapsed()) / 1e9));
    m_ui->Panel38->repaint();
    m_ui->PanelSearchLeft->repaint();
}

void SearchPage::ShowFound(const FoundList& found, size_t count)
{
    paceProgressPainting();
    m_found = found;
    // A search adds one device at a time: its line alone is added, with its
    // size measured once, so that laying the list out again does not measure
    // every line before it at every device found.
    QListWidget* list = m_ui->ListBox1;
    if (count > 0 && size_t(list->count()) == count - 1) {
        auto* item = new QListWidgetItem(FoundDeviceText(found[count - 1]), list);
        item->setSizeHint(list->sizeHintForIndex(list->model()->index(list->count() - 1, 0)));
    } else {
        ShowSearchSettings();
    }
}

void SearchPage::ProcessEvents()
{
    // User input included: the stop button is pressed in here.
    QCoreApplication::processEvents();
}

void SearchPage::ListBox1Click()
{
    const int row = m_ui->ListBox1->currentRow();
    if (row < 0 || size_t(row) >= m_found.size() || m_found[size_t(row)].baudIndex == 0)
        return;
    const FoundDevice& device = m_found[size_t(row)];
    LinkSettings& link = m_services.link;
    link.netAddress = device.address;
    link.baudIndex = speedCodeOr19200(device.baudIndex);
    link.parity = device.parity;
    LinkControl& control = m_services.linkChanges();
    control.ReopenPort(true);
    control.ShowLinkRow();
    Q_EMIT deviceTaken(device.address);
}

void SearchPage::SaveFoundList()
{
    const QString name = m_services.dialogs.saveFileName(tr("Сохранить список найденных приборов"),
                                                         tr("Файлы CSV (*.csv);;Все файлы (*)"));
    if (name.isEmpty())
        return;
    QByteArray text = QByteArray(kFoundCsvHeader) + "\r\n";
    for (const FoundDevice& device : m_found) {
        if (device.baudIndex == 0)
            break;
        text += QByteArray::fromStdString(FoundDeviceCsv(device)) + "\r\n";
    }
    // Replaced as a whole: a failed write leaves the old file as it was.
    if (const FileResult saved = SaveWholeFile(name, text); !saved) {
        m_services.dialogs.error(tr("Не удалось записать файл %1: %2").arg(name, saved.reason));
        return;
    }
    m_services.dialogs.result(tr("Список найденных приборов записан в файл %1.").arg(name));
}

// ---- The window's calls -----------------------------------------------------

QPushButton* SearchPage::focusButton() const
{
    return m_ui->Button41;
}

void SearchPage::startUp(StartPhase phase)
{
    if (phase == StartPhase::ListsFilled)
        ClearFoundList();
    else if (phase == StartPhase::ValuesShown)
        UntickRate57600();
}

void SearchPage::shutDown(ShutPhase phase)
{
    if (phase == ShutPhase::ForProfile)
        GatherSearchSettings();
}

void SearchPage::showProfile(const ProfileValues& profile)
{
    setSearchSettings(SearchSettingsFromChoices(profile.search));
    setFastSearch(profile.fastSearch);
}

void SearchPage::gatherProfile(ProfileValues& profile) const
{
    profile.search = SearchChoicesFromSettings(searchSettings());
    profile.fastSearch = fastSearch();
}

void SearchPage::showProfileValues()
{
    ShowSearchSettings();
}

void SearchPage::gatherProfileFields()
{
    GatherSearchSettings();
}

void SearchPage::stopPolls()
{
    // A search under way ends after its probe rather than go on unseen.
    Button42Click();
}

} // namespace kve
