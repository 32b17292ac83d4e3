// SPDX-License-Identifier: MIT
#pragma once

#include "view/traffic.h"

#include <QAbstractTableModel>
#include <QDockWidget>
#include <QElapsedTimer>

class QPushButton;
class QTableView;
class QTimer;

namespace kve {

class Dialogs;

// The frames of the recorder's history as a table: time, direction, bytes and
// meaning; a failed transaction's answer is highlighted.
class TrafficModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TrafficModel(const TrafficHistory& history, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Catches up with the history: rows dropped at the front, rows added at the back.
    void refresh();
    // Which frame a row shows, counted from the last clear: stays the same
    // for a frame while older ones are dropped in front of it.
    size_t frameNumber(int row) const { return m_history.dropped() + size_t(row); }
    uint64_t clears() const { return m_history.clears(); }

private:
    const TrafficHistory& m_history;
    size_t m_rows = 0;
    size_t m_dropped = 0;
    uint64_t m_clears = 0;
};

// The dockable window "Обмен по линии": every frame sent and received,
// decoded, with pause, clear, copy and saving as text. It draws at most
// twice a second while frames keep coming, and a tenth of a second after a
// lone exchange; the exchange itself only hands bytes to the recorder.
class TrafficMonitor final : public QDockWidget
{
    Q_OBJECT
public:
    TrafficMonitor(TrafficRecorder& recorder, Dialogs& dialogs, QWidget* parent);

    // Saves the history as text through the save dialog; a failed write is reported.
    void save();
    // The selected lines, or all of them, to the clipboard.
    void copy();
    void clear();
    void setPaused(bool paused);
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeBody();
    void refresh();

    TrafficRecorder& m_recorder;
    Dialogs& m_dialogs;
    TrafficModel* m_model;
    QTableView* m_view = nullptr;
    QTimer* m_refresh = nullptr;
    QElapsedTimer m_lastDrawn;
};

} // namespace kve
