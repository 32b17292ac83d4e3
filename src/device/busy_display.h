// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kve {

// The busy panel of a page, as the long device operations see it: a text shown
// over the page while a sequence of exchanges runs.
class BusyDisplay
{
public:
    virtual ~BusyDisplay() = default;
    virtual void show(const QString& text) = 0;
    virtual void hide() = 0;
};

// For callers without a panel (the command-line tool).
class NoBusyDisplay final : public BusyDisplay
{
public:
    void show(const QString&) override {}
    void hide() override {}
};

// Shows the text for the lifetime of the object, so every exit of an
// operation hides the panel again.
class BusyScope
{
public:
    BusyScope(BusyDisplay& display, const QString& text) : m_display(display) { m_display.show(text); }
    ~BusyScope() { m_display.hide(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyDisplay& m_display;
};

} // namespace kve
