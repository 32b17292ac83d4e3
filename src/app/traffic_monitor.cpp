// SPDX-License-Identifier: MIT
#include "app/traffic_monitor.h"

#include "files/whole_file.h"
#include "pages/colours.h"
#include "view/dialogs.h"
#include "view/report_exchange.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <unordered_map>

namespace kve {

namespace {

// The table's column order. kColumns is the count, and it sizes each frame's array of cached cells
// in the delegate.
enum Column
{
    kTime,
    kDirection,
    kBytes,
    kMeaning,
    kColumns,
};

// Both delays are used by the recorder callback in the TrafficMonitor constructor.
constexpr int kFirstDrawMs = 100;
constexpr int kRedrawMs = 500;

// Failed frames get this background, with ink from colours::inkOn so the text stays readable on
// it.
const QColor kFailed = colours::kYellow; // the exchange error colour of the measured value page

// Draws each cell from text laid out once. The view draws all its rows again
// at every new frame, and the style lays each cell's text out twice a time
// (to measure it, then to draw it): on a polled line that was most of the
// window's work per reading. A frame never changes once taken, so its cells'
// text is kept, elided to the column's width, until the width, the font or
// the language changes.
class TrafficDelegate final : public QStyledItemDelegate
{
public:
    // Keeps a reference to the model, whose clears() and frameNumber() key the cache, so the
    // delegate must not outlive it.
    TrafficDelegate(const TrafficModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Chooses the palette group: Disabled for a disabled view, Normal when the window is
        // active, otherwise Inactive.
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                   : QPalette::Inactive;
        const bool selected = option.state & QStyle::State_Selected;
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        // The text is inset by the focus frame's margin plus one pixel on each side. The width it
        // is elided to is this room's width.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
        const QStaticText& text = cell(index, room.width(), option);

        painter->save();
        const QVariant background = index.data(Qt::BackgroundRole);
        // The selection highlight takes precedence over a failed frame's yellow background; the
        // pen below follows the same order.
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        else if (background.isValid())
            painter->fillRect(option.rect, background.value<QBrush>());
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->setPen(selected               ? option.palette.color(group, QPalette::HighlightedText)
                        : foreground.isValid() ? foreground.value<QBrush>().color()
                                               : option.palette.color(group, QPalette::Text));
        painter->setFont(option.font);
        // Clipping keeps glyphs that overrun the cell from painting into the next one.
        painter->setClipRect(option.rect, Qt::IntersectClip);
        // Centres the line vertically: a 20 px row with a 16 px line starts the text 2 px down.
        painter->drawStaticText(room.left(), room.top() + (room.height() - option.fontMetrics.height()) / 2, text);
        painter->restore();

        // The focus frame is drawn after restore, so the cell clip does not cut it.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
        }
    }

    // A new font or language lays every text out anew.
    void forget() const { m_cells.clear(); }

private:
    // Laid-out text together with the width it was elided for. The width of −1 makes the first
    // lookup always build the text.
    struct Cell
    {
        QStaticText text;
        int width = -1;
    };

    const QStaticText& cell(const QModelIndex& index, int width, const QStyleOptionViewItem& option) const
    {
        // A changed clear count means the history was cleared, so every cached text belongs to
        // frames that are gone.
        if (m_clears != m_model.clears()) {
            m_cells.clear();
            m_clears = m_model.clears();
        }
        // Frames the view no longer shows go now and then, not one by one.
        if (m_cells.size() > 4096)
            m_cells.clear();
        // Keyed by frame number, not row, because rows shift as the history drops frames from its
        // front. operator[] creates an empty entry whose width is −1.
        Cell& kept = m_cells[m_model.frameNumber(index.row())][size_t(index.column())];
        // Only a change of width, such as a resized column, lays the cell out again; the same
        // width reuses the kept text.
        if (kept.width != width) {
            const QString whole = index.data(Qt::DisplayRole).toString();
            // The text is elided on the right to fit the width, then prepared once for the current
            // font, so later paints only draw it.
            kept.text = QStaticText(option.fontMetrics.elidedText(whole, Qt::ElideRight, width));
            kept.text.setTextFormat(Qt::PlainText);
            kept.text.setPerformanceHint(QStaticText::AggressiveCaching);
            kept.text.prepare(QTransform(), option.font);
            kept.width = width;
        }
        return kept.text;
    }

    const TrafficModel& m_model;
    // mutable because the cache is filled from const paint; each value holds one Cell per column.
    mutable std::unordered_map<size_t, std::array<Cell, kColumns>> m_cells;
    mutable uint64_t m_clears = 0;
};

} // namespace

TrafficModel::TrafficModel(const TrafficHistory& history, QObject* parent)
    : QAbstractTableModel(parent), m_history(history)
{
}

int TrafficModel::rowCount(const QModelIndex& parent) const
{
    // Reports m_rows, not the history's size, so the count the view sees changes only inside the
    // begin/end calls in refresh, even while frames keep arriving.
    return parent.isValid() ? 0 : int(m_rows);
}

int TrafficModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const
{
    // A row past the history's end gives an empty value rather than reading outside it.
    if (!index.isValid() || size_t(index.row()) >= m_history.size())
        return {};
    const TrafficFrame& frame = m_history.at(size_t(index.row()));
    if (role == Qt::BackgroundRole)
        return TrafficFailed(frame) ? QVariant(QBrush(kFailed)) : QVariant();
    if (role == Qt::ForegroundRole)
        return TrafficFailed(frame) ? QVariant(QBrush(colours::inkOn(kFailed))) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kTime:
        // Milliseconds since the epoch, shown as local time with milliseconds.
        return QDateTime::fromMSecsSinceEpoch(frame.time).toString(QStringLiteral("HH:mm:ss.zzz"));
    case kDirection:
        // → marks a frame sent and ← a frame received.
        return frame.sent ? QStringLiteral("→") : QStringLiteral("←");
    case kBytes:
        // Upper-case hex separated by spaces; for example, bytes 0x01 0x0a show as "01 0A".
        return QString::fromLatin1(frame.bytes.toHex(' ').toUpper());
    case kMeaning: {
        // DescribeFrame is given the request this frame answers. A failed frame also gets the
        // exchange message after a dash when exchangeMessage has one.
        QString text = DescribeFrame(frame, m_history.requestOf(size_t(index.row())), Wording::Shown);
        if (TrafficFailed(frame))
            if (const auto message = exchangeMessage(frame.status, frame.exception))
                text += QStringLiteral(" — ") + message->text;
        return text;
    }
    default:
        return {};
    }
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The direction column has no title. QT_TR_NOOP only marks texts for translation; tr
    // translates them on each call, so a language change applies.
    static const char* const kTitles[] = {QT_TR_NOOP("Время"), "", QT_TR_NOOP("Байты"), QT_TR_NOOP("Содержание")};
    return section >= 0 && section < kColumns ? tr(kTitles[section]) : QVariant();
}

void TrafficModel::refresh()
{
    // Rows the history dropped at its front since the last look.
    const size_t dropped = m_history.dropped() - m_dropped;
    // Example: 100 rows shown and 30 dropped since the last look removes rows 0–29, leaving 70. If
    // the history now holds 85, rows 70–84 are inserted. A drop of 100 or more, or a clear, resets
    // the model.
    if (m_history.clears() != m_clears || dropped >= m_rows) {
        // Cleared, or everything shown has gone.
        beginResetModel();
        m_rows = m_history.size();
        m_dropped = m_history.dropped();
        m_clears = m_history.clears();
        endResetModel();
        return;
    }
    if (dropped > 0) {
        // Removal comes before insertion, so the inserted range starts at the already reduced
        // m_rows.
        beginRemoveRows({}, 0, int(dropped) - 1);
        m_rows -= dropped;
        m_dropped = m_history.dropped();
        endRemoveRows();
    }
    if (m_history.size() > m_rows) {
        beginInsertRows({}, int(m_rows), int(m_history.size()) - 1);
        m_rows = m_history.size();
        endInsertRows();
    }
}

// The model is built at once over the recorder's history, while the view waits for the first show.
TrafficMonitor::TrafficMonitor(TrafficRecorder& recorder, Dialogs& dialogs, QWidget* parent)
    : QDockWidget(tr("Обмен по линии"), parent), m_recorder(recorder), m_dialogs(dialogs),
      m_model(new TrafficModel(recorder.history(), this))
{
    setObjectName(QStringLiteral("TrafficMonitor"));

    // Drawn only while it can be seen: a tenth of a second after the first
    // frame that came since it was last drawn, but no sooner than half a
    // second after that drawing. A lone exchange shows at once, a polled line
    // costs two drawings a second whatever its rate, and an idle one nothing.
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    connect(m_refresh, &QTimer::timeout, this, &TrafficMonitor::refresh);
    // The guarded pointer makes a call after the monitor is destroyed do nothing.
    m_recorder.setTaken([monitor = QPointer(this)] {
        // A running timer means a drawing is already due, and further frames simply join it.
        if (!monitor || !monitor->isVisible() || monitor->m_refresh->isActive())
            return;
        // Drawn 200 ms ago gives max(100, 300) = 300 ms; drawn 2 s ago, or never, gives 100 ms.
        const qint64 since = monitor->m_lastDrawn.isValid() ? monitor->m_lastDrawn.elapsed() : kRedrawMs;
        monitor->m_refresh->start(int(std::max<qint64>(kFirstDrawMs, kRedrawMs - since)));
    });
    // On showing, the monitor draws at once to catch up with frames taken while hidden; on hiding,
    // a pending drawing is cancelled.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            refresh();
        else
            m_refresh->stop();
    });
}

