#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class MeasurementPage;
}

namespace kve {

// The measured value page: value, state, contacts, counters and the reading buttons.
class MeasurementPage final : public QWidget
{
    Q_OBJECT
public:
    explicit MeasurementPage(QWidget* parent = nullptr);
    ~MeasurementPage() override;

    Ui::MeasurementPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::MeasurementPage> m_ui;
};

} // namespace kve
