// SPDX-License-Identifier: MIT
#include "app/form1.h"

#include "app/busy_cursor.h"
#include "app/qt_dialogs.h"
#include "app/qt_waiter.h"
#include "app/splash.h"
#include "app/traffic_monitor.h"
#include "device/guard_words.h"
#include "link/link_codes.h"
#include "pages/check_page.h"
#include "pages/colours.h"
#include "pages/exchange_page.h"
#include "pages/input_gate.h"
#include "pages/line_poll_page.h"
#include "pages/measurement_page.h"
#include "pages/page_services.h"
#include "pages/pages.h"
#include "pages/search_page.h"
#include "pages/sensor_page.h"
#include "ui_form1.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kve {
namespace {

// Disabled while the bus search runs: the link bar, whose changes would move
// the link under the search, and the pages' device options.
constexpr auto kLockedDuringSearch = std::to_array<const char*>({
    "ComboBox1",  "ComboBox2",  "ComboBox3",  "CheckBox1",  "CheckBox2",  "Button2",  "Button1",    "CheckBox9",
    "CheckBox10", "CheckBox11", "CheckBox12", "CheckBox13", "CheckBox14", "Button15", "CheckBox15", "CheckBox16",
    "CheckBox17", "ComboBox12", "ComboBox13", "CheckBox18", "CheckBox19", "Button33", "ComboBox24",
});

void lockControls(QWidget& root, bool locked)
{
    for (const char* name : kLockedDuringSearch)
        if (auto* control = root.findChild<QWidget*>(QString::fromLatin1(name)))
            control->setEnabled(!locked);
}

} // namespace

