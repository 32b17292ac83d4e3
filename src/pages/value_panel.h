// SPDX-License-Identifier: MIT
#pragma once

#include "pages/colours.h"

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

protected:
    bool event(QEvent* event) override;

private:
    void paint();
    void setSelectable(bool selectable);

    // What the panel was asked to show: the button face and the stale grey
    // follow the desktop's palette, a fixed colour stays.
    enum class Face
    {
        Button,
        Stale,
        Fixed
    };
    Face m_face = Face::Button;
    QColor m_fixed;
};

// The value panels of a page whose panels carry no other colour: on the
// button face while their texts are those of the last read, grey while a
// poll brings nothing new.
void ShowPanelsCurrent(QWidget& page, bool current);

} // namespace kve