// The table and its buttons are made when the monitor is first shown: most
// sessions never open it, and the window starts sooner without them. The
// recorder keeps every frame in the meantime.
void TrafficMonitor::setVisible(bool visible)
{
    // The body is built only once, on the first show.
    if (visible && !m_view)
        makeBody();
    QDockWidget::setVisible(visible);
}

void TrafficMonitor::makeBody()
{
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    auto* buttons = new QHBoxLayout;
    auto* pause = new QPushButton(tr("Пауза"), body);
    pause->setObjectName(QStringLiteral("TrafficPause"));
    pause->setCheckable(true);
    auto* clearButton = new QPushButton(tr("Очистить"), body);
    clearButton->setObjectName(QStringLiteral("TrafficClear"));
    auto* copyButton = new QPushButton(tr("Копировать"), body);
    copyButton->setObjectName(QStringLiteral("TrafficCopy"));
    auto* saveButton = new QPushButton(tr("Сохранить…"), body);
    saveButton->setObjectName(QStringLiteral("TrafficSave"));
    for (QPushButton* button : {pause, clearButton, copyButton, saveButton})
        buttons->addWidget(button);
    buttons->addStretch();
    layout->addLayout(buttons);

    m_view = new QTableView(body);
    m_view->setObjectName(QStringLiteral("TrafficView"));
    m_view->setModel(m_model);
    // The delegate is parented to the view and reads the same model the view shows.
    auto* delegate = new TrafficDelegate(*m_model, m_view);
    m_view->setItemDelegate(delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setWordWrap(false);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    m_view->setFont(mono);
    // Widths come from the monospace font: the time column fits "00:00:00.000" plus two spaces,
    // and the bytes column fits 16 bytes at three characters each. The delegate elides longer
    // frames.
    m_view->setColumnWidth(kTime, m_view->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000  ")));
    m_view->setColumnWidth(kDirection, m_view->fontMetrics().horizontalAdvance(QStringLiteral("→→")));
    m_view->setColumnWidth(kBytes, m_view->fontMetrics().horizontalAdvance(QString(3 * 16, QLatin1Char('0'))));
    layout->addWidget(m_view);
    setWidget(body);

    connect(pause, &QPushButton::toggled, this, &TrafficMonitor::setPaused);
    connect(clearButton, &QPushButton::clicked, this, &TrafficMonitor::clear);
    connect(copyButton, &QPushButton::clicked, this, &TrafficMonitor::copy);
    connect(saveButton, &QPushButton::clicked, this, &TrafficMonitor::save);
    // The filter lets font and language changes on the view clear the delegate's cache.
    m_view->installEventFilter(this);
}

bool TrafficMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // The cast relies on the delegate set in makeBody. The event is never consumed and goes on to
    // the base filter.
    if (watched == m_view && (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange))
        static_cast<const TrafficDelegate*>(m_view->itemDelegate())->forget();
    return QDockWidget::eventFilter(watched, event);
}

void TrafficMonitor::refresh()
{
    // Before the first show nothing is drawn and the model is not updated. It catches up at the
    // next refresh.
    if (!m_view)
        return;
    // This time is what the constructor's callback measures to pace the next drawing.
    m_lastDrawn.start();
    QScrollBar* bar = m_view->verticalScrollBar();
    // Checked before the model grows, because the new rows raise the scroll bar's maximum.
    const bool atEnd = bar->value() == bar->maximum();
    m_model->refresh();
    // Follows the newest frame unless the user has scrolled back to read.
    if (atEnd)
        m_view->scrollToBottom();
}

void TrafficMonitor::setPaused(bool paused)
{
    m_recorder.setPaused(paused);
}

void TrafficMonitor::clear()
{
    // Refreshing at once lets the changed clear count reset the model without waiting for a new
    // frame.
    m_recorder.history().clear();
    m_model->refresh();
}

void TrafficMonitor::copy()
{
    const TrafficHistory& history = m_recorder.history();
    // With no view yet, or nothing selected, the whole history is copied. selectedRows comes in
    // selection order, so it is sorted into history order.
    QModelIndexList rows = m_view ? m_view->selectionModel()->selectedRows() : QModelIndexList();
    QString text;
    if (rows.isEmpty()) {
        text = history.text(Wording::Shown);
    } else {
        std::sort(rows.begin(), rows.end());
        for (const QModelIndex& row : rows)
            text += TrafficLine(history.at(size_t(row.row())), history.requestOf(size_t(row.row())))
                    + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text);
}

void TrafficMonitor::save()
{
    const QString path = m_dialogs.saveFileName(tr("Сохранить обмен по линии"), tr("Текст (*.txt);;Все файлы (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // The whole history is saved as UTF-8, whatever is selected.
    const QByteArray bytes = m_recorder.history().text().toUtf8();
    // A failed save is reported with SaveWholeFile's own message.
    if (const FileResult saved = SaveWholeFile(path, bytes); !saved)
        m_dialogs.error(saved.message);
}

} // namespace kve
