// SPDX-License-Identifier: MIT
#pragma once

#include "pages/page.h"
#include <QWidget>

#include <memory>

namespace Ui {
class AdcPage;
}

namespace kve {

class PollControl;
struct AdcSettingsFields;
struct PageServices;

// The ADC settings page: limit codes, conversion time, gains, averaging, the
// cycles before an automatic calibration and the supply check.
class AdcPage final : public QWidget, public Page
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPageAdc, "TabSheet3", QT_TRANSLATE_NOOP("kve::PageTab", "АЦП"), false,
                                     "Button16"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;
    void startUp(StartPhase phase) override;
    void shutDown(ShutPhase phase) override;
    void showProfileValues() override;
    bool checkProfileFields() override;

    AdcPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~AdcPage() override;

    Ui::AdcPage& ui() { return *m_ui; }

    // The values held (from a read, or from the profile at start-up); every
    // field ends white.
    void ShowAdcSettings();
    // Takes the fields into the device mirror; false, after the box naming
    // the first field that is not a value, when one is not (nothing is taken
    // then). The profile's save uses it too.
    bool GatherAdcSettings();
    // For shut-down, without messages (cycles 2400, a bad code 0 and unused).
    void GatherAdcSettingsQuietly();

public Q_SLOTS:
    void Button16Click();
    void Button17Click();

private:
    AdcSettingsFields fields() const;
    void markAllClean();

    std::unique_ptr<Ui::AdcPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
};

} // namespace kve
