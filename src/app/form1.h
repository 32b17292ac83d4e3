#pragma once

#include <QMainWindow>

#include <array>
#include <memory>

class QLabel;
class QTimer;

namespace Ui {
class Form1;
}

namespace kve {

class BusyPanel;
class Dialogs;
class QtWaiter;

// Pages of PageControl1 in their index order, hidden tabs counted.
enum PageIndex : int
{
    kPageMeasurement = 0,
    kPageSensor = 1,
    kPageAdc = 2,
    kPagePolynomials = 3,
    kPageExchange = 4,
    kPageAdcDebug = 5,
    kPageProcessingDebug = 6,
    kPageSearch = 7,
    kPageIntegrity = 8,
    kPageMetran = 9,
    kPageUserRegisters = 10,
    kPageCount = 11,
};

// The main window. Handlers keep their component-plus-event names; the logic
// they call lives in the layers below, which know nothing of widgets.
class TForm1 final : public QMainWindow
{
    Q_OBJECT
public:
    // Runs the start-up sequence in the current working directory. A test
    // passes its own scripted dialogs; the window otherwise makes real boxes.
    explicit TForm1(Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::Form1& ui() { return *m_ui; }
    Dialogs& dialogs() { return *m_dialogs; }
    QtWaiter& waiter() { return *m_waiter; }
    BusyPanel* busyPanel(const char* objectName) const;

    // Runs the shut-down sequence once, whichever way the window is closed.
    void ShutDown();

public Q_SLOTS:
    void PageControl1Change(int index);
    void Timer7Timer();
    void Timer10Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void StartUp();
    void ShowSplash();
    void HighlightActivePage();
    void makeTimers();
    void makeBusyPanels();
    void placeSplash();

    std::unique_ptr<Ui::Form1> m_ui;
    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs* m_dialogs;
    std::unique_ptr<QtWaiter> m_waiter;
    bool m_shutDownDone = false;

    QWidget* m_panel52 = nullptr; // splash panel
    QLabel* m_image2 = nullptr;   // splash picture

public:
    // One-shot timers, named as the handlers that use them expect.
    QTimer* Timer3 = nullptr;
    QTimer* Timer5 = nullptr;
    QTimer* Timer6 = nullptr;
    QTimer* Timer7 = nullptr;
    QTimer* Timer8 = nullptr;
    QTimer* Timer9 = nullptr;
    QTimer* Timer10 = nullptr;
};

// The application's version as the caption and the splash show it.
inline constexpr const char* kVersionText = "0.0.19";

} // namespace kve
