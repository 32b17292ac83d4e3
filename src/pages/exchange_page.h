#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class ExchangePage;
}

namespace kve {

class BusyPanel;
class PollControl;
struct PageServices;

// The page "Параметры обмена": the device's own link parameters, the extra byte gaps and its identity data.
class ExchangePage final : public QWidget
{
    Q_OBJECT
public:
    ExchangePage(PageServices& services, PollControl& poll, QWidget* parent);
    ~ExchangePage() override;

    Ui::ExchangePage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::ExchangePage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusyPanel* m_panel46 = nullptr;
};

} // namespace kve
