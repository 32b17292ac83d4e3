// SPDX-License-Identifier: MIT
#pragma once

#include "link/transport.h"
#include "pages/page.h"

#include <QWidget>

#include <array>
#include <memory>

class QLineEdit;

namespace Ui {
class PolynomialPage;
}

namespace kve {

class BusyPanel;
class PollControl;
class UnlockedWrites;
struct PageServices;
struct DeviceContext;

// The calibration polynomial page: the 67 coefficients laid out as the device
// holds them, their files and the sensor-head functions. The coefficients are
// the device mirror's PolynomialSet, which the settings profile fills from and
// saves to "poly_res.pol" (view/coefficient_files.h).
class PolynomialPage final : public QWidget, public Page
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPagePolynomials, "TabSheet4", QT_TRANSLATE_NOOP("kve::PageTab", "Градуировки"),
                                     false, "Button22"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;
    void startUp(StartPhase phase) override;
    void shutDown(ShutPhase phase) override;
    void showProfileValues() override;
    void gatherProfileFields() override;

    PolynomialPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~PolynomialPage() override;

    Ui::PolynomialPage& ui() { return *m_ui; }

    // Start-up: "Считать из головки" enabled, no busy text, the load error
    // codes cleared.
    void StartUp();

    // The coefficients in "%-E" and the head-number check box from XHCHK.
    void ShowPolynomials();
    // Takes every field into the coefficients and bit 0 of XHCHK from the
    // box; false, after the box naming the first field that is not a number,
    // when one is not (nothing is taken then).
    bool GatherPolynomials();
    // For shut-down: a field that is not a number gives 0.0.
    void GatherPolynomialsQuietly();

    bool PolynomialsUnread() const;

public Q_SLOTS:
    void Button18Click();
    void Button19Click();
    void Button20Click();
    void Button21Click();
    void Button22Click();
    void Button23Click();
    void BitBtn2Click();
    void BitBtn3Click();

private:
    std::array<QLineEdit*, 67> coefficientFields() const;
    void awaitHeadReload();
    // Whether a protected write went through; its first failure is reported.
    bool succeeded(const UnlockedWrites& writes);
    // Reads, under the busy panel, what a write sends back without owning it,
    // then puts the box's bit into XHCHK; false after a failed read, which
    // has been reported with `unread` (nothing is written then).
    bool readKeptWords(const QString& busyText, ExchangeStatus (*read)(DeviceContext&, uint16_t&),
                       const QString& unread);

    std::unique_ptr<Ui::PolynomialPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusyPanel* m_panel45 = nullptr;
};

} // namespace kve
