#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class ProcessingDebugPage;
}

namespace kve {

class PollControl;
struct PageServices;

// The processing diagnostics page: the stages of the measurement as the
// device computes them.
class ProcessingDebugPage final : public QWidget
{
    Q_OBJECT
public:
    ProcessingDebugPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~ProcessingDebugPage() override;

    Ui::ProcessingDebugPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::ProcessingDebugPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
};

} // namespace kve
