// SPDX-License-Identifier: MIT
#include "pages/user_registers_page.h"

#include "device/operations.h"
#include "pages/busy_panel.h"
#include "pages/page_services.h"
#include "pages/value_panel.h"
#include "ui_user_registers_page.h"
#include "view/profile.h"
#include "view/user_registers_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

namespace kve {
namespace {

constexpr int kGridRows = 9; // title row and the eight registers
constexpr int kGridColumns = 2;
constexpr int kColumnWidth = 100;
constexpr int kRowHeight = 40;

constexpr int kCellPadding = 4; // each side, so no text touches a grid line

// Bold 14 point, or smaller where the window's font would not fit a title into
// its 100-pixel column: every cell of the grid has the same look.
QFont cellFont(const QTableWidget& grid, const QStringList& fixedTexts)
{
    QFont font = grid.font();
    font.setBold(true);
    for (int points = 14; points > 6; --points) {
        font.setPointSize(points);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const QString& text : fixedTexts)
            fits = fits && metrics.horizontalAdvance(text) <= kColumnWidth - 2 * kCellPadding;
        if (fits)
            break;
    }
    return font;
}

// The title row and the address column are part of the grid's drawing, not
// something the user picks or edits.
QTableWidgetItem* fixedCell(const QString& text, const QFont& font)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(colours::buttonFace());
    item->setForeground(QApplication::palette().color(QPalette::ButtonText));
    item->setFont(font);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QTableWidgetItem* valueCell(const QFont& font)
{
    auto* item = new QTableWidgetItem;
    item->setBackground(colours::kWhite);
    item->setForeground(colours::inkOn(colours::kWhite));
    item->setFont(font);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// The grid's own cell events: the editor of a value cell, the keys typed
// into it and the drawing of every cell, each handed to the page.
class UserRegisterDelegate final : public QStyledItemDelegate
{
public:
    UserRegisterDelegate(UserRegistersPage& page, QObject* parent) : QStyledItemDelegate(parent), m_page(page) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignCenter);
        editor->setFont(index.data(Qt::FontRole).value<QFont>());
        // The cell follows its editor as it is typed into, so the four-digit
        // limit and a write see what the user sees.
        connect(editor, &QLineEdit::textEdited, this,
                [this, editor] { Q_EMIT const_cast<UserRegisterDelegate*>(this)->commitData(editor); });
        m_page.StringGrid1GetEditText(index.column(), index.row());
        m_editor = editor;
        return editor;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_page.StringGrid1DrawCell(*painter, option.rect, index.column(), index.row(),
                                   index.data(Qt::FontRole).value<QFont>(),
                                   option.state.testFlag(QStyle::State_HasFocus));
    }

