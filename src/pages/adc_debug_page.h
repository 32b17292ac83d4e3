#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class AdcDebugPage;
}

namespace kve {

// The ADC diagnostics page: raw codes, their share of full scale with a bar,
// and the minimum, maximum and spread of the two main channels.
class AdcDebugPage final : public QWidget
{
    Q_OBJECT
public:
    explicit AdcDebugPage(QWidget* parent = nullptr);
    ~AdcDebugPage() override;

    Ui::AdcDebugPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::AdcDebugPage> m_ui;
};

} // namespace kve
