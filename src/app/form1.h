// SPDX-License-Identifier: MIT
#pragma once

#include "app/busy_cursor.h"
#include "device/device_context.h"
#include "device/device_params.h"
#include "link/any_serial_port.h"
#include "link/exchange_log.h"
#include "link/link_settings.h"
#include "link/modbus_master.h"
#include "link/open_port.h"
#include "link/port_keeper.h"
#include "link/port_map.h"
#include "link/unicast_transport.h"
#include "pages/pages.h"
#include "view/choice_lists.h"
#include "view/coefficient_files.h"
#include "view/link_control.h"
#include "view/page_index.h"
#include "view/poll_control.h"
#include "view/profile.h"
#include "view/traffic.h"
#include "view/write_guard.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QTimer;

namespace Ui {
class Form1;
}

namespace kve {

class Dialogs;
class TrafficMonitor;
class QtWaiter;
struct PageServices;

// The main window. Handlers keep their component-plus-event names; the logic
// they call lives in the layers below, which know nothing of widgets.
class TForm1 final : public QMainWindow, private PortFailureReporter, private LinkControl
{
    Q_OBJECT
public:
    // Runs the start-up sequence in the current working directory. A test
    // passes its own scripted dialogs; the window otherwise makes real boxes.
    // When the pages are built and start-up completes: before the constructor
    // returns, or once the first frame is on screen (the program's own start,
    // so the window appears at once).
    enum class StartMode
    {
        Now,
        AfterFirstFrame,
    };
    // startPage (0..10), when given, wins over the profile's page.
    explicit TForm1(Dialogs* dialogs = nullptr, QWidget* parent = nullptr, std::optional<int> startPage = {},
                    StartMode mode = StartMode::Now);
    ~TForm1() override;

    Ui::Form1& ui() { return *m_ui; }
    Dialogs& dialogs() { return *m_dialogs; }
    QtWaiter& waiter() { return *m_waiter; }

    // Runs the shut-down sequence once, whichever way the window is closed.
    void ShutDown();

    // The caption, the link bar's lists, the sensor page's design lists and
    // the hints; start-up runs it once, after the settings files are loaded.
    void FillHintsAndLists(const DesignListsView& design);

    LinkSettings& linkSettings() { return m_link; }
    // The ports that can be opened.
    const std::vector<uint16_t>& portList() const { return m_portList; }
    SerialPort& port() { return m_port; }
    RegisterTransport& transport() { return *m_transport; }
    DeviceParams& deviceParams() { return m_params; }
    // The bus, waits and register mirror every device operation works with.
    DeviceContext& device() { return *m_device; }
    PageServices& services() { return *m_services; }
    const InstalledPages& pages() const { return m_pages; }
    // The values of "corr.txt", carried from run to run.
    CorrectionSet& corrections() { return m_corrections; }
    ProfileValues& profile() { return m_profile; }
    const DesignLists& designLists() const { return m_design; }
    // Shows the box of a failed transaction, if its status calls for one.
    void reportExchange(ExchangeStatus status, uint16_t exception);
    // A message that must not stop the work under way or the start-up (a log
    // name refused, a log that is no regular file): the status line shows
    // it, beside the others of this run, each once. No box: a log is refused
    // in the middle of an exchange, and a box there would hold it up.
    void showNotice(const QString& text);
    // A short confirmation of a command that answers nothing else.
    void showConfirmation(const QString& text);

public Q_SLOTS:
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void PopupMenu1Popup();
    void Button1Click();
    void Button2Click();
    void PageControl1Change(int index);
    void Timer7Timer();
    void Timer10Timer();
    void SaveConfigurationClick();
    void RestoreConfigurationClick();
    void N2Click();
    void N3Click();
    // What may not change while the bus search runs: the link bar and the
    // device options that the pages send along with other values.
    void LockControlsForSearch(bool locked);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startFrame();
    void completeStartUp();
    void fillLinkBarLists();
    void ShowSplash();
    void HighlightActivePage();
    void makeTimers();
    void makeTrafficMonitor();
    void makeTabSheets();
    void makeServicePagesMenu(QMenu& view);
    void makeLanguageMenu(QMenu& view);
    void showServicePageCaption();
    void colourTabCaptions();
    void startPages(StartPhase phase);
    void pageBuilt(Page& page);

    // Settings profile
    void LoadProfileFile(const QString& path);
    void SaveProfileFile(const QString& path);
    int selectProfilePage(int pageIndex);
    void showProfilePages();
    std::vector<PageProfileKey> pageProfileKeys() const;
    void connectBackup();
    void placeSplash();

    // Link bar
    void ShowLinkRow() override;
    bool ReopenPort(bool report) override;
    void SettingsFromLinkBar();
    void ShowLinkSummary();
    void FillPortList();
    void linkBarChanged();
    void connectLinkBar();
    void reportFileResult(const FileResult& result);
    void reopenPort(PortFailureReporter* reporter);
    PortKind portKind() const override;

    void showPortFailure(const QString& title, const QString& text) override;
    void showPortFailureReason(const QString& title, const QString& text, const QString& reason) override;

    std::unique_ptr<Ui::Form1> m_ui;
    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs* m_dialogs;
    std::unique_ptr<QtWaiter> m_waiter;
    bool m_shutDownDone = false;
    bool m_pagesBuilt = false; // start-up has completed

    LinkSettings m_link;
    AnySerialPort m_port; // a device or a serial device server, as ports.dat says
    PortMap m_portMap;
    std::vector<uint16_t> m_portList;    // the ports that can be opened
    std::vector<uint16_t> m_portEntries; // the port box's entries: those and the configured one
    ExchangeLog m_exchangeLog;
    std::unique_ptr<ModbusMaster> m_master;
    // What every exchange of the window goes through: the master, refusing
    // address 0 at once.
    std::unique_ptr<UnicastTransport> m_unicast;
    // And a wait cursor over the window while a command's exchanges run.
    std::unique_ptr<BusyCursorTransport> m_transport;
    // Opens the port again by itself when its device comes back.
    std::unique_ptr<PortKeeper> m_keeper;
    TrafficRecorder m_traffic;
    TrafficMonitor* m_monitor = nullptr;
    DeviceParams m_params;
    ReadMarks m_readMarks;
    ProfileValues m_profile;
    DesignLists m_design;
    bool m_monitorSized = false;
    bool m_confirmationsWired = false;
    QStringList m_notices;
    std::optional<int> m_startPage;
    CorrectionSet m_corrections;
    std::unique_ptr<DeviceContext> m_device;
    std::unique_ptr<PageServices> m_services;
    std::array<QWidget*, kPageCount> m_sheets{};
    InstalledPages m_pages;
    PollControl* m_poll = nullptr; // every page's cyclic reading (measured value, line poll)
    // Set while the program itself fills the link bar, so that doing so does
    // not reopen the port at every control.
    bool m_linkEventsSuppressed = true;

    QLabel* m_servicePageCaption = nullptr; // the active page's caption when it has no tab
    QWidget* m_panel52 = nullptr;           // splash panel
    QLabel* m_image2 = nullptr;             // splash picture

    // One-shot timers, named as the handlers that use them expect. Timer3,
    // Timer5 and Timer6, the cyclic polls, belong to their pages.
    QTimer* Timer7 = nullptr;
    QTimer* Timer8 = nullptr;
    QTimer* Timer9 = nullptr;
    QTimer* Timer10 = nullptr;
};

// The application's version as the caption and the splash show it.
inline constexpr const char* kVersionText = "0.0.19";

} // namespace kve