TForm1::TForm1(Dialogs* dialogs, QWidget* parent, std::optional<int> startPage, StartMode mode)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::Form1>()), m_startPage(startPage)
{
    m_ui->setupUi(this);
    if (dialogs) {
        m_dialogs = dialogs;
    } else {
        m_ownDialogs = std::make_unique<QtDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    makeTabSheets();

    makeTimers();
    m_port.setPump(pumpWithoutUserInput);
    m_master = std::make_unique<ModbusMaster>(m_port, m_link, *m_waiter, m_exchangeLog);
    m_keeper = std::make_unique<PortKeeper>(m_port, m_link, [this] {
        return PortIdentity{PortName(m_link.portNumber),
                            QString::fromStdString(m_portMap.devicePath(m_link.portNumber))};
    });
    m_master->setPortKeeper(m_keeper.get());
    m_unicast = std::make_unique<UnicastTransport>(*m_master, m_link);
    m_transport = std::make_unique<BusyCursorTransport>(*m_unicast, [this] {
        for (const Page* page : m_pages.list)
            if (page->pollRunning())
                return true;
        return false;
    });
    m_device = std::make_unique<DeviceContext>(DeviceContext{*m_transport, *m_waiter, m_params, kDefaultGuard});
    m_services = std::make_unique<PageServices>(
        PageServices{*m_device, m_link, *m_dialogs, m_readMarks,
                     [this](PageIndex page) { return m_ui->PageControl1->currentIndex() == page; }, 1000,
                     [this] { return m_keeper->identity(); }, this, [this](const QString& text) { showNotice(text); },
                     [this](const QString& text) { showConfirmation(text); }});
    m_exchangeLog.setNotice([this](const QString& text) { showNotice(text); });
    connectLinkBar();

    m_panel52 = new QWidget(this);
    m_panel52->setObjectName(QStringLiteral("Panel52"));
    m_image2 = new QLabel(m_panel52);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setScaledContents(true);
    m_panel52->hide();

    connect(m_ui->PageControl1, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
    connect(m_ui->N2, &QAction::triggered, this, &TForm1::N2Click);
    connect(m_ui->N3, &QAction::triggered, this, &TForm1::N3Click);
    makeTrafficMonitor();
    connectBackup();
    // The close as the window's own button does it: the shut-down saves everything.
    connect(m_ui->ActionExit, &QAction::triggered, this, &QWidget::close);

    startFrame();
    if (mode == StartMode::Now) {
        completeStartUp();
    } else {
        // The rest once the window is on screen: the splash card covers the
        // pages while they are built, and the window answers in the meantime.
        m_image2->installEventFilter(this);
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_image2 && event->type() == QEvent::Paint && !m_pagesBuilt) {
        m_image2->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &TForm1::completeStartUp, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

TForm1::~TForm1()
{
    // The tabs go with the window's widgets, after the pages' list: a page
    // change they report then must build nothing.
    disconnect(m_ui->PageControl1, nullptr, this, nullptr);
    // The recorder goes before the master; the master must not call it after.
    m_master->setObserver(nullptr);
}

// Menu "Вид" → "Обмен по линии": every frame on the line, whether or not the
// exchange log file is on.
void TForm1::makeTrafficMonitor()
{
    m_master->setObserver(&m_traffic);
    m_monitor = new TrafficMonitor(m_traffic, *m_dialogs, this);
    addDockWidget(Qt::BottomDockWidgetArea, m_monitor);
    m_monitor->hide();
    QMenu* view = menuBar()->addMenu(tr("Вид"));
    view->setObjectName(QStringLiteral("MenuView"));
    QAction* show = m_monitor->toggleViewAction();
    show->setText(tr("Обмен по линии"));
    show->setObjectName(QStringLiteral("ActionTraffic"));
    view->addAction(show);
    makeServicePagesMenu(*view);
    makeLanguageMenu(*view);
    // Opened first at a height that shows a dozen frames; later the user's
    // own height stands.
    connect(show, &QAction::triggered, this, [this](bool shown) {
        if (!shown || m_monitorSized)
            return;
        m_monitorSized = true;
        const int rows = 12;
        const int wanted = m_monitor->fontMetrics().height() * (rows + 6);
        // The pages keep their own height: the window grows, as far as the
        // screen lets it (beyond that the dock can be floated).
        if (const QScreen* screen = this->screen(); screen && !isMaximized() && !isFullScreen()) {
            const int room = screen->availableGeometry().bottom() - frameGeometry().bottom();
            const int grow = std::clamp(wanted - m_monitor->height(), 0, std::max(room, 0));
            if (grow > 0)
                resize(width(), height() + grow);
        }
        resizeDocks({m_monitor}, {wanted}, Qt::Vertical);
    });
}

// "Вид" → "Служебные страницы": the pages without tabs, by caption. Their
// tabs stay hidden; a page chosen here is the active page until another is,
// and its caption stands at the right of the tab bar while it shows.
void TForm1::makeServicePagesMenu(QMenu& view)
{
    QMenu* service = view.addMenu(tr("Служебные страницы"));
    service->setObjectName(QStringLiteral("MenuServicePages"));
    for (const PageSlot& slot : PageList()) {
        if (slot.tab.shown)
            continue;
        QAction* open = service->addAction(PageCaption(slot.tab));
        const int index = slot.tab.index;
        connect(open, &QAction::triggered, this, [this, index] { m_ui->PageControl1->setCurrentIndex(index); });
    }
    m_servicePageCaption = new QLabel(m_ui->PageControl1);
    m_servicePageCaption->setObjectName(QStringLiteral("LabelServicePage"));
    m_servicePageCaption->setContentsMargins(6, 0, 6, 0);
    m_ui->PageControl1->setCornerWidget(m_servicePageCaption, Qt::TopRightCorner);
    showServicePageCaption();
}

void TForm1::showServicePageCaption()
{
    if (!m_servicePageCaption)
        return;
    const int active = m_ui->PageControl1->currentIndex();
    const bool hidden = active >= 0 && !m_ui->PageControl1->isTabVisible(active);
    m_servicePageCaption->setText(hidden ? tr("Служебная страница: ") + m_ui->PageControl1->tabText(active)
                                         : QString());
    m_servicePageCaption->setVisible(hidden);
}

void TForm1::makeTimers()
{
    auto make = [this](QTimer*& timer, const char* name) {
        timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setSingleShot(true);
    };
    make(Timer7, "Timer7");
    make(Timer8, "Timer8");
    make(Timer9, "Timer9");
    make(Timer10, "Timer10");
    Timer7->setInterval(200);
    Timer10->setInterval(3000);
    connect(Timer7, &QTimer::timeout, this, &TForm1::Timer7Timer);
    connect(Timer10, &QTimer::timeout, this, &TForm1::Timer10Timer);
    m_waiter = std::make_unique<QtWaiter>(*Timer8, *Timer9);
}

// What the first frame shows: the splash card, and the link bar as the link
// settings say.
void TForm1::startFrame()
{
    ShowSplash();
    // A file that cannot be written is reported, and start-up goes on with the
    // values loaded.
    QString refusedLogName;
    reportFileResult(LoadLinkSettings(m_link, QString::fromLatin1(kDevFileName), &refusedLogName));
    if (!refusedLogName.isEmpty())
        showNotice(refusedLogName);
    reportFileResult(LoadTimeoutTable(m_link));
    // The write-protection words in use live beside the link settings.
    reportFileResult(LoadGuardWords(m_device->guard));
    {
        const QScopedValueRollback suppressed(m_linkEventsSuppressed, true);
        fillLinkBarLists();
    }
    ShowLinkRow();
}

// The tabs, from the page list: shown at once, empty until the pages are
// built behind the splash card. The window opens on "Параметры обмена" until
// the settings profile chooses.
//
// Each page lies in a scroll area inside its tab, so that the window fits a
// small screen (1280 × 800, a large desktop font): a page that cannot shrink
// to the room it has (the 67 polynomial fields) scrolls, and tabbing through
// its fields brings each into view, where it would otherwise be cut off.
void TForm1::makeTabSheets()
{
    QTabWidget* tabs = m_ui->PageControl1;
    for (const PageSlot& slot : PageList()) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(slot.tab.sheetName));
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(sheet);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // The tab's own background shows through, as it did without one.
        scroll->viewport()->setAutoFillBackground(false);
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(6, 6, 6, 6);
        scroll->setWidget(body);
        body->setAutoFillBackground(false);
        sheetLayout->addWidget(scroll);
        m_sheets[size_t(slot.tab.index)] = body;
        tabs->insertTab(slot.tab.index, sheet, PageCaption(slot.tab));
        tabs->setTabVisible(slot.tab.index, slot.tab.shown);
    }
    tabs->setCurrentIndex(kPageExchange);
}

void TForm1::startPages(StartPhase phase)
{
    for (Page* page : m_pages.list)
        page->startUp(phase);
}

void TForm1::completeStartUp()
{
    if (m_pagesBuilt)
        return;
    // The pages are drawn once, when their values are in: a page the profile
    // chooses, a list filled or a pass of the event loop on the way would
    // each draw half-started pages behind the splash card.
    m_ui->PageControl1->setUpdatesEnabled(false);
    m_pages = installPages(m_sheets, *m_services, [this](Page& page) { pageBuilt(page); });
    m_poll = m_pages.polls.get();
    m_pagesBuilt = true;
    // The page shown is built at once. So is the exchange page, whatever is
    // shown: it takes the link bar's link as the values to write at start and
    // follows every link shown from then on.
    m_pages.page(kPageExchange);
    m_pages.page(m_ui->PageControl1->currentIndex());
    // The inventory runs on the search page, with its settings and its stop.
    connect(m_ui->ActionInventory, &QAction::triggered, this, [this] {
        m_ui->PageControl1->setCurrentIndex(kPageSearch);
        m_pages.find<SearchPage>()->ButtonInventoryClick();
    });
    startPages(StartPhase::Built);
    // The last working values of every page, the design lists and the
    // profile's polynomial.
    LoadProfileFile(kRecentProfile);
    reportFileResult(EnsureSamplePolynomialFile(kSamplePolynomialFile));
    reportFileResult(LoadCorrectionFile(kCorrectionFile, m_corrections).written);
    m_linkEventsSuppressed = false;
    FillHintsAndLists(DesignListsView{m_design.types, m_design.pressures, m_design.units});
    startPages(StartPhase::ListsFilled);
    LockControlsForSearch(false);
    ShowLinkRow();
    startPages(StartPhase::ProfileShown);
    QCoreApplication::processEvents();

    // The port opens silently: a missing port shows up as a silent device at
    // the first exchange.
    m_portList = m_portMap.EnumeratePorts();
    reportFileResult(m_portMap.lastWriteResult());
    FillPortList();
    reopenPort(nullptr);
    m_port.setRts(false);
    m_port.setDtr(true);
    // No poll yet, counters at zero; the poll timer runs from here on; every
    // page's "never read" mark set.
    m_readMarks.reset();
    startPages(StartPhase::PollsCleared);
    QCoreApplication::processEvents();
    m_ui->PageControl1->setUpdatesEnabled(true);
    repaint();
    startPages(StartPhase::ValuesShown);
    HighlightActivePage();
    Timer10->start();
}

// The window's few wires to a page, made as the page is built and before it
// is handed what it was held.
void TForm1::pageBuilt(Page& page)
{
    if (auto* search = dynamic_cast<SearchPage*>(&page)) {
        connect(search, &SearchPage::controlsLocked, this, &TForm1::LockControlsForSearch);
        // A search that ended hands its found list to the line poll page.
        connect(search, &SearchPage::controlsLocked, this, [this, search](bool locked) {
            if (!locked)
                m_pages.find<LinePollPage>()->setLastFound(search->foundList());
        });
        connect(search, &SearchPage::deviceTaken, this,
                [this](uint16_t address) { m_pages.find<ExchangePage>()->SelectNewAddress(address); });
    } else if (auto* check = dynamic_cast<CheckPage*>(&page)) {
        // Between the as-found and the as-left check: the sensor page's own
        // adjustment panel, opened as its button opens it.
        connect(check, &CheckPage::adjustmentWanted, this, [this] {
            m_ui->PageControl1->setCurrentIndex(kPageSensor);
            m_pages.find<SensorPage>()->Button13Click();
        });
    }
}

void TForm1::ShowSplash()
{
    placeSplash();
    m_panel52->raise();
    m_panel52->show();
    m_image2->show();
    processEventsDuringExchange();
    repaint();
}

// A card centred over the pages, below the menu and the link bar, so the
// window can be read around it while it shows.
void TForm1::placeSplash()
{
    if (!m_panel52)
        return;
    const QWidget* pages = m_ui->PageControl1;
    const QRect area(pages->mapTo(this, QPoint(0, 0)), pages->size());
    const QSize card = QSize(600, 340).boundedTo(area.size() - QSize(40, 40)).expandedTo(QSize(320, 200));
    m_panel52->setGeometry(QRect(area.center() - QPoint(card.width() / 2, card.height() / 2), card));
    m_image2->setGeometry(m_panel52->rect());
    if (m_image2->pixmap().size() != card)
        m_image2->setPixmap(drawSplash(card, QString::fromLatin1(kVersionText)));
    m_panel52->raise();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_panel52 && m_panel52->isVisible())
        placeSplash();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The layout has its final geometry only now.
    if (m_panel52 && m_panel52->isVisible())
        placeSplash();
    // A hidden button takes no focus: when the start-up ran before the window
    // was shown, its focus move went nowhere and the window would open with
    // the focus on the page's tab. The move is made again, now that it can.
    if (m_pagesBuilt && !event->spontaneous())
        Timer7->start(200);
}

void TForm1::Timer10Timer()
{
    Timer10->stop();
    m_panel52->hide();
    m_image2->hide();
    processEventsDuringExchange();
    repaint();
}

void TForm1::HighlightActivePage()
{
    showServicePageCaption();
    colourTabCaptions();
    Timer7->start(200);
}

// The current tab's caption, and the service page's name beside the tabs, in
// the desktop's link colour, made to read on the tab whether the theme is
// light or dark; the other captions in the plain text colour.
void TForm1::colourTabCaptions()
{
    QTabBar* bar = m_ui->PageControl1->tabBar();
    const QColor accent = colours::accent(bar->palette(), bar->palette().color(QPalette::Window));
    if (m_servicePageCaption) {
        QPalette p = m_servicePageCaption->palette();
        p.setColor(QPalette::WindowText, accent);
        m_servicePageCaption->setPalette(p);
    }
    const int active = m_ui->PageControl1->currentIndex();
    // A hidden tab that is current still leaves a sliver of its caption at
    // the bar's edge; it is drawn in no colour at all.
    for (int i = 0; i < bar->count(); ++i)
        bar->setTabTextColor(i, !bar->isTabVisible(i) ? QColor(Qt::transparent)
                                : i == active         ? accent
                                                      : bar->palette().color(QPalette::WindowText));
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_pagesBuilt)
        colourTabCaptions();
}

