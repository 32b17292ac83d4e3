#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class AdcPage;
}

namespace kve {

// The ADC settings page: limit codes, conversion time, gains, averaging and the supply check.
class AdcPage final : public QWidget
{
    Q_OBJECT
public:
    explicit AdcPage(QWidget* parent = nullptr);
    ~AdcPage() override;

    Ui::AdcPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::AdcPage> m_ui;
};

} // namespace kve
