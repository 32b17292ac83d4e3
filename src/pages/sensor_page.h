#pragma once

#include "view/choice_lists.h"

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

    // Fills the design-type, pressure and unit choosers from the design lists
    // and empties the range fields; runs once at start-up, before the page
    // shows its values.
    void FillLists(const DesignListsView& design);

    // Gives the unit labels of the overlay the colour of the picture under
    // their top-left corner, so that they blend into it.
    void blendAdjustLabels();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintAdjustPicture();
    void placeAdjustPanel();

    std::unique_ptr<Ui::SensorPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusyPanel* m_panel51 = nullptr;
};

} // namespace kve
