#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class ExchangePage;
}

namespace kve {

// The page "Параметры обмена": the device's own link parameters, the extra byte gaps and its identity data.
class ExchangePage final : public QWidget
{
    Q_OBJECT
public:
    explicit ExchangePage(QWidget* parent = nullptr);
    ~ExchangePage() override;

    Ui::ExchangePage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::ExchangePage> m_ui;
};

} // namespace kve
