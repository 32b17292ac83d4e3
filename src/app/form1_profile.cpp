// The settings profile in the window: loaded at start-up and from the menu,
// saved at shut-down and from the menu, and carried to and from every page
// that shows one of its values.
#include "app/form1.h"

#include "pages/adc_debug_page.h"
#include "pages/adc_page.h"
#include "pages/exchange_page.h"
#include "pages/measurement_page.h"
#include "pages/metran_page.h"
#include "pages/polynomial_page.h"
#include "pages/processing_debug_page.h"
#include "pages/search_page.h"
#include "pages/sensor_page.h"
#include "pages/user_registers_page.h"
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

void TForm1::LoadProfileFile(const QString& path)
{
    const ProfileWindow window{[this](int page) { return selectProfilePage(page); },
                               [this] { m_pages.userRegisters->ClearRowMarks(); },
                               [this](const QString& text) { showNotice(text); }};
    reportFileResult(LoadProfile(path, m_params, m_profile, m_design, window));
    applyProfile();
}

// The program settings of the profile go to the pages that use them.
void TForm1::applyProfile()
{
    m_pages.measurement->setMeasurementLogEnabled(m_profile.measurementLog != 0);
    m_pages.measurement->setMeasurementLogName(m_profile.measurementLogName);
    m_pages.processingDebug->setProcessingLogEnabled(m_profile.processingLog != 0);
    m_pages.processingDebug->setProcessingLogName(m_profile.processingLogName);
    m_pages.adcDebug->setAdcLogEnabled(m_profile.adcLog != 0);
    m_pages.adcDebug->setAdcLogName(m_profile.adcLogName);
    m_pages.sensor->setAdjustSettings(
        {m_profile.zeroTarget, m_profile.spanTarget, m_profile.zeroCount, m_profile.spanCount});
    m_pages.sensor->setDesignChoice(
        {m_profile.designTypeIndex, m_profile.designPressureIndex, m_profile.designUnitIndex});
    m_pages.search->setSearchSettings(SearchSettingsFromChoices(m_profile.search));
    m_pages.search->setFastSearch(m_profile.fastSearch);
    // The long serial view is not taken: the exchange page starts in the
    // short view and shows what its box says.
}

// And back, before the profile is saved.
void TForm1::gatherProfile()
{
    m_profile.measurementLog = m_pages.measurement->measurementLogEnabled() ? 1 : 0;
    m_profile.measurementLogName = m_pages.measurement->measurementLogName();
    m_profile.processingLog = m_pages.processingDebug->processingLogEnabled() ? 1 : 0;
    m_profile.processingLogName = m_pages.processingDebug->processingLogName();
    m_profile.adcLog = m_pages.adcDebug->adcLogEnabled() ? 1 : 0;
    m_profile.adcLogName = m_pages.adcDebug->adcLogName();
    const AdjustSettings& adjust = m_pages.sensor->adjustSettings();
    m_profile.zeroTarget = adjust.zeroTarget;
    m_profile.spanTarget = adjust.spanTarget;
    m_profile.zeroCount = adjust.zeroCount;
    m_profile.spanCount = adjust.spanCount;
    const SensorPage::DesignChoice& design = m_pages.sensor->designChoice();
    m_profile.designTypeIndex = uint16_t(design.model);
    m_profile.designPressureIndex = uint16_t(design.upperLimit);
    m_profile.designUnitIndex = uint16_t(design.unit);
    m_profile.search = SearchChoicesFromSettings(m_pages.search->searchSettings());
    m_profile.fastSearch = m_pages.search->fastSearch();
    m_profile.longSerial = m_pages.exchange->longSerialView() ? 1 : 0;
}

// Every page that shows a value of the profile shows it again: a menu load
// must not leave a page with old values that the shut-down would then write
// back over the loaded ones.
void TForm1::showProfilePages()
{
    m_pages.sensor->ShowSensorSettings();
    m_pages.adc->ShowAdcSettings();
    m_pages.sensor->ShowDesignType();
    m_pages.sensor->ShowUserText();
    m_pages.sensor->ShowAdjustFields();
    m_pages.polynomials->ShowPolynomials();
    m_pages.metran->ShowMetranParams();
    m_pages.userRegisters->ShowUserRegisters();
    m_pages.search->ShowSearchSettings();
    m_pages.exchange->ShowExchangePage();
    ShowLinkRow(); // the log switches
}

void TForm1::SaveProfileFile(const QString& path)
{
    gatherProfile();
    // The tab's place among the tabs shown, as the file has always kept it.
    QTabBar* bar = m_ui->PageControl1->tabBar();
    const int active = m_ui->PageControl1->currentIndex();
    int visibleTab = 0;
    for (int i = 0; i < active; ++i)
        if (bar->isTabVisible(i))
            ++visibleTab;
    reportFileResult(SaveProfile(path, m_params, m_profile, active, visibleTab));
}

void TForm1::N2Click()
{
    if (!m_pagesBuilt)
        return;
    const QString path = m_dialogs->openFileName(QStringLiteral("Прочитать профиль настроек"), QString());
    if (path.isEmpty())
        return;
    LoadProfileFile(path);
    showProfilePages();
}

void TForm1::N3Click()
{
    if (!m_pagesBuilt)
        return;
    const QString chosen = m_dialogs->saveFileName(QStringLiteral("Записать профиль настроек"), QString());
    if (chosen.isEmpty())
        return;
    // The checking gathers first, the exchange page, the ADC page and the
    // sensor page in this order: a field that is not a value stops the save
    // with its own message, and nothing is written.
    if (!m_pages.exchange->GatherExchangePage() || !m_pages.exchange->GatherByteGaps()
        || !m_pages.adc->GatherAdcSettings() || !m_pages.sensor->GatherSensorSettings())
        return;
    m_pages.sensor->GatherDesignType();
    m_pages.sensor->GatherUserText();
    // The pages that are not checked are still taken as they show.
    m_pages.sensor->GatherSensorSettingsForProfile();
    m_pages.polynomials->GatherPolynomialsQuietly();
    m_pages.metran->GatherMetranParams();
    m_pages.userRegisters->GatherUserRegisters();
    m_pages.search->GatherSearchSettings();
    SaveProfileFile(ProfileSaveName(chosen));
}

} // namespace kve
