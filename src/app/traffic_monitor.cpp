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
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kve {

namespace {

enum Column
{
    kTime,
    kDirection,
    kBytes,
    kMeaning,
    kColumns,
};

const QColor kFailed = colours::kYellow; // the exchange error colour of the measured value page

} // namespace

TrafficModel::TrafficModel(const TrafficHistory& history, QObject* parent)
    : QAbstractTableModel(parent), m_history(history)
{
}

int TrafficModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows);
}

int TrafficModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const
{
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
        return QDateTime::fromMSecsSinceEpoch(frame.time).toString(QStringLiteral("HH:mm:ss.zzz"));
    case kDirection:
        return frame.sent ? QStringLiteral("→") : QStringLiteral("←");
    case kBytes:
        return QString::fromLatin1(frame.bytes.toHex(' ').toUpper());
    case kMeaning: {
        QString text = DescribeFrame(frame, m_history.requestOf(size_t(index.row())));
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
    static const char* const kTitles[] = {QT_TR_NOOP("Время"), "", QT_TR_NOOP("Байты"), QT_TR_NOOP("Содержание")};
    return section >= 0 && section < kColumns ? tr(kTitles[section]) : QVariant();
}

void TrafficModel::refresh()
{
    // Rows the history dropped at its front since the last look.
    const size_t dropped = m_history.dropped() - m_dropped;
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

TrafficMonitor::TrafficMonitor(TrafficRecorder& recorder, Dialogs& dialogs, QWidget* parent)
    : QDockWidget(tr("Обмен по линии"), parent), m_recorder(recorder), m_dialogs(dialogs),
      m_model(new TrafficModel(recorder.history(), this))
{
    setObjectName(QStringLiteral("TrafficMonitor"));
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
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setWordWrap(false);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    m_view->setFont(mono);
    m_view->setColumnWidth(kTime, m_view->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000  ")));
    m_view->setColumnWidth(kDirection, m_view->fontMetrics().horizontalAdvance(QStringLiteral("→→")));
    m_view->setColumnWidth(kBytes, m_view->fontMetrics().horizontalAdvance(QString(3 * 16, QLatin1Char('0'))));
    layout->addWidget(m_view);
    setWidget(body);

    connect(pause, &QPushButton::toggled, this, &TrafficMonitor::setPaused);
    connect(clearButton, &QPushButton::clicked, this, &TrafficMonitor::clear);
    connect(copyButton, &QPushButton::clicked, this, &TrafficMonitor::copy);
    connect(saveButton, &QPushButton::clicked, this, &TrafficMonitor::save);

    // Drawn only while it can be seen, a tenth of a second after the first
    // frame that came since it was last drawn: an idle line costs nothing.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(100);
    m_refresh->setSingleShot(true);
    connect(m_refresh, &QTimer::timeout, this, &TrafficMonitor::refresh);
    m_recorder.setTaken([monitor = QPointer(this)] {
        if (monitor && monitor->isVisible() && !monitor->m_refresh->isActive())
            monitor->m_refresh->start();
    });
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            refresh();
        else
            m_refresh->stop();
    });
}

void TrafficMonitor::refresh()
{
    QScrollBar* bar = m_view->verticalScrollBar();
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
    m_recorder.history().clear();
    m_model->refresh();
}

void TrafficMonitor::copy()
{
    const TrafficHistory& history = m_recorder.history();
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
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
    if (path.isEmpty())
        return;
    const QByteArray bytes = m_recorder.history().text().toUtf8();
    if (const FileResult saved = SaveWholeFile(path, bytes); !saved)
        m_dialogs.error(saved.message);
}

} // namespace kve
