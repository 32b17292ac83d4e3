#pragma once

#include <QLabel>

namespace kve {

// A read-only value display ("PanelNN"): sunken, text on a background whose
// colour carries meaning (white as read, yellow an error, lime ready or
// active, aqua changed, button face idle).
class ValuePanel : public QLabel
{
    Q_OBJECT
public:
    explicit ValuePanel(QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QColor colour() const;
};

// The colours that carry meaning.
namespace colours {
inline const QColor kWhite{255, 255, 255};
inline const QColor kYellow{255, 255, 0};
inline const QColor kLime{0, 255, 0};
inline const QColor kAqua{0, 255, 255};
inline const QColor kBusyBlue{216, 240, 255}; // busy panels over a page
QColor buttonFace();
} // namespace colours

} // namespace kve
