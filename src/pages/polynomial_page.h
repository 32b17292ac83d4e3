#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class PolynomialPage;
}

namespace kve {

// The calibration polynomial page: the 67 coefficients laid out as the device
// holds them, their files and the sensor-head functions.
class PolynomialPage final : public QWidget
{
    Q_OBJECT
public:
    explicit PolynomialPage(QWidget* parent = nullptr);
    ~PolynomialPage() override;

    Ui::PolynomialPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::PolynomialPage> m_ui;
};

} // namespace kve
