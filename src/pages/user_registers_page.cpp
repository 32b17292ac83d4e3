#include "user_registers_page.h"

#include "ui_user_registers_page.h"
#include "value_panel.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kve {
namespace {

constexpr int kGridRows = 9; // title row and the eight registers
constexpr int kGridColumns = 2;
constexpr int kColumnWidth = 100;
constexpr int kRowHeight = 40;
constexpr int kFirstUserRegister = 0xFFF8;

QFont cellFont()
{
    QFont font;
    font.setPointSize(14);
    font.setBold(true);
    return font;
}

// The title row and the address column are part of the grid's drawing, not
// something the user picks or edits.
QTableWidgetItem* fixedCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(colours::buttonFace());
    item->setForeground(Qt::black);
    item->setFont(cellFont());
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QTableWidgetItem* valueCell()
{
    auto* item = new QTableWidgetItem;
    item->setBackground(colours::kWhite);
    item->setForeground(Qt::black);
    item->setFont(cellFont());
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

UserRegistersPage::UserRegistersPage(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::UserRegistersPage>())
{
    m_ui->setupUi(this);
}

UserRegistersPage::~UserRegistersPage() = default;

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

    grid.setItem(0, 0, fixedCell(QStringLiteral("Регистр")));
    grid.setItem(0, 1, fixedCell(QStringLiteral("Значение")));
    for (int row = 1; row < kGridRows; ++row) {
        const int address = kFirstUserRegister + row - 1;
        grid.setItem(row, 0, fixedCell(QStringLiteral("0x") +
                                       QString::number(address, 16).toUpper().rightJustified(4, QLatin1Char(' '))));
        grid.setItem(row, 1, valueCell());
    }

    // Qt counts the grid line inside each section, so the cells need exactly
    // the sections' lengths plus the frame.
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * grid.frameWidth();
    grid.setFixedSize(grid.horizontalHeader()->length() + frame, grid.verticalHeader()->length() + frame);
}

} // namespace kve
