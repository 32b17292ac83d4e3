#pragma once

#include "link/transport.h"
#include "view/choice_lists.h"
#include "view/trim_view.h"

#include <QWidget>

#include <memory>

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
// adjustment runs.
class SensorPage final : public QWidget
{
    Q_OBJECT
public:
    SensorPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~SensorPage() override;

    Ui::SensorPage& ui() { return *m_ui; }

    // Fills the unit, damping and display-digit lists and the design-type,
    // pressure and unit choosers (from the design lists), and empties the
    // range fields; runs once at start-up, before the page shows its values.
    void FillLists(const DesignListsView& design);

    // Gives the unit labels of the overlay the colour of the picture under
    // their top-left corner, so that they blend into it.
    void blendAdjustLabels();

    // Start-up, after the lists are filled: the page shows the values held
    // (those of the settings profile).
    void StartUp();
    // Shut-down: the values the settings profile keeps are taken from the
    // fields, silently.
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

    // Values the settings profile keeps besides the register mirror.
    struct DesignChoice
    {
        int model = 0;      // ComboBox4
        int upperLimit = 0; // ComboBox5
        int unit = 0;       // ComboBox6
    };
    const DesignChoice& designChoice() const { return m_design; }
    void setDesignChoice(const DesignChoice& choice) { m_design = choice; }

public Q_SLOTS:
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void ComboBox7Change();
    void BitBtn1Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintAdjustPicture();
    void placeAdjustPanel();
    void connectHandlers();
    void markSettingsClean();
    void showUnitText(const QString& text);
    void showAfterSettingsRead();
    void factorySettings(bool restore);
    // Reads the settings into the register mirror with Panel51; false after a
    // failure, which has been reported.
    bool readSettings();

    std::unique_ptr<Ui::SensorPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusyPanel* m_panel51 = nullptr;

    DesignChoice m_design;
};

} // namespace kve
