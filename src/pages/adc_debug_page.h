#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class AdcDebugPage;
}

namespace kve {

class PollControl;
struct PageServices;

// The ADC diagnostics page: raw codes, their share of full scale with a bar,
// and the minimum, maximum and spread of the two main channels.
class AdcDebugPage final : public QWidget
{
    Q_OBJECT
public:
    AdcDebugPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~AdcDebugPage() override;

    Ui::AdcDebugPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::AdcDebugPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
};

} // namespace kve
