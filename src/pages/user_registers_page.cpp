#include "pages/user_registers_page.h"

#include "pages/busy_panel.h"
#include "pages/value_panel.h"
#include "ui_user_registers_page.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kve {
namespace {

constexpr int kGridRows = 9; // title row and the eight registers
constexpr int kGridColumns = 2;
constexpr int kColumnWidth = 100;
constexpr int kRowHeight = 40;
constexpr int kFirstUserRegister = 0xFFF8;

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
    item->setForeground(Qt::black);
    item->setFont(font);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QTableWidgetItem* valueCell(const QFont& font)
{
    auto* item = new QTableWidgetItem;
    item->setBackground(colours::kWhite);
    item->setForeground(Qt::black);
    item->setFont(font);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

UserRegistersPage::UserRegistersPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::UserRegistersPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    layOutUserRegisterGrid(*m_ui->StringGrid1);
    m_panel48 = new BusyPanel(QStringLiteral("Panel48"), this);
    m_panel48->setColour(colours::kBusyBlue);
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

    QStringList fixedTexts = {QStringLiteral("Регистр"), QStringLiteral("Значение")};
    for (int row = 1; row < kGridRows; ++row)
        fixedTexts << QStringLiteral("0x") +
                          QString::number(kFirstUserRegister + row - 1, 16).toUpper().rightJustified(4, QLatin1Char(' '));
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

} // namespace kve
