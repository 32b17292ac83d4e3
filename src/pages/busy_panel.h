#pragma once

#include "device/busy_display.h"

#include <QLabel>

namespace kve {

namespace colours {
// The light grey of the classic inactive-caption-text colour, which the busy
// panels of the polynomial and Metran pages were designed with.
inline const QColor kBusyGrey{212, 208, 200};
} // namespace colours

// A panel laid over a page while a sequence of exchanges runs. It keeps itself
// centred over its page whatever the page's size, and shows its text before
// the first transaction starts (show() repaints at once).
class BusyPanel final : public QLabel, public BusyDisplay
{
    Q_OBJECT
public:
    BusyPanel(const QString& objectName, QWidget* page);

    // As the device operations drive it.
    void show(const QString& text) override { showText(text); }
    void hide() override { hideNow(); }
    using QLabel::show;

    void showText(const QString& text);
    void hideNow();
    // The background; the text takes black or white, whichever reads on it.
    void setColour(const QColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

} // namespace kve
