#include "pages/sensor_page.h"

#include "pages/busy_panel.h"
#include "pages/choice_list.h"
#include "pages/numeric_entry.h"
#include "pages/value_panel.h"
#include "ui_sensor_page.h"
#include "view/choice_lists.h"
#include "view/units.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace kve {
namespace {

const QColor kLavender(230, 230, 250);
const QColor kCaptionInk(40, 40, 120);

// A caption painted onto the picture just above a control, its left edge
// aligned with left and its baseline above the control's top.
void paintCaptionAbove(QPainter& painter, int left, const QWidget* control, const QString& text)
{
    const int top = control->geometry().top();
    painter.drawText(QRect(left, top - 34, 400, 30), Qt::AlignLeft | Qt::AlignBottom, text);
}

} // namespace

SensorPage::SensorPage(PageServices& services, PollControl& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::SensorPage>()), m_services(services), m_poll(poll)
{
    m_ui->setupUi(this);
    Ui::SensorPage& ui = *m_ui;
    fillChoiceList(*ui.ComboBox7, UnitChoices());
    fillChoiceList(*ui.ComboBox8, DampingChoices());
    fillChoiceList(*ui.ComboBox9, DisplayDigitChoices());
    FillLists({});
    bindKeyFilter({ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6, ui.Edit9, ui.Edit10, ui.Edit11,
                   ui.Edit12, ui.Edit13, ui.Edit14, ui.Edit15, ui.Edit16, ui.Edit96, ui.Edit97, ui.Edit98, ui.Edit99},
                  KeyFilter::Decimal);
    markOnChange({ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5, ui.Edit6, ui.Edit7, ui.Edit8, ui.Edit9, ui.Edit10,
                  ui.Edit11, ui.Edit15, ui.Edit16, ui.Edit96, ui.Edit97, ui.Edit98, ui.Edit99, ui.ComboBox7,
                  ui.ComboBox8, ui.ComboBox9, ui.CheckBox6, ui.CheckBox7, ui.CheckBox9, ui.CheckBox13,
                  ui.CheckBox14});
    m_panel51 = new BusyPanel(QStringLiteral("Panel51"), this);
    m_panel51->setColour(colours::kBusyBlue);

    // The fields the device computes are shown greyed: they are never typed into.
    for (QWidget* field : {static_cast<QWidget*>(m_ui->Edit7), static_cast<QWidget*>(m_ui->Edit12),
                           static_cast<QWidget*>(m_ui->Edit13), static_cast<QWidget*>(m_ui->Edit14)}) {
        QPalette p = field->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        field->setPalette(p);
    }

    m_ui->Panel42->setColour(colours::kWhite);
    QPalette busy = m_ui->Panel44->palette();
    busy.setColor(QPalette::Window, colours::kBusyBlue);
    m_ui->Panel44->setPalette(busy);
    for (QLabel* label : {m_ui->Label209, m_ui->Label221, m_ui->Label222})
        label->setAutoFillBackground(true);

    m_ui->Image1->lower();
    paintAdjustPicture();
    blendAdjustLabels();
    placeAdjustPanel();
}

SensorPage::~SensorPage() = default;

void SensorPage::FillLists(const DesignListsView& design)
{
    Ui::SensorPage& ui = *m_ui;
    fillChoiceList(*ui.ComboBox4, design.designTypes);
    fillChoiceList(*ui.ComboBox5, design.pressures);
    fillChoiceList(*ui.ComboBox6, design.units);
    // The range fields show nothing until the settings are shown.
    for (QLineEdit* field : {ui.Edit1, ui.Edit2, ui.Edit3, ui.Edit4, ui.Edit5})
        field->clear();
}

void SensorPage::paintAdjustPicture()
{
    const QSize size = m_ui->Panel41->size();
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0.0, Qt::white);
    gradient.setColorAt(1.0, kLavender);
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(QColor(170, 170, 210), 1));
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));

    painter.setPen(kCaptionInk);
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 1.5);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 18, size.width(), 40), Qt::AlignCenter, m_ui->Label201->text());

    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 1.25);
    caption.setBold(true);
    painter.setFont(caption);
    paintCaptionAbove(painter, m_ui->Panel42->x(), m_ui->Panel42, m_ui->Label202->text());
    // The two sections' captions stand on one line.
    paintCaptionAbove(painter, m_ui->Edit96->x(), m_ui->Label205, m_ui->Label203->text());
    paintCaptionAbove(painter, m_ui->Label205->x(), m_ui->Label205, QStringLiteral("Диапазон"));
    painter.end();

    m_ui->Image1->setPixmap(picture);
}

void SensorPage::blendAdjustLabels()
{
    const QImage picture = m_ui->Image1->pixmap().toImage();
    if (picture.isNull())
        return;
    for (QLabel* label : {m_ui->Label209, m_ui->Label221, m_ui->Label222}) {
        const QPoint corner = label->geometry().topLeft();
        if (!picture.rect().contains(corner))
            continue;
        QPalette p = label->palette();
        p.setColor(QPalette::Window, picture.pixelColor(corner));
        label->setPalette(p);
    }
}

void SensorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAdjustPanel();
}

// The overlay keeps its size and stays centred over the page.
void SensorPage::placeAdjustPanel()
{
    QWidget* overlay = m_ui->Panel41;
    const int x = qMax(0, (width() - overlay->width()) / 2);
    const int y = qMax(0, (height() - overlay->height()) / 2);
    overlay->move(x, y);
    overlay->raise();
}

} // namespace kve
