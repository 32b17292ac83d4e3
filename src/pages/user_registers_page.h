#pragma once

#include <QWidget>

#include <memory>

class QTableWidget;

namespace Ui {
class UserRegistersPage;
}

namespace kve {

class BusyPanel;
class PollControl;
struct PageServices;

// The page "Пользовательские регистры": eight free 16-bit registers in a grid, edited in hex.
class UserRegistersPage final : public QWidget
{
    Q_OBJECT
public:
    UserRegistersPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~UserRegistersPage() override;

    Ui::UserRegistersPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::UserRegistersPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusyPanel* m_panel48 = nullptr;
};

// Gives the grid StringGrid1 its nine rows and two columns: the title row
// "Регистр" / "Значение", the register addresses 0xFFF8 to 0xFFFF down the
// first column, and empty value cells. The grid is then sized to its cells,
// so that it never needs a scroll bar.
void layOutUserRegisterGrid(QTableWidget& grid);

} // namespace kve
