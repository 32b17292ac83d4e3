#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class MetranPage;
}

namespace kve {

// The page "Совместимость с Метраном": descriptive parameters the device keeps for Metran compatibility.
class MetranPage final : public QWidget
{
    Q_OBJECT
public:
    explicit MetranPage(QWidget* parent = nullptr);
    ~MetranPage() override;

    Ui::MetranPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::MetranPage> m_ui;
};

} // namespace kve
