#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class MeasurementPage;
}

namespace kve {

struct PageServices;

// The measured value page: value, state, contacts, counters and the reading buttons.
class MeasurementPage final : public QWidget
{
    Q_OBJECT
public:
    MeasurementPage(PageServices& services, QWidget* parent);
    ~MeasurementPage() override;

    Ui::MeasurementPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::MeasurementPage> m_ui;
    PageServices& m_services;
};

} // namespace kve
