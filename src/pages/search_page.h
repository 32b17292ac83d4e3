#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class SearchPage;
}

namespace kve {

// The page "Поиск": which baud rates, parities and addresses the bus search tries, and what it found.
class SearchPage final : public QWidget
{
    Q_OBJECT
public:
    explicit SearchPage(QWidget* parent = nullptr);
    ~SearchPage() override;

    Ui::SearchPage& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::SearchPage> m_ui;
};

} // namespace kve
