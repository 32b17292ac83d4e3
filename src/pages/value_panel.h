#pragma once

#include <QLabel>

namespace kve {

// A read-only value display ("PanelNN"): sunken, text on a background whose
// colour carries meaning (white as read, yellow an error, lime ready or
// active, aqua changed, grey no longer current, button face idle).
class ValuePanel : public QLabel
{
    Q_OBJECT
public:
    explicit ValuePanel(QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QColor colour() const;
};

// The value panels of a page whose panels carry no other colour: on the
// button face while their texts are those of the last read, grey while a
// poll brings nothing new.
void ShowPanelsCurrent(QWidget& page, bool current);

// The colours that carry meaning.
namespace colours {
inline const QColor kWhite{255, 255, 255};
inline const QColor kYellow{255, 255, 0};
inline const QColor kLime{0, 255, 0};
inline const QColor kAqua{0, 255, 255};
inline const QColor kBusyBlue{216, 240, 255}; // busy panels over a page
// A value of an earlier reading, shown while no new one comes: grey, with
// grey text, so that nothing old reads as current.
inline const QColor kStale{214, 214, 214};
QColor buttonFace();
} // namespace colours

} // namespace kve
