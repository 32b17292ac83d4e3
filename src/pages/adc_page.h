#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class AdcPage;
}

namespace kve {

class PollControl;
struct PageServices;

// The ADC settings page: limit codes, conversion time, gains, averaging and the supply check.
class AdcPage final : public QWidget
{
    Q_OBJECT
public:
    AdcPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~AdcPage() override;

    Ui::AdcPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::AdcPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
};

} // namespace kve
