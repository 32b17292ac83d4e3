#pragma once

#include <QWidget>

#include <memory>

class QLabel;

namespace Ui {
class SensorPage;
}

namespace kve {

// The sensor settings page with its manual trim group, and the adjustment
// overlay Panel41 that lies over the page while a semi-automatic zero or span
// adjustment runs.
class SensorPage final : public QWidget
{
    Q_OBJECT
public:
    explicit SensorPage(QWidget* parent = nullptr);
    ~SensorPage() override;

    Ui::SensorPage& ui() { return *m_ui; }

    // Gives the unit labels of the overlay the colour of the picture under
    // their top-left corner, so that they blend into it.
    void blendAdjustLabels();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintAdjustPicture();
    void placeAdjustPanel();

    std::unique_ptr<Ui::SensorPage> m_ui;
};

} // namespace kve
