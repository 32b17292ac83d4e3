#pragma once

#include <QLabel>

namespace kve {

// A panel laid over a page while a sequence of exchanges runs. It keeps itself
// centred over its page whatever the page's size, and shows its text before
// the first transaction starts (show() repaints at once).
class BusyPanel final : public QLabel
{
    Q_OBJECT
public:
    BusyPanel(const QString& objectName, QWidget* page);

    void showText(const QString& text);
    void hideNow();
    void setColour(const QColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

} // namespace kve
