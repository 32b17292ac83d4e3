// SPDX-License-Identifier: MIT
#pragma once

#include "pages/page.h"
#include "view/exchange_view.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ExchangePage;
}

namespace kve {

class BusyPanel;
class PollControl;
struct PageServices;

// The page "Параметры обмена": the device's own link parameters, the extra byte gaps and its identity data.
// After the link parameters have been written the PC follows the device to
// its new link, through the window's LinkControl.
class ExchangePage final : public QWidget, public Page
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPageExchange, "TabSheet5", QT_TRANSLATE_NOOP("kve::PageTab", "Параметры обмена"),
                                     true, "Button32"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;
    void startUp(StartPhase phase) override;
    void shutDown(ShutPhase phase) override;
    void gatherProfile(ProfileValues& profile) const override;
    void showProfileValues() override;
    bool checkProfileFields() override;
    void linkShown() override;

    ExchangePage(PageServices& services, PollControl& poll, QWidget* parent);
    ~ExchangePage() override;

    Ui::ExchangePage& ui() { return *m_ui; }

    // Start-up: the link settings' reply delay and network address become
    // the values to write (the settings profile may override them later);
    // without a rate, 19200 without parity.
    void TakeLinkSettings();
    // Fills the page from the values to write.
    void ShowExchangePage();
    // Takes every field into the values to write; false (after its message)
    // at the first field that is not a value.
    bool GatherExchangePage();
    bool GatherLinkParams();
    void ShowByteGaps();
    // The two byte gaps into the link settings, then shown again.
    bool GatherByteGaps(); // false: a gap is not a number from 0 to 255, and was said so
    // The serial number shown as one long number (kept in the settings profile).
    bool longSerialView() const;
    // A device taken from the search's list: its address is the one to write.
    void SelectNewAddress(uint16_t address);
    // The PC's link has moved (the link bar, INIT, a found device taken): the
    // device is now reached at that rate, parity and address, so those
    // become the values to write, and one "Записать" does not move it back
    // to whatever the page showed before. A change of the port alone leaves
    // the values the user chose.
    void ShowLinkInUse();

public Q_SLOTS:
    void Button24Click();
    void Button25Click();
    void Button26Click();
    void Button27Click();
    void Button28Click();
    void Button29Click();
    void Button30Click();
    void Button31Click();
    void Button32Click();
    void Button33Click();
    void CheckBox19Click();
    void CheckBox20Click();
    void CheckBox34Click();

private:
    ExchangeFields fields() const;
    void showParitySummary();
    void showSerialFields(const QString& high, const QString& low, const QString& whole, bool longView);
    // The identity question with the busy panel out of its way.
    bool confirmIdentity();
    // Whether the address to write is one the device can keep answering at;
    // says why not.
    bool newAddressAllowed();
    bool lineChangeAllowed();
    void followDevice();
    void reportFailure(ExchangeStatus status, uint16_t exception);

    std::unique_ptr<Ui::ExchangePage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusyPanel* m_panel46 = nullptr;
    // The rate, parity and address of the link the page last took.
    struct LinkInUse
    {
        uint16_t baudIndex = 0;
        uint16_t parity = 0;
        uint16_t address = 0;
        bool operator==(const LinkInUse&) const = default;
    };
    LinkInUse m_linkTaken;
};

} // namespace kve
