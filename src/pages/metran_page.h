// SPDX-License-Identifier: MIT
#pragma once

#include "pages/page.h"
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
class MetranPage final : public QWidget, public Page
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPageMetran, "TabSheet10",
                                     QT_TRANSLATE_NOOP("kve::PageTab", "Совместимость с Метраном"), false, "Button45"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;
    void startUp(StartPhase phase) override;
    void shutDown(ShutPhase phase) override;
    void showProfileValues() override;
    void gatherProfileFields() override;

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
