#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class MetranPage;
}

namespace kve {

class BusyPanel;
class PollControl;
struct PageServices;

// The page "Совместимость с Метраном": descriptive parameters the device keeps for Metran compatibility.
class MetranPage final : public QWidget
{
    Q_OBJECT
public:
    MetranPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~MetranPage() override;

    Ui::MetranPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::MetranPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusyPanel* m_panel47 = nullptr;
};

} // namespace kve
