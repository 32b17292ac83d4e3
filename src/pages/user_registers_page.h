// SPDX-License-Identifier: MIT
#pragma once

#include "pages/page.h"
#include <QWidget>

#include <array>
#include <memory>

class QPainter;
class QTableWidget;

namespace Ui {
class UserRegistersPage;
}

namespace kve {

class BusyPanel;
class PollControl;
class UserRegisterDelegate;
struct PageServices;

// The page "Пользовательские регистры": eight free 16-bit registers in a grid, edited in hex.
class UserRegistersPage final : public QWidget, public Page
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPageUserRegisters, "TabSheet8",
                                     QT_TRANSLATE_NOOP("kve::PageTab", "Пользовательские регистры"), true, "Button47"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;
    void startUp(StartPhase phase) override;
    void shutDown(ShutPhase phase) override;
    void showProfile(const ProfileValues&) override;
    void showProfileValues() override;
    void gatherProfileFields() override;

    UserRegistersPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~UserRegistersPage() override;

    Ui::UserRegistersPage& ui() { return *m_ui; }

    // The registers held into the value cells, "%4X" (start-up, and after a
    // read or a write).
    void ShowUserRegisters();
    // The value cells into the registers held, each read as hex; a cell
    // holding no value gives 0 (the write, after its check, and shut-down for
    // the profile).
    void GatherUserRegisters();
    // Before the write: false, after its "Ошибка ввода" box, when a cell holds
    // no value a register can take.
    bool CheckUserRegisters();
    // Clears every row's "typed into" mark (a read, a write, a profile load).
    void ClearRowMarks();
    bool rowMarked(int row) const { return m_rowMarks.at(size_t(row)); }

    // The grid's cell events, as the delegate passes them on.
    void StringGrid1GetEditText(int column, int row);
    // The character typed into the cell being edited, with as many of the
    // cell's characters selected (which the character replaces, so they do
    // not count against the four digits): the character to enter, or 0 when
    // it is discarded.
    char32_t StringGrid1KeyPress(char32_t typed, qsizetype selected);
    void StringGrid1DrawCell(QPainter& painter, const QRect& rect, int column, int row, const QFont& font,
                             bool focused) const;

public Q_SLOTS:
    void Button47Click();
    void Button48Click();

private:
    void StringGrid1SelectCell(int column, int row);
    QString cellText(int row) const;

    std::unique_ptr<Ui::UserRegistersPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusyPanel* m_panel48 = nullptr;
    UserRegisterDelegate* m_delegate = nullptr;
    // One mark per grid row, set when an accepted key is typed into its value
    // cell; the cell turns aqua.
    std::array<bool, 9> m_rowMarks{};
    // The row of the value cell being edited.
    int m_editRow = 1;
};

// Gives the grid StringGrid1 its nine rows and two columns: the title row
// "Регистр" / "Значение", the register addresses 0xFFF8 to 0xFFFF down the
// first column, and empty value cells. The grid is then sized to its cells,
// so that it never needs a scroll bar.
void layOutUserRegisterGrid(QTableWidget& grid);

} // namespace kve