    // Puts what is being typed into its cell and closes the editor, so that a
    // read or a write never meets a half-finished cell.
    void finishEditing()
    {
        if (m_editor)
            finish(m_editor);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const QList<uint> typed = key->text().toUcs4();
            const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            // Characters, Enter and backspace go through the page; Tab,
            // Escape and Delete keep their editing meaning. The view opens
            // the editor with its whole text selected, and a character
            // replaces the selection: only the rest counts as the cell's.
            if (typed.size() == 1 && !shortcut && (typed[0] >= 0x20 || typed[0] == 8 || typed[0] == 13)
                && typed[0] != 0x7F) {
                const char32_t entered = m_page.StringGrid1KeyPress(typed[0], editor->selectedText().size());
                if (entered == 0)
                    return true;
                // Enter ends the edit at once, not after the events queued.
                if (entered == 13) {
                    finish(editor);
                    return true;
                }
                if (entered != typed[0]) {
                    editor->insert(QString::fromUcs4(&entered, 1));
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    void finish(QLineEdit* editor)
    {
        if (editor == m_editor)
            m_editor = nullptr;
        Q_EMIT commitData(editor);
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    UserRegistersPage& m_page;
    mutable QPointer<QLineEdit> m_editor;
};

UserRegistersPage::UserRegistersPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::UserRegistersPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    QTableWidget& grid = *m_ui->StringGrid1;
    layOutUserRegisterGrid(grid);
    m_delegate = new UserRegisterDelegate(*this, &grid);
    grid.setItemDelegate(m_delegate);
    connect(grid.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { StringGrid1SelectCell(current.column(), current.row()); });
    grid.setCurrentCell(1, 1);
    m_panel48 = new BusyPanel(QStringLiteral("Panel48"), this);
    m_panel48->setColour(colours::kBusyBlue);

    connect(m_ui->Button47, &QPushButton::clicked, this, &UserRegistersPage::Button47Click);
    connect(m_ui->Button48, &QPushButton::clicked, this, &UserRegistersPage::Button48Click);
}

UserRegistersPage::~UserRegistersPage() = default;

QString UserRegistersPage::cellText(int row) const
{
    const QTableWidgetItem* item = m_ui->StringGrid1->item(row, 1);
    return item ? item->text() : QString();
}

void UserRegistersPage::ShowUserRegisters()
{
    QTableWidget& grid = *m_ui->StringGrid1;
    const auto& registers = m_services.device.params.USR_REG_HOLD;
    for (int row = 1; row < kGridRows; ++row)
        grid.item(row, 1)->setText(UserRegisterText(registers[size_t(row - 1)]));
    grid.viewport()->update();
}

void UserRegistersPage::GatherUserRegisters()
{
    m_delegate->finishEditing();
    auto& registers = m_services.device.params.USR_REG_HOLD;
    for (int row = 1; row < kGridRows; ++row)
        registers[size_t(row - 1)] = UserRegisterValue(cellText(row)).value_or(0);
}

bool UserRegistersPage::CheckUserRegisters()
{
    m_delegate->finishEditing();
    std::array<QString, kUserRegisterCount> cells;
    for (int row = 1; row < kGridRows; ++row)
        cells[size_t(row - 1)] = cellText(row);
    const auto checked = ParseUserRegisterFields(cells);
    if (!checked.ok())
        m_services.dialogs.inputError(checked.error);
    return checked.ok();
}

void UserRegistersPage::ClearRowMarks()
{
    m_rowMarks.fill(false);
    m_ui->StringGrid1->viewport()->update();
}

// Only the value cells can be chosen; the title row and the address column
// send the choice to the value cell nearest to it.
void UserRegistersPage::StringGrid1SelectCell(int column, int row)
{
    if (column == 1 && row >= 1 && row < kGridRows)
        return;
    QTableWidget& grid = *m_ui->StringGrid1;
    grid.setCurrentCell(qBound(1, row, kGridRows - 1), 1);
}

void UserRegistersPage::StringGrid1GetEditText(int column, int row)
{
    m_editRow = column == 1 ? row : -1;
}

char32_t UserRegistersPage::StringGrid1KeyPress(char32_t typed, qsizetype selected)
{
    const qsizetype kept = std::max<qsizetype>(0, cellText(m_editRow).size() - selected);
    const UserRegisterKey key = TypeIntoUserRegister(typed, kept);
    if (key.marksRow && m_editRow >= 0 && m_editRow < kGridRows)
        m_rowMarks[size_t(m_editRow)] = true;
    m_ui->StringGrid1->viewport()->update();
    return key.character.value_or(0);
}

void UserRegistersPage::StringGrid1DrawCell(QPainter& painter, const QRect& rect, int column, int row,
                                            const QFont& font, bool focused) const
{
    const bool valueCell = column == 1 && row >= 1 && row < kGridRows;
    const QColor fill = !valueCell ? colours::buttonFace() : m_rowMarks[size_t(row)] ? colours::kAqua : colours::kWhite;
    painter.save();
    painter.fillRect(rect, fill);
    const QTableWidgetItem* item = m_ui->StringGrid1->item(row, column);
    // The value cells' white and aqua are fixed and take black; the title
    // row and the address column are the desktop's button face and text.
    const QColor ink = valueCell ? colours::inkOn(fill) : QApplication::palette().color(QPalette::ButtonText);
    painter.setPen(ink);
    painter.setFont(font);
    painter.drawText(rect.translated(2, 2), Qt::AlignCenter, item ? item->text() : QString());
    if (focused) {
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.drawRect(rect.adjusted(1, 1, -2, -2));
    }
    painter.restore();
}

void UserRegistersPage::Button47Click()
{
    m_delegate->finishEditing();
    ClearRowMarks();
    m_panel48->showText(tr("Идет чтение"));
    uint16_t exception = 0;
    const ExchangeStatus status = ReadUserRegisters(m_services.device, exception);
    m_panel48->hideNow();
    if (!readSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    ShowUserRegisters();
    m_services.dialogs.result(tr("Чтение пользовательских регистров успешно осуществлено."));
}

void UserRegistersPage::Button48Click()
{
    // A cell that is not a value stops the write with the grid as typed.
    if (!CheckUserRegisters())
        return;
    ClearRowMarks();
    GatherUserRegisters();
    // The grid shows exactly what is sent.
    ShowUserRegisters();
    m_panel48->showText(tr("Идет запись"));
    uint16_t exception = 0;
    const ExchangeStatus status = WriteUserRegisters(m_services.device, exception);
    if (writeSucceeded(status, exception))
        repaint();
    m_panel48->hideNow();
    if (!writeSucceeded(status, exception)) {
        m_services.reportExchange(status, exception);
        return;
    }
    ShowUserRegisters();
    m_services.dialogs.result(tr("Запись пользовательских регистров успешно осуществлено."));
}

void layOutUserRegisterGrid(QTableWidget& grid)
{
    grid.clear();
    grid.setRowCount(kGridRows);
    grid.setColumnCount(kGridColumns);
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.horizontalHeader()->setMinimumSectionSize(0);
    grid.verticalHeader()->setMinimumSectionSize(0);
    for (int column = 0; column < kGridColumns; ++column)
        grid.setColumnWidth(column, kColumnWidth);
    for (int row = 0; row < kGridRows; ++row)
        grid.setRowHeight(row, kRowHeight);

    QStringList fixedTexts = {QCoreApplication::translate("kve::UserRegistersPage", "Регистр"),
                              QCoreApplication::translate("kve::UserRegistersPage", "Значение")};
    for (int row = 1; row < kGridRows; ++row)
        fixedTexts
            << QStringLiteral("0x")
                   + QString::number(kFirstUserRegister + row - 1, 16).toUpper().rightJustified(4, QLatin1Char(' '));
    const QFont font = cellFont(grid, fixedTexts);
    grid.setTextElideMode(Qt::ElideNone);
    grid.setItem(0, 0, fixedCell(fixedTexts[0], font));
    grid.setItem(0, 1, fixedCell(fixedTexts[1], font));
    for (int row = 1; row < kGridRows; ++row) {
        grid.setItem(row, 0, fixedCell(fixedTexts[row + 1], font));
        grid.setItem(row, 1, valueCell(font));
    }

    // Qt counts the grid line inside each section, so the cells need exactly
    // the sections' lengths plus the frame.
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * grid.frameWidth();
    grid.setFixedSize(grid.horizontalHeader()->length() + frame, grid.verticalHeader()->length() + frame);
}

// ---- The window's calls -----------------------------------------------------

QPushButton* UserRegistersPage::focusButton() const
{
    return m_ui->Button47;
}

void UserRegistersPage::startUp(StartPhase phase)
{
    if (phase == StartPhase::ValuesShown)
        ShowUserRegisters();
}

void UserRegistersPage::shutDown(ShutPhase phase)
{
    if (phase == ShutPhase::ForProfile)
        GatherUserRegisters();
}

void UserRegistersPage::showProfile(const ProfileValues&)
{
    // The grid shows the loaded registers as unchanged.
    ClearRowMarks();
}

void UserRegistersPage::showProfileValues()
{
    ShowUserRegisters();
}

void UserRegistersPage::gatherProfileFields()
{
    GatherUserRegisters();
}

} // namespace kve
