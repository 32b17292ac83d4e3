#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class PolynomialPage;
}

namespace kve {

class BusyPanel;
class PollControl;
struct PageServices;

// The calibration polynomial page: the 67 coefficients laid out as the device
// holds them, their files and the sensor-head functions.
class PolynomialPage final : public QWidget
{
    Q_OBJECT
public:
    PolynomialPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~PolynomialPage() override;

    Ui::PolynomialPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::PolynomialPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusyPanel* m_panel45 = nullptr;
};

} // namespace kve
