#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class ProcessingDebugPage;
}

namespace kve {

// The processing diagnostics page: the stages of the measurement as the
// device computes them.
class ProcessingDebugPage final : public QWidget
{
    Q_OBJECT
public:
    explicit ProcessingDebugPage(QWidget* parent = nullptr);
    ~ProcessingDebugPage() override;

    Ui::ProcessingDebugPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::ProcessingDebugPage> m_ui;
};

} // namespace kve
