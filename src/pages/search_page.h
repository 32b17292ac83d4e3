#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class SearchPage;
}

namespace kve {

class PollControl;
struct PageServices;

// The page "Поиск": which baud rates, parities and addresses the bus search tries, and what it found.
class SearchPage final : public QWidget
{
    Q_OBJECT
public:
    SearchPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~SearchPage() override;

    Ui::SearchPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::SearchPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
};

} // namespace kve
