#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class MetranPage;
}

namespace kve {

class BusyPanel;
class PollControl;
struct MetranFields;
struct PageServices;

// The page "Совместимость с Метраном": descriptive parameters the device keeps for Metran compatibility.
class MetranPage final : public QWidget
{
    Q_OBJECT
public:
    MetranPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~MetranPage() override;

    Ui::MetranPage& ui() { return *m_ui; }

    // The fields from the parameters held (start-up, and after a read).
    void ShowMetranParams();
    // The fields into the parameters held (the write, and shut-down for the
    // settings profile). Never fails: a field that is not a value falls back.
    void GatherMetranParams();
    // Before the write: false, after its "Ошибка ввода" box, when a field is
    // not a value; the warnings about limited values are shown here.
    bool CheckMetranParams();

public Q_SLOTS:
    void Button45Click();
    void Button46Click();

private:
    MetranFields fields() const;

    std::unique_ptr<Ui::MetranPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
    BusyPanel* m_panel47 = nullptr;
};

} // namespace kve