void TForm1::PageControl1Change(int index)
{
    if (m_pagesBuilt && index >= 0)
        m_pages.page(index);
    HighlightActivePage();
    bool changed = false;
    for (Page* page : m_pages.list)
        changed = page->pageChanged(index) || changed;
    if (!changed)
        return;
    QCoreApplication::processEvents();
    repaint();
}

void TForm1::Timer7Timer()
{
    Timer7->stop();
    repaint();
    QCoreApplication::processEvents();
    const int page = m_ui->PageControl1->currentIndex();
    if (page < 0 || page >= int(m_pages.list.size()))
        return;
    QPushButton* button = m_pages.list[size_t(page)]->focusButton();
    if (button && button->isEnabled() && button->isVisible())
        button->setFocus(Qt::OtherFocusReason);
}

void TForm1::ShutDown()
{
    if (m_shutDownDone)
        return;
    m_shutDownDone = true;
    // Each file is saved on its own: one that cannot be written is reported,
    // and the others are still saved.
    SettingsFromLinkBar();
    for (Page* page : m_pages.list)
        page->shutDown(ShutPhase::BeforeLinkSaved);
    reportFileResult(SaveLinkSettings(m_link));
    // Closed before the pages were built (a quit signal during the splash):
    // they hold nothing of the user's, and the profile stays as it was.
    if (!m_pagesBuilt)
        return;
    for (Page* page : m_pages.list)
        page->shutDown(ShutPhase::ForProfile);
    reportFileResult(SaveCorrectionFile(kCorrectionFile, m_corrections));
    SaveProfileFile(kRecentProfile);
}

void TForm1::LockControlsForSearch(bool locked)
{
    lockControls(*this, locked);
    for (DeferredPage* page : m_pages.list)
        if (!page->isBuilt())
            page->whenBuilt([page, locked](Page&) { lockControls(page->sheet(), locked); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A search under way ends after its probe, and no reading goes on while
    // the shut-down asks and saves.
    for (Page* page : m_pages.list)
        page->stopPolls();
    ShutDown();
    event->accept();
}

} // namespace kve
