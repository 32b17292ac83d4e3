// SPDX-License-Identifier: MIT
#pragma once

#include "link/transport.h"
#include "pages/page.h"
#include "view/choice_lists.h"
#include "view/sensor_adjustment.h"
#include "view/trim_view.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace Ui {
class SensorPage;
}

namespace kve {

class BusyPanel;
class PollControl;
struct PageServices;

// The sensor settings page with its manual trim group, and the adjustment
// overlay Panel41 that lies over the page while a semi-automatic zero or span
// adjustment runs. The settings handlers live in sensor_page.cpp, the trim
// and the overlay in sensor_adjust.cpp.
class SensorPage final : public QWidget, public Page
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPageSensor, "TabSheet2", QT_TRANSLATE_NOOP("kve::PageTab", "Настройки датчика"),
                                     true, "Button9"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;
    void startUp(StartPhase phase) override;
    void shutDown(ShutPhase phase) override;
    void fillDesignLists(const DesignListsView& design) override;
    void showProfile(const ProfileValues& profile) override;
    void gatherProfile(ProfileValues& profile) const override;
    void showProfileValues() override;
    bool checkProfileFields() override;
    void gatherProfileFields() override;
    bool pageChanged(int activePage) override;

    SensorPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~SensorPage() override;

    Ui::SensorPage& ui() { return *m_ui; }

    // Fills the unit, damping and display-digit lists and the design-type,
    // pressure and unit choosers (from the design lists), and empties the
    // range fields; runs once at start-up, before the page shows its values.
    void FillLists(const DesignListsView& design);

    // Start-up, after the lists are filled: no adjustment, and the page shows
    // the values held (those of the settings profile).
    void StartUp();
    // Shut-down: the values the settings profile keeps are taken from the
    // fields, silently. A transmitter the overlay unlocked is locked again.
    void ShutDown();

    // Settings.
    void ShowSensorSettings();
    void ShowUserText();
    void ShowDesignType();
    void ShowSensorInfo();
    // Takes the settings fields into the register mirror before a write;
    // false when a field is not a number (its message has been shown).
    bool GatherSensorSettings();
    void GatherSensorSettingsForProfile();
    void GatherUserText();
    // The design-type text of Edit7, for the profile.
    void GatherDesignType();

    // Manual trim.
    void ShowTrim();
    bool GatherTrim();

    // Adjustment overlay.
    void ShowAdjustFields();
    void ShowAdjustValue(float value, uint16_t errorWord, uint16_t statp);
    bool GatherAdjustFields();
    void CalculateZero();
    void CalculateSpan();
    void EnablePageControls() { setPageControlsEnabled(true); }
    void DisablePageControls() { setPageControlsEnabled(false); }
    void EnablePanelButtons() { setPanelButtonsEnabled(true); }
    void DisablePanelButtons() { setPanelButtonsEnabled(false); }
    // The overlay was opened successfully: its calculations and writes are allowed.
    bool AdjustPanelOpen() const { return m_adjustOpen; }
    // The window shows another page: the overlay closes, a running
    // adjustment ends without a result, and the transmitter the overlay
    // unlocked is locked again once whatever runs has returned.
    void AbandonAdjustment();

    // Values the settings profile keeps besides the register mirror.
    const AdjustSettings& adjustSettings() const { return m_adjust; }
    void setAdjustSettings(const AdjustSettings& settings) { m_adjust = settings; }
    struct DesignChoice
    {
        int model = 0;      // ComboBox4
        int upperLimit = 0; // ComboBox5
        int unit = 0;       // ComboBox6
    };
    void setDesignChoice(const DesignChoice& choice) { m_design = choice; }

public Q_SLOTS:
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void ComboBox7Change();
    void BitBtn1Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void Button49Click();
    void Button50Click();
    void Button51Click();
    void Button52Click();
    void Button53Click();
    void Button54Click();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Never smaller than the adjustment overlay, which keeps its size: where
    // the window is too small the page scrolls rather than cut the overlay.
    QSize minimumSizeHint() const override;

private:
    class PanelOperation;
    // The overlay as the adjustment sees it: Panel43, the fields, Panel42 and
    // AdjustPanelOpen.
    class OverlayHost final : public AdjustmentHost
    {
    public:
        explicit OverlayHost(SensorPage& page) : m_page(page) {}
        void showStatus(const QString& text) override;
        void showFields() override;
        void showValue(float value, uint16_t errorWord, uint16_t statp) override;
        void readingTaken() override;
        bool wanted() const override;
        void readSettings() override;

    private:
        SensorPage& m_page;
    };

    void paintAdjustPicture();
    void placeAdjustPanel();
    void connectHandlers();
    void setPageControlsEnabled(bool enabled);
    void setPanelButtonsEnabled(bool enabled);
    void markSettingsClean();
    void showUnitText(const QString& text);
    enum class SettingsReadReport
    {
        Box,
        StatusLine
    };
    void showAfterSettingsRead(SettingsReadReport report = SettingsReadReport::Box);
    void factorySettings(bool restore);
    // Reads the settings into the register mirror with Panel51; false after a
    // failure, which has been reported.
    bool readSettings();
    void showPanelBusy(const QString& text);
    void hidePanelBusy();
    void showStatus(const QString& text);
    // The overlay's write of a calculated result (Button51Click, Button53Click).
    void makeAdjustment();
    void writeAdjustment(bool zero);
    void restoreWriteProtection();
    void recordAdjustment(bool zero);
    void refreshAdjustValue();
    // The sensor range held came from the transmitter now on the link, this
    // run; else the manual trim reads it first (false after a failed read,
    // reported, nothing written).
    bool rangeReadFromThisDevice() const;
    bool readRangeForTrim();
    void noteRangeRead();
    // Shows why the group cannot be written, if it cannot; true when it can.
    bool refuseUnwritable(TrimGroup group);

    std::unique_ptr<Ui::SensorPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusyPanel* m_panel51 = nullptr;

    AdjustSettings m_adjust;
    DesignChoice m_design;
    bool m_adjustOpen = false;  // AdjustPanelOpen
    bool m_panelShown = false;  // Panel41 is over the page
    int m_panelRunning = 0;     // overlay handlers running (they nest inside waits)
    bool m_lockPending = false; // the overlay was left while one ran
    // The adjustment's exchanges and questions, shared with kvectl adjust.
    // Its opening sends the unlock words; the overlay's close locks again, and
    // only then (a lock for nothing would cost a silent device two time-outs).
    std::unique_ptr<OverlayHost> m_overlayHost;
    std::unique_ptr<SensorAdjustment> m_adjustment;
    // Where and what the last read of the sensor range brought.
    struct RangeRead
    {
        uint16_t port = 0;
        uint16_t address = 0;
        float min = 0.0f;
        float max = 0.0f;
    };
    std::optional<RangeRead> m_rangeRead;
};

} // namespace kve
