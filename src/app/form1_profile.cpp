// SPDX-License-Identifier: MIT
// The settings profile in the window: loaded at start-up and from the menu,
// saved at shut-down and from the menu, and carried to and from every page
// that shows one of its values.
#include "app/form1.h"

#include "ui_form1.h"
#include "view/dialogs.h"

#include <QTabBar>

#include <utility>

namespace kve {

// The page the profile names becomes the active one, hidden ones included; a
// number that names no page leaves the page shown as it is.
int TForm1::selectProfilePage(int pageIndex)
{
    // The command line's page counts once, at start-up; a profile loaded from
    // the menu later chooses its own.
    if (m_startPage)
        pageIndex = *std::exchange(m_startPage, std::nullopt);
    if (pageIndex >= 0 && pageIndex < kPageCount)
        m_ui->PageControl1->setCurrentIndex(pageIndex);
    m_ui->PageControl1->repaint();
    return m_ui->PageControl1->currentIndex();
}

// The keys the pages keep in the profile beyond those it has always had.
std::vector<PageProfileKey> TForm1::pageProfileKeys() const
{
    std::vector<PageProfileKey> keys;
    for (const DeferredPage* page : m_pages.list)
        for (const PageProfileKey& key : page->profileKeys())
            keys.push_back(key);
    return keys;
}

void TForm1::LoadProfileFile(const QString& path)
{
    const ProfileWindow window{[this](int page) { return selectProfilePage(page); },
                               [this](const QString& text) { showNotice(text); }};
    reportFileResult(LoadProfile(path, m_params, m_profile, m_design, window, pageProfileKeys()));
    // The program settings of the profile go to the pages that use them.
    for (Page* page : m_pages.list)
        page->showProfile(m_profile);
}

// Every page that shows a value of the profile shows it again: a menu load
// must not leave a page with old values that the shut-down would then write
// back over the loaded ones.
void TForm1::showProfilePages()
{
    for (Page* page : m_pages.list)
        page->showProfileValues();
    ShowLinkRow(); // the log switches
}

void TForm1::SaveProfileFile(const QString& path)
{
    for (Page* page : m_pages.list)
        page->gatherProfile(m_profile);
    // The tab's place among the tabs shown, as the file has always kept it.
    QTabBar* bar = m_ui->PageControl1->tabBar();
    const int active = m_ui->PageControl1->currentIndex();
    int visibleTab = 0;
    for (int i = 0; i < active; ++i)
        if (bar->isTabVisible(i))
            ++visibleTab;
    reportFileResult(SaveProfile(path, m_params, m_profile, active, visibleTab, pageProfileKeys()));
}

void TForm1::N2Click()
{
    if (!m_pagesBuilt)
        return;
    const QString path = m_dialogs->openFileName(tr("Прочитать профиль настроек"), ProfileFileFilter());
    if (path.isEmpty())
        return;
    LoadProfileFile(path);
    showProfilePages();
}

void TForm1::N3Click()
{
    if (!m_pagesBuilt)
        return;
    const QString chosen = m_dialogs->saveFileName(tr("Записать профиль настроек"), ProfileFileFilter());
    if (chosen.isEmpty())
        return;
    // The checking gathers first, from the last page to the first, as the
    // save has always checked them (the exchange page, the ADC page, the
    // sensor page): a field that is not a value stops the save with its own
    // message, and nothing is written.
    for (auto page = m_pages.list.rbegin(); page != m_pages.list.rend(); ++page)
        if (!(*page)->checkProfileFields())
            return;
    // The pages that are not checked are still taken as they show.
    for (Page* page : m_pages.list)
        page->gatherProfileFields();
    SaveProfileFile(ProfileSaveName(chosen));
}

} // namespace kve
