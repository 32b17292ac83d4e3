// SPDX-License-Identifier: MIT
// "Инвентаризация линии…" on the search page: the search with the page's
// settings, then every device found checked and read, written into a new
// folder with its reports, and compared with the inventory before it. It runs
// inside the button's handler as the search does; the search's stop button
// ends it after the probe or the group under way.
#include "files/whole_file.h"
#include "pages/page_services.h"
#include "pages/search_page.h"
#include "ui_search_page.h"
#include "view/inventory.h"
#include "view/inventory_compare.h"
#include "view/inventory_report.h"
#include "view/poll_control.h"

#include <QDateTime>
#include <QDir>
#include <QSysInfo>

namespace kve {

namespace {

class PageInventoryHost final : public InventoryHost
{
public:
    PageInventoryHost(SearchPage& page, SearchHost& search, std::function<bool()> stop)
        : m_page(page), m_search(search), m_stop(std::move(stop))
    {
    }
    void ShowProbe(const SearchProbe& probe) override { m_search.ShowProbe(probe); }
    void ShowProgress(const QString& text) override
    {
        m_page.ui().Panel38->setText(text);
        m_page.ui().PanelSearchLeft->clear();
        m_page.ui().Panel38->repaint();
    }
    void ProcessEvents() override { m_search.ProcessEvents(); }
    bool StopRequested() override { return m_stop(); }

private:
    SearchPage& m_page;
    SearchHost& m_search;
    std::function<bool()> m_stop;
};

QString operatorName()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

} // namespace

void SearchPage::ButtonInventoryClick()
{
    if (m_running)
        return;
    GatherSearchSettings();
    Dialogs& dialogs = m_services.dialogs;
    const QString dir = dialogs.folderName(tr("Папка для инвентаризации линии"));
    if (dir.isEmpty())
        return;
    // Made before the search, so that a folder that cannot be written is
    // known before a quarter of an hour of probing.
    const Gathered<QString> folder = MakeInventoryFolder(dir, QDateTime::currentDateTime());
    if (!folder.ok()) {
        dialogs.error(folder.error);
        return;
    }
    std::optional<PreviousInventory> previous;
    QStringList problems;
    if (const QString newest = NewestInventoryFolder(dir, folder.value); !newest.isEmpty()) {
        Gathered<PreviousInventory> loaded = LoadPreviousInventory(newest);
        if (loaded.ok())
            previous = std::move(loaded.value);
        else
            problems << loaded.error;
    }

    InventoryRequest request;
    request.search = m_settings;
    request.mode = fastSearch() ? SearchMode::Fast : SearchMode::Standard;
    request.operatorName = operatorName().toStdString();
    request.host = QSysInfo::machineHostName().toStdString();
    if (m_services.port) {
        const PortIdentity port = m_services.port();
        request.port = port.devicePath.toStdString();
        request.portEntry = port.name.toStdString();
    }

    m_running = true;
    LockControlsForSearch();
    m_poll.StopCyclicPoll();
    m_searching = true;
    ClearFoundList();
    m_running = true;
    m_searchClock.start();
    PageInventoryHost host(*this, *this, [this] { return !m_running; });
    const Inventory inventory = RunInventory(m_services.device, m_services.link, m_services.linkChanges(), host,
                                             request);
    m_running = false;
    m_searching = false;

    // The devices that answered stay in the list, to be taken as the link.
    size_t listed = 0;
    for (const InventoryDevice& device : inventory.devices)
        if (device.state != InventoryState::Collision && device.state != InventoryState::Garbled
            && listed < m_found.size())
            m_found[listed++] = device.link;
    ShowFoundList();

    const std::vector<std::string> dumpFiles = InventoryDumpFiles(inventory);
    const InventoryChanges changes = previous ? CompareInventories(*previous, inventory, dumpFiles)
                                              : InventoryChanges{};
    for (const QString& failure : SaveInventory(folder.value, inventory, changes))
        problems << failure;
    m_ui->PanelSearchLeft->clear();
    m_ui->Panel38->setText(tr("Инвентаризация: приборов %1, записана в %2")
                               .arg(inventory.devices.size())
                               .arg(QDir::toNativeSeparators(folder.value)));
    // The inventory has put the link back and reopened the port.
    m_services.linkChanges().ShowLinkRow();
    UnlockControlsForSearch();

    if (!problems.isEmpty())
        dialogs.error(problems.join(u'\n'));
    const QString report = QDir(folder.value).filePath(QStringLiteral("inventory.html"));
    const QString done = inventory.stopped ? tr("Инвентаризация остановлена; прочитанное записано в папку %1.")
                                           : tr("Инвентаризация линии записана в папку %1.");
    if (QFileInfo::exists(report)
        && dialogs.ask(tr("Инвентаризация линии"),
                       done.arg(QDir::toNativeSeparators(folder.value)) + tr("\n\nОткрыть отчет?"),
                       DialogIcon::Information)
        && !dialogs.openFile(report))
        dialogs.error(
            tr("Не удалось открыть отчет %1: нет программы для просмотра HTML.").arg(QDir::toNativeSeparators(report)));
}

} // namespace kve
