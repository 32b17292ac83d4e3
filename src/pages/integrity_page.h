// SPDX-License-Identifier: MIT
#pragma once

#include "pages/page.h"
#include <QWidget>

#include <memory>

namespace Ui {
class IntegrityPage;
}

namespace kve {

class PollControl;
struct PageServices;

// The page "Целостность кода": the program-memory checksum the device computes and the reference it compares it with.
class IntegrityPage final : public QWidget, public Page
{
    Q_OBJECT
public:
    static constexpr PageTab kTab = {kPageIntegrity, "TabSheet9", QT_TRANSLATE_NOOP("kve::PageTab", "Целостность кода"),
                                     false, "Button43"};
    const PageTab& tab() const override { return kTab; }
    QPushButton* focusButton() const override;

    IntegrityPage(PageServices& services, PollControl& poll, QWidget* parent);
    ~IntegrityPage() override;

    Ui::IntegrityPage& ui() { return *m_ui; }

public Q_SLOTS:
    void Button43Click();
    void Button44Click();

private:
    void showChecksums();

    std::unique_ptr<Ui::IntegrityPage> m_ui;
    PageServices& m_services;
    PollControl& m_poll;
};

} // namespace kve
